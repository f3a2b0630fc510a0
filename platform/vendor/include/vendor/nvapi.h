// Our declarations of NVIDIA's NVAPI as the suite calls it, and our own kit
// in its place (platform/vendor/src/nvapi_kit.cpp): the kit loads the
// driver's "nvapi64.dll" ("nvapi.dll" in a 32-bit build), asks its one
// export, nvapi_QueryInterface, for each call by the call's interface id,
// and counts NvAPI_Initialize against NvAPI_Unload, unloading the driver's
// library when the count drops to zero.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::uint8_t NvU8;
typedef std::uint32_t NvU32;
typedef int NvAPI_Status;

constexpr NvAPI_Status NVAPI_OK = 0;
constexpr NvAPI_Status NVAPI_ERROR = -1;
constexpr NvAPI_Status NVAPI_LIBRARY_NOT_FOUND = -2;
constexpr NvAPI_Status NVAPI_NO_IMPLEMENTATION = -3;
constexpr NvAPI_Status NVAPI_API_NOT_INITIALIZED = -4;
constexpr NvAPI_Status NVAPI_INVALID_ARGUMENT = -5;
constexpr NvAPI_Status NVAPI_NVIDIA_DEVICE_NOT_FOUND = -6;
constexpr NvAPI_Status NVAPI_END_ENUMERATION = -7;
constexpr NvAPI_Status NVAPI_INVALID_HANDLE = -8;
constexpr NvAPI_Status NVAPI_INCOMPATIBLE_STRUCT_VERSION = -9;

constexpr int NVAPI_MAX_PHYSICAL_GPUS = 64;
constexpr int NVAPI_SHORT_STRING_MAX = 64;
constexpr int NV_EDID_DATA_SIZE = 256;

struct NvDisplayHandle__;
struct NvPhysicalGpuHandle__;
typedef NvDisplayHandle__* NvDisplayHandle;
typedef NvPhysicalGpuHandle__* NvPhysicalGpuHandle;
typedef char NvAPI_ShortString[NVAPI_SHORT_STRING_MAX];

// A structure's version word: its size in the low 16 bits, the version above.
constexpr NvU32 NvApiStructVersion(std::size_t size, NvU32 version) {
  return static_cast<NvU32>(size) | (version << 16);
}

// A zeroed record of kind T with its version word set.
template <typename T>
T NvApiVersioned(NvU32 version) {
  T record{};
  record.version = version;
  return record;
}

// One I2C transfer on a display's DDC lines (version 3).
struct NV_I2C_INFO {
  NvU32 version;
  NvU32 displayMask;      // the display output id
  NvU8 bIsDDCPort;
  NvU8 i2cDevAddress;     // 8-bit form: the write or the read address
  NvU8* pbI2cRegAddress;  // the register byte(s), sent before the data
  NvU32 regAddrSize;
  NvU8* pbData;
  NvU32 cbSize;
  NvU32 i2cSpeed;         // deprecated
  NvU32 i2cSpeedKhz;      // 0: the default speed
  NvU8 portId;
  NvU32 bIsPortIdSet;
};
static_assert(sizeof(void*) != 8 || sizeof(NV_I2C_INFO) == 64);
constexpr NvU32 NV_I2C_INFO_VER3 = NvApiStructVersion(sizeof(NV_I2C_INFO), 3);

// The EDID of a display (version 3): up to 256 bytes from `offset` on;
// sizeofEDID is the whole EDID's size.
struct NV_EDID {
  NvU32 version;
  NvU8 EDID_Data[NV_EDID_DATA_SIZE];
  NvU32 sizeofEDID;
  NvU32 edidId;
  NvU32 offset;
};
static_assert(sizeof(NV_EDID) == 272);
constexpr NvU32 NV_EDID_VER3 = NvApiStructVersion(sizeof(NV_EDID), 3);

// A display's DisplayPort information (version 1); `flags` bit 0: the
// display is on DisplayPort, bit 1: internal DisplayPort.
struct NV_DISPLAY_PORT_INFO {
  NvU32 version;
  NvU32 dpcd_ver;
  NvU32 maxLinkRate;
  NvU32 maxLaneCount;
  NvU32 curLinkRate;
  NvU32 curLaneCount;
  NvU32 colorFormat;
  NvU32 dynamicRange;
  NvU32 colorimetry;
  NvU32 bpc;
  NvU32 flags;
};
static_assert(sizeof(NV_DISPLAY_PORT_INFO) == 44);
constexpr NvU32 NV_DISPLAY_PORT_INFO_VER1 = NvApiStructVersion(sizeof(NV_DISPLAY_PORT_INFO), 1);
constexpr NvU32 NV_DP_FLAG_IS_DP = 1;
constexpr NvU32 NV_DP_FLAG_IS_INTERNAL_DP = 2;

// One connected display id of a GPU (version 1); `flags` bit 0: dynamic,
// bit 1: multi-stream root node, bit 6: connected.
struct NV_GPU_DISPLAYIDS {
  NvU32 version;
  NvU32 connectorType;
  NvU32 displayId;
  NvU32 flags;
};
static_assert(sizeof(NV_GPU_DISPLAYIDS) == 16);
constexpr NvU32 NV_GPU_DISPLAYIDS_VER1 = NvApiStructVersion(sizeof(NV_GPU_DISPLAYIDS), 1);
constexpr NvU32 NV_DISPLAYID_FLAG_DYNAMIC = 1;
constexpr NvU32 NV_DISPLAYID_FLAG_MST_ROOT_NODE = 2;
constexpr NvU32 NV_DISPLAYID_FLAG_CONNECTED = 0x40;
constexpr NvU32 NV_GPU_CONNECTED_IDS_FLAG_UNCACHED = 1;
// connectorType of a display id.
constexpr NvU32 NV_MONITOR_CONN_TYPE_UNINITIALIZED = 0;
constexpr NvU32 NV_MONITOR_CONN_TYPE_HDMI = 4;
constexpr NvU32 NV_MONITOR_CONN_TYPE_DP = 7;

// The connectors of a display output (version 1).
constexpr int NV_GPU_CONNECTOR_ENTRIES = 4;
constexpr NvU32 NVAPI_GPU_CONNECTOR_VGA_15_PIN = 0x00;
constexpr NvU32 NVAPI_GPU_CONNECTOR_DVI_D = 0x31;
constexpr NvU32 NVAPI_GPU_CONNECTOR_DP = 0x56;
constexpr NvU32 NVAPI_GPU_CONNECTOR_HDMI_A = 0x61;
constexpr NvU32 NVAPI_GPU_CONNECTOR_HDMI_C_MINI = 0x63;
struct NV_GPU_CONNECTOR_INFO {
  NvU32 version;
  NvU32 connectorCount;
  struct {
    NvU32 type;
    NvU32 locationIndex;
  } connector[NV_GPU_CONNECTOR_ENTRIES];
  NvU32 reserved;
};
static_assert(sizeof(NV_GPU_CONNECTOR_INFO) == 44);
constexpr NvU32 NV_GPU_CONNECTOR_INFO_VER1 = NvApiStructVersion(sizeof(NV_GPU_CONNECTOR_INFO), 1);

// One request on a display's DisplayPort AUX channel (version 2): `size` is
// the byte count minus one for the writes and the byte count for the reads;
// a read answers in `data`.
constexpr NvU32 NV_DP_AUX_NATIVE_WRITE = 0;
constexpr NvU32 NV_DP_AUX_NATIVE_READ = 1;
constexpr NvU32 NV_DP_AUX_I2C_WRITE = 2;
constexpr NvU32 NV_DP_AUX_I2C_READ = 3;
constexpr std::size_t NV_DP_AUX_DATA_SIZE = 16;
struct NV_DP_AUX_REQUEST {
  NvU32 version;
  NvU32 outputId;
  NvU32 operation;
  NvU32 address;
  NvU8 data[NV_DP_AUX_DATA_SIZE];
  NvU32 size;
  NvU8 reserved[68];
};
static_assert(offsetof(NV_DP_AUX_REQUEST, size) == 32);
static_assert(sizeof(NV_DP_AUX_REQUEST) == 104);
constexpr NvU32 NV_DP_AUX_REQUEST_VER2 = NvApiStructVersion(sizeof(NV_DP_AUX_REQUEST), 2);

// The interface ids the driver's nvapi_QueryInterface answers.
namespace nvapi_id {
constexpr NvU32 Initialize = 0x0150E828;
constexpr NvU32 Unload = 0xD22BDD7E;
constexpr NvU32 EnumNvidiaDisplayHandle = 0x9ABDD40D;
constexpr NvU32 EnumPhysicalGPUs = 0xE5AC921F;
constexpr NvU32 GetAssociatedNvidiaDisplayName = 0x22A78B05;
constexpr NvU32 GetPhysicalGPUsFromDisplay = 0x34EF9506;
constexpr NvU32 GetAssociatedDisplayOutputId = 0xD995937E;
constexpr NvU32 I2CWrite = 0xE812EB07;
constexpr NvU32 I2CRead = 0x2FDE12C5;
constexpr NvU32 GPU_GetEDID = 0x37D32E69;
constexpr NvU32 GetDisplayPortInfo = 0xC64FF367;
constexpr NvU32 GPU_GetConnectedDisplayIds = 0x0078DBA2;
constexpr NvU32 DISP_GetDisplayHandleFromDisplayId = 0x1E9D8A31;
constexpr NvU32 GPU_GetConnectorInfo = 0x4ECA2C10;
constexpr NvU32 DP_AuxChannelControl = 0x8EB56969;
}  // namespace nvapi_id

// The driver library's one export, and the shapes of the calls it hands out.
typedef void* (*NvApiQueryInterface)(NvU32 id);
namespace nvapi_fn {
typedef NvAPI_Status (*Initialize)();
typedef NvAPI_Status (*Unload)();
typedef NvAPI_Status (*EnumNvidiaDisplayHandle)(NvU32 thisEnum, NvDisplayHandle* handle);
typedef NvAPI_Status (*EnumPhysicalGPUs)(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count);
typedef NvAPI_Status (*GetAssociatedNvidiaDisplayName)(NvDisplayHandle display, NvAPI_ShortString name);
typedef NvAPI_Status (*GetPhysicalGPUsFromDisplay)(NvDisplayHandle display,
                                                  NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count);
typedef NvAPI_Status (*GetAssociatedDisplayOutputId)(NvDisplayHandle display, NvU32* outputId);
typedef NvAPI_Status (*I2CWrite)(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
typedef NvAPI_Status (*I2CRead)(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
typedef NvAPI_Status (*GPU_GetEDID)(NvPhysicalGpuHandle gpu, NvU32 displayOutputId, NV_EDID* edid);
typedef NvAPI_Status (*GetDisplayPortInfo)(NvDisplayHandle display, NvU32 outputId, NV_DISPLAY_PORT_INFO* info);
typedef NvAPI_Status (*GPU_GetConnectedDisplayIds)(NvPhysicalGpuHandle gpu, NV_GPU_DISPLAYIDS* ids, NvU32* count,
                                                   NvU32 flags);
typedef NvAPI_Status (*DISP_GetDisplayHandleFromDisplayId)(NvU32 displayId, NvDisplayHandle* display);
typedef NvAPI_Status (*GPU_GetConnectorInfo)(NvPhysicalGpuHandle gpu, NvU32 outputId, NV_GPU_CONNECTOR_INFO* info);
typedef NvAPI_Status (*DP_AuxChannelControl)(NvDisplayHandle display, NV_DP_AUX_REQUEST* request, NvU32 reserved);
}  // namespace nvapi_fn

// The kit. Every call but NvAPI_Initialize answers NVAPI_API_NOT_INITIALIZED
// while the driver's library is not loaded, and NVAPI_NO_IMPLEMENTATION when
// the driver lacks the call.
NvAPI_Status NvAPI_Initialize();
NvAPI_Status NvAPI_Unload();
NvAPI_Status NvAPI_EnumNvidiaDisplayHandle(NvU32 thisEnum, NvDisplayHandle* handle);
NvAPI_Status NvAPI_EnumPhysicalGPUs(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count);
NvAPI_Status NvAPI_GetAssociatedNvidiaDisplayName(NvDisplayHandle display, NvAPI_ShortString name);
NvAPI_Status NvAPI_GetPhysicalGPUsFromDisplay(NvDisplayHandle display,
                                              NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count);
NvAPI_Status NvAPI_GetAssociatedDisplayOutputId(NvDisplayHandle display, NvU32* outputId);
NvAPI_Status NvAPI_I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
NvAPI_Status NvAPI_I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info);
NvAPI_Status NvAPI_GPU_GetEDID(NvPhysicalGpuHandle gpu, NvU32 displayOutputId, NV_EDID* edid);
NvAPI_Status NvAPI_GetDisplayPortInfo(NvDisplayHandle display, NvU32 outputId, NV_DISPLAY_PORT_INFO* info);
// With no array, the count of connected display ids; with one, `*count`
// entries of it filled (the first entry's version set by the caller).
NvAPI_Status NvAPI_GPU_GetConnectedDisplayIds(NvPhysicalGpuHandle gpu, NV_GPU_DISPLAYIDS* ids, NvU32* count,
                                              NvU32 flags);
NvAPI_Status NvAPI_DISP_GetDisplayHandleFromDisplayId(NvU32 displayId, NvDisplayHandle* display);
NvAPI_Status NvAPI_GPU_GetConnectorInfo(NvPhysicalGpuHandle gpu, NvU32 outputId, NV_GPU_CONNECTOR_INFO* info);
// The AUX channel control call (interface id 0x8EB56969); `reserved` is 0.
NvAPI_Status NvAPI_DP_AuxChannelControl(NvDisplayHandle display, NV_DP_AUX_REQUEST* request, NvU32 reserved);
