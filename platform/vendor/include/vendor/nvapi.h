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
