// NVIDIA's driver interface, simulated: the one export nvapi_QueryInterface
// hands out the calls by their interface ids. The displays are the outputs
// of the NVIDIA adapters that are on the desktop and have a monitor, in tree
// order; the physical GPUs are the NVIDIA adapters. I2C transfers and EDID
// reads reach the monitor the output drives (sim/ddc_monitor.h).
//
// Handles are plain numbers: GPU j is 0x100 * (j + 1), display k is
// 0x8000 + k + 1. An output's id is 1 << its position on its adapter; the
// display id of display k is 0x1000 + k + 1, and an I2C request's display
// mask may name either. A display is on DisplayPort when its monitor's link
// carries AUX (eDP: internal DisplayPort); its AUX channel takes native DPCD
// and I2C requests of at most 16 bytes, each one transaction on the link:
// the request carries no middle-of-transaction bit to keep one open.
//
// Every call is recorded (device "nvapi", call = the function's name). Fault
// point "nvapi." + the name without "NvAPI_" (e.g. "nvapi.Initialize",
// "nvapi.I2CRead"): the effect "fail" answers NVAPI_ERROR, a number that
// status. At "nvapi.display_id_count" a number is the count of connected
// display ids reported to a call without a list.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sim/displays.h"
#include "sim_driver/driver_module.h"
#include "vendor/nvapi.h"

namespace {

using sim_driver::Hex;
using sim_driver::Printf;

// Set by Initialize and cleared by Unload; every other call answers NVAPI_API_NOT_INITIALIZED
// while it is false, though Transfer and DP_AuxChannelControl still record the attempt first.
bool g_initialized = false;

// Display ids count from here across all NVIDIA adapters: the first listed display is 0x1001, the
// second 0x1002.
constexpr NvU32 kDisplayIdBase = 0x1000;

// What the driver uses of an output; the tree is looked up on every call.
struct Display {
  std::size_t gpu;  // position among the NVIDIA adapters
  std::string gdiName;
  // The output's position on its adapter, which OutputIdOf turns into a single-bit output id.
  std::uint32_t sourceId;
  std::shared_ptr<sim::DisplayLink> link;  // of the monitor it drives
  int connector;    // the monitor's connector (the AMD library's numbers)
  // Machine falls back to a single entry, the monitor's own connector, when the monitor lists
  // none.
  std::vector<int> connectorEntries;  // as GPU_GetConnectorInfo lists them, in those numbers
  NvU32 displayId;
};

// count is the number of NVIDIA adapters, including those with no listed display; displays holds
// the listed outputs of all of them, in tree order.
struct Gpus {
  std::size_t count = 0;
  std::vector<Display> displays;
};

// Rebuilt from the current tree on every call, so handles and ids follow the tree as it changes.
// For example, adapter 0 with outputs A (on the desktop, monitor) and B (no monitor) and adapter 1
// with C gives A (gpu 0, id 0x1001) and C (gpu 1, id 0x1002), and unplugging A's monitor turns C
// into display 0 with id 0x1001.
Gpus Machine() {
  Gpus gpus;
  const auto tree = sim::Displays::Get().Tree();
  for (const auto& adapter : *tree) {
    if (adapter.gpu != "nvidia") continue;
    for (const auto& output : adapter.outputs) {
      const sim::Monitor* monitor = output.Reached();
      // The id is taken from the size before the push, so ids run on without gaps across adapters.
      if (output.attachedToDesktop && monitor)
        gpus.displays.push_back(
            {gpus.count, output.gdiName, output.sourceId, monitor->link, monitor->connector,
             monitor->connectorEntries.empty() ? std::vector<int>{monitor->connector} : monitor->connectorEntries,
             kDisplayIdBase + static_cast<NvU32>(gpus.displays.size()) + 1});
    }
    // Counted even when the adapter has no listed display, so a GPU index is the adapter's
    // position among NVIDIA adapters.
    ++gpus.count;
  }
  return gpus;
}

void Record(const char* call, std::string detail) {
  sim::World::Get().TheRecorder().Record("nvapi", call, std::move(detail));
}

// The fault point is "nvapi." plus the short name, with NVAPI_ERROR passed for the "fail" effect;
// an empty result means no rule applies and the call goes on.
std::optional<int> Spoiled(const char* name) {
  return sim_driver::Spoiled((std::string("nvapi.") + name).c_str(), NVAPI_ERROR);
}

// A plain number, never dereferenced: GPU 0 is 0x100, GPU 1 is 0x200.
NvPhysicalGpuHandle GpuHandle(std::size_t j) { return reinterpret_cast<NvPhysicalGpuHandle>(0x100 * (j + 1)); }

// A handle below 0x8001 wraps to a huge unsigned value and fails the size check, as does one past
// the last display; 0x8002 gives k = 1.
std::optional<Display> DisplayOf(NvDisplayHandle handle) {
  const auto k = reinterpret_cast<std::uintptr_t>(handle) - 0x8001;
  auto displays = Machine().displays;
  if (k >= displays.size()) return std::nullopt;
  return displays[k];
}

// An output at position 2 has the id 1 << 2 = 4.
NvU32 OutputIdOf(const Display& d) { return 1u << d.sourceId; }

// The display of a GPU whose output id or display id is `mask`.
std::optional<Display> DisplayOf(NvPhysicalGpuHandle gpu, NvU32 mask) {
  // The mask must equal a whole output id or display id, so a mask naming two outputs matches no
  // display; the first match is returned.
  for (const auto& d : Machine().displays)
    if (GpuHandle(d.gpu) == gpu && (mask == OutputIdOf(d) || mask == d.displayId)) return d;
  return std::nullopt;
}

// The inverse of DisplayOf(NvDisplayHandle): display k has the handle 0x8001 + k.
NvDisplayHandle DisplayHandle(std::size_t k) { return reinterpret_cast<NvDisplayHandle>(0x8001 + k); }

std::uintptr_t Value(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// The connector number that GetDisplayPortInfo reports as internal DisplayPort.
constexpr int kEdpConnector = 16;

// Decided by the monitor link's wire, not by the connector number.
bool IsDisplayPort(const Display& d) { return d.link->GetWire() == sim::DisplayLink::Wire::DisplayPort; }

// Maps connector numbers to NVAPI connector types; every number not listed here, 16 among them, is
// reported as DisplayPort.
NvU32 ConnectorType(int connector) {
  switch (connector) {
    case 1: return NVAPI_GPU_CONNECTOR_VGA_15_PIN;
    case 2:
    case 3: return NVAPI_GPU_CONNECTOR_DVI_D;
    case 10: return NVAPI_GPU_CONNECTOR_HDMI_A;
    case 11: return NVAPI_GPU_CONNECTOR_HDMI_C_MINI;
    default: return NVAPI_GPU_CONNECTOR_DP;
  }
}

NvAPI_Status Initialize() {
  Record("NvAPI_Initialize", "");
  // The fault is checked before the flag is set, so a failed Initialize leaves the library
  // uninitialized.
  if (auto status = Spoiled("Initialize")) return *status;
  g_initialized = true;
  return NVAPI_OK;
}

// No fault point here: Unload always succeeds, even without an Initialize.
NvAPI_Status Unload() {
  Record("NvAPI_Unload", "");
  g_initialized = false;
  return NVAPI_OK;
}

NvAPI_Status EnumNvidiaDisplayHandle(NvU32 thisEnum, NvDisplayHandle* handle) {
  Record("NvAPI_EnumNvidiaDisplayHandle", Printf("index %u", thisEnum));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!handle) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("EnumNvidiaDisplayHandle")) return *status;
  // Callers enumerate 0, 1, 2... until NVAPI_END_ENUMERATION; the bound is the number of listed
  // displays at the time of the call.
  if (thisEnum >= Machine().displays.size()) return NVAPI_END_ENUMERATION;
  *handle = DisplayHandle(thisEnum);
  return NVAPI_OK;
}

NvAPI_Status EnumPhysicalGPUs(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count) {
  Record("NvAPI_EnumPhysicalGPUs", "");
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!handles || !count) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("EnumPhysicalGPUs")) return *status;
  // Capped at NVAPI_MAX_PHYSICAL_GPUS; with no NVIDIA adapter the call fails and *count is left as
  // it was.
  const auto n = std::min<std::size_t>(Machine().count, NVAPI_MAX_PHYSICAL_GPUS);
  if (n == 0) return NVAPI_NVIDIA_DEVICE_NOT_FOUND;
  for (std::size_t j = 0; j < n; ++j) handles[j] = GpuHandle(j);
  *count = static_cast<NvU32>(n);
  return NVAPI_OK;
}

NvAPI_Status GetAssociatedNvidiaDisplayName(NvDisplayHandle display, NvAPI_ShortString name) {
  Record("NvAPI_GetAssociatedNvidiaDisplayName",
         Printf("display 0x%llX", static_cast<unsigned long long>(Value(display))));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!name) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("GetAssociatedNvidiaDisplayName")) return *status;
  const auto d = DisplayOf(display);
  if (!d) return NVAPI_INVALID_HANDLE;
  // snprintf truncates a longer GDI name to NVAPI_SHORT_STRING_MAX bytes, terminator included.
  std::snprintf(name, NVAPI_SHORT_STRING_MAX, "%s", d->gdiName.c_str());
  return NVAPI_OK;
}

NvAPI_Status GetPhysicalGPUsFromDisplay(NvDisplayHandle display, NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS],
                                        NvU32* count) {
  Record("NvAPI_GetPhysicalGPUsFromDisplay", "");
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!handles || !count) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("GetPhysicalGPUsFromDisplay")) return *status;
  const auto d = DisplayOf(display);
  if (!d) return NVAPI_INVALID_HANDLE;
  // Each display belongs to exactly one adapter, so the answer is always a single GPU.
  handles[0] = GpuHandle(d->gpu);
  *count = 1;
  return NVAPI_OK;
}

NvAPI_Status GetAssociatedDisplayOutputId(NvDisplayHandle display, NvU32* outputId) {
  Record("NvAPI_GetAssociatedDisplayOutputId", "");
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!outputId) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("GetAssociatedDisplayOutputId")) return *status;
  const auto d = DisplayOf(display);
  if (!d) return NVAPI_INVALID_HANDLE;
  *outputId = OutputIdOf(*d);
  return NVAPI_OK;
}

// The bytes a transfer puts on the bus after the address: the register
// bytes, then (for a write) the data.
NvAPI_Status Transfer(const char* call, const char* point, NvPhysicalGpuHandle gpu, NV_I2C_INFO* info, bool write) {
  // A null info is recorded and refused before the initialization check.
  if (!info) {
    Record(call, "null");
    return NVAPI_INVALID_ARGUMENT;
  }
  // Register bytes count only when both the pointer and the size are set; either missing means
  // none are sent.
  const std::size_t regs = info->pbI2cRegAddress && info->regAddrSize ? info->regAddrSize : 0;
  std::string detail = sim::WithHexBytes(Printf("gpu %llu mask %u ddc %u address 0x%02X register",
                                                static_cast<unsigned long long>(Value(gpu)), info->displayMask,
                                                info->bIsDDCPort, info->i2cDevAddress),
                                         {info->pbI2cRegAddress, regs});
  detail += Printf(" size %u speed %u", info->cbSize, info->i2cSpeed);
  if (write) detail = sim::WithHexBytes(std::move(detail) + " data", {info->pbData, info->pbData ? info->cbSize : 0});
  // Recorded before any check, so refused and failed calls also appear in the record.
  Record(call, std::move(detail));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (info->version != NV_I2C_INFO_VER3) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  // Null data is allowed only with a size of zero.
  if (!info->pbData && info->cbSize) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled(point)) return *status;
  // displayMask may be either the output id or the display id of one of this GPU's displays.
  const auto d = DisplayOf(gpu, info->displayMask);
  if (!d) return NVAPI_INVALID_ARGUMENT;
  // For example, a read with the single register byte 0x00 sends that byte and then reads cbSize
  // bytes into pbData, while a write without registers sends only the data bytes.
  std::vector<std::uint8_t> bytes(info->pbI2cRegAddress, info->pbI2cRegAddress + regs);
  if (write) bytes.insert(bytes.end(), info->pbData, info->pbData + info->cbSize);
  // A write passes an empty read span. Only a negative answer (not acknowledged) becomes
  // NVAPI_ERROR; any other count, even fewer bytes than asked, is NVAPI_OK.
  const int sent = d->link->Transfer(info->i2cDevAddress, bytes,
                                     write ? std::span<std::uint8_t>() : std::span(info->pbData, info->cbSize));
  return sent < 0 ? NVAPI_ERROR : NVAPI_OK;
}

NvAPI_Status I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info) {
  return Transfer("NvAPI_I2CWrite", "I2CWrite", gpu, info, true);
}

NvAPI_Status I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info) {
  return Transfer("NvAPI_I2CRead", "I2CRead", gpu, info, false);
}

NvAPI_Status GPU_GetEDID(NvPhysicalGpuHandle gpu, NvU32 displayOutputId, NV_EDID* edid) {
  Record("NvAPI_GPU_GetEDID",
         Printf("gpu %llu output %u", static_cast<unsigned long long>(Value(gpu)), displayOutputId));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!edid) return NVAPI_INVALID_ARGUMENT;
  if (edid->version != NV_EDID_VER3) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  if (auto status = Spoiled("GPU_GetEDID")) return *status;
  // displayOutputId is matched as either an output id or a display id.
  const auto d = DisplayOf(gpu, displayOutputId);
  if (!d) return NVAPI_INVALID_ARGUMENT;
  const sim::DdcMonitor* monitor = d->link->Monitor();
  // Fails when the link has no DDC monitor or the offset is at or past the end of its EDID.
  if (!monitor || monitor->Edid().size() <= edid->offset) return NVAPI_ERROR;
  // With a 256-byte EDID and offset 128, n is the smaller of 128 and NV_EDID_DATA_SIZE, while
  // sizeofEDID still reports the full 256.
  const std::size_t n = std::min<std::size_t>(monitor->Edid().size() - edid->offset, NV_EDID_DATA_SIZE);
  std::memcpy(edid->EDID_Data, monitor->Edid().data() + edid->offset, n);
  edid->sizeofEDID = static_cast<NvU32>(monitor->Edid().size());
  return NVAPI_OK;
}

NvAPI_Status GetDisplayPortInfo(NvDisplayHandle display, NvU32 outputId, NV_DISPLAY_PORT_INFO* info) {
  Record("NvAPI_GetDisplayPortInfo", Printf("display 0x%llX output %u", static_cast<unsigned long long>(Value(display)),
                                            outputId));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!info) return NVAPI_INVALID_ARGUMENT;
  if (info->version != NV_DISPLAY_PORT_INFO_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  if (auto status = Spoiled("GetDisplayPortInfo")) return *status;
  // outputId is only recorded; the display handle alone picks the display.
  const auto d = DisplayOf(display);
  if (!d) return NVAPI_INVALID_HANDLE;
  *info = NvApiVersioned<NV_DISPLAY_PORT_INFO>(NV_DISPLAY_PORT_INFO_VER1);
  // The internal flag needs both a DisplayPort link and connector 16.
  if (IsDisplayPort(*d)) info->flags = NV_DP_FLAG_IS_DP | (d->connector == kEdpConnector ? NV_DP_FLAG_IS_INTERNAL_DP : 0);
  return NVAPI_OK;
}

NvAPI_Status GPU_GetConnectedDisplayIds(NvPhysicalGpuHandle gpu, NV_GPU_DISPLAYIDS* ids, NvU32* count, NvU32 flags) {
  Record("NvAPI_GPU_GetConnectedDisplayIds", Printf("gpu %llu count %u list %d flags %u",
                                                    static_cast<unsigned long long>(Value(gpu)), count ? *count : 0,
                                                    ids ? 1 : 0, flags));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  // With no list, only the count is answered; with a list, *count is read as its capacity and
  // rewritten with the number filled. flags is only recorded.
  if (!count) return NVAPI_INVALID_ARGUMENT;
  // Only the first element's version is checked.
  if (ids && ids[0].version != NV_GPU_DISPLAYIDS_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  if (auto status = Spoiled("GPU_GetConnectedDisplayIds")) return *status;
  std::vector<Display> mine;
  // An unknown GPU handle matches nothing and yields a count of 0 with NVAPI_OK, not an error.
  for (const auto& d : Machine().displays)
    if (GpuHandle(d.gpu) == gpu) mine.push_back(d);
  if (!ids) {
    // A rule at "nvapi.display_id_count" says the count instead (a driver that
    // reports more than it has).
    const auto reported = sim_driver::Spoiled("nvapi.display_id_count", static_cast<int>(mine.size()));
    *count = static_cast<NvU32>(reported ? *reported : static_cast<int>(mine.size()));
    return NVAPI_OK;
  }
  // A capacity of 1 with two displays fills one entry and sets *count to 1; displays not on
  // DisplayPort are reported as HDMI whatever their connector.
  const NvU32 n = std::min<NvU32>(*count, static_cast<NvU32>(mine.size()));
  for (NvU32 i = 0; i < n; ++i)
    ids[i] = {NV_GPU_DISPLAYIDS_VER1, IsDisplayPort(mine[i]) ? NV_MONITOR_CONN_TYPE_DP : NV_MONITOR_CONN_TYPE_HDMI,
              mine[i].displayId, NV_DISPLAYID_FLAG_CONNECTED};
  *count = n;
  return NVAPI_OK;
}

NvAPI_Status DISP_GetDisplayHandleFromDisplayId(NvU32 displayId, NvDisplayHandle* display) {
  Record("NvAPI_DISP_GetDisplayHandleFromDisplayId", Printf("id 0x%X", displayId));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!display) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("DISP_GetDisplayHandleFromDisplayId")) return *status;
  // A linear search; an id that no display has is refused with NVAPI_INVALID_ARGUMENT.
  const auto displays = Machine().displays;
  for (std::size_t k = 0; k < displays.size(); ++k) {
    if (displays[k].displayId != displayId) continue;
    *display = DisplayHandle(k);
    return NVAPI_OK;
  }
  return NVAPI_INVALID_ARGUMENT;
}

NvAPI_Status GPU_GetConnectorInfo(NvPhysicalGpuHandle gpu, NvU32 outputId, NV_GPU_CONNECTOR_INFO* info) {
  Record("NvAPI_GPU_GetConnectorInfo", Printf("gpu %llu output %u", static_cast<unsigned long long>(Value(gpu)),
                                              outputId));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!info) return NVAPI_INVALID_ARGUMENT;
  if (info->version != NV_GPU_CONNECTOR_INFO_VER1) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  if (auto status = Spoiled("GPU_GetConnectorInfo")) return *status;
  const auto d = DisplayOf(gpu, outputId);
  if (!d) return NVAPI_INVALID_ARGUMENT;
  *info = NvApiVersioned<NV_GPU_CONNECTOR_INFO>(NV_GPU_CONNECTOR_INFO_VER1);
  // connectorCount is the number of entries the monitor lists (one when it lists none), each
  // mapped by ConnectorType.
  info->connectorCount = static_cast<NvU32>(d->connectorEntries.size());
  for (std::size_t i = 0; i < d->connectorEntries.size(); ++i)
    info->connector[i].type = ConnectorType(d->connectorEntries[i]);
  return NVAPI_OK;
}

// One AUX request: a native access of the DPCD map, or one I2C transaction
// with the slave the address names.
NvAPI_Status DP_AuxChannelControl(NvDisplayHandle display, NV_DP_AUX_REQUEST* request, NvU32 reserved) {
  if (!request) {
    Record("NvAPI_DP_AuxChannelControl", "null");
    return NVAPI_INVALID_ARGUMENT;
  }
  NV_DP_AUX_REQUEST& r = *request;
  const bool write = r.operation == NV_DP_AUX_NATIVE_WRITE || r.operation == NV_DP_AUX_I2C_WRITE;
  // A write sends size + 1 bytes from data (size 3 writes 4 bytes), while a read fills exactly
  // size bytes.
  const std::size_t count = write ? std::size_t{r.size} + 1 : r.size;
  Record("NvAPI_DP_AuxChannelControl",
         Printf("display 0x%llX output %u op %u address 0x%X size %u reserved %u",
                static_cast<unsigned long long>(Value(display)), r.outputId, r.operation, r.address, r.size, reserved) +
             (write ? " data" + Hex(r.data, std::min(count, NV_DP_AUX_DATA_SIZE)) : std::string()));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (r.version != NV_DP_AUX_REQUEST_VER2) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  // Operation numbers above I2C read and byte counts over the buffer are refused; reserved is only
  // recorded.
  if (r.operation > NV_DP_AUX_I2C_READ || count > NV_DP_AUX_DATA_SIZE) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("DP_AuxChannelControl")) return *status;
  const auto d = DisplayOf(display);
  if (!d) return NVAPI_INVALID_HANDLE;
  // A display that is not on DisplayPort has no AUX channel and answers NVAPI_ERROR.
  if (!IsDisplayPort(*d)) return NVAPI_ERROR;
  const std::span<std::uint8_t> bytes(r.data, count);
  switch (r.operation) {
    case NV_DP_AUX_NATIVE_WRITE: return d->link->NativeWrite(r.address, bytes) ? NVAPI_OK : NVAPI_ERROR;
    case NV_DP_AUX_NATIVE_READ: return d->link->NativeRead(r.address, bytes) ? NVAPI_OK : NVAPI_ERROR;
    case NV_DP_AUX_I2C_WRITE:
      // The low byte of the address is the I2C slave address, used as given for a write.
      return d->link->Transfer(static_cast<std::uint8_t>(r.address), bytes, {}) < 0 ? NVAPI_ERROR : NVAPI_OK;
    default:
      // Any operation not matched above reads: the address gets bit 0 set, so 0x6E becomes 0x6F,
      // and the reply fills data.
      return d->link->Transfer(static_cast<std::uint8_t>(r.address | 1), {}, bytes) < 0 ? NVAPI_ERROR : NVAPI_OK;
  }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  // Only process attach does anything; thread and detach notifications are accepted.
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  // Its answer decides whether loading the library succeeds.
  return sim_driver::AttachWhenInstalled("nvidia", self);
}

// Unknown ids answer nullptr; the caller must cast each pointer back to the matching function's
// signature.
extern "C" __declspec(dllexport) void* nvapi_QueryInterface(NvU32 id) {
  switch (id) {
    case nvapi_id::Initialize: return reinterpret_cast<void*>(&Initialize);
    case nvapi_id::Unload: return reinterpret_cast<void*>(&Unload);
    case nvapi_id::EnumNvidiaDisplayHandle: return reinterpret_cast<void*>(&EnumNvidiaDisplayHandle);
    case nvapi_id::EnumPhysicalGPUs: return reinterpret_cast<void*>(&EnumPhysicalGPUs);
    case nvapi_id::GetAssociatedNvidiaDisplayName: return reinterpret_cast<void*>(&GetAssociatedNvidiaDisplayName);
    case nvapi_id::GetPhysicalGPUsFromDisplay: return reinterpret_cast<void*>(&GetPhysicalGPUsFromDisplay);
    case nvapi_id::GetAssociatedDisplayOutputId: return reinterpret_cast<void*>(&GetAssociatedDisplayOutputId);
    case nvapi_id::I2CWrite: return reinterpret_cast<void*>(&I2CWrite);
    case nvapi_id::I2CRead: return reinterpret_cast<void*>(&I2CRead);
    case nvapi_id::GPU_GetEDID: return reinterpret_cast<void*>(&GPU_GetEDID);
    case nvapi_id::GetDisplayPortInfo: return reinterpret_cast<void*>(&GetDisplayPortInfo);
    case nvapi_id::GPU_GetConnectedDisplayIds: return reinterpret_cast<void*>(&GPU_GetConnectedDisplayIds);
    case nvapi_id::DISP_GetDisplayHandleFromDisplayId:
      return reinterpret_cast<void*>(&DISP_GetDisplayHandleFromDisplayId);
    case nvapi_id::GPU_GetConnectorInfo: return reinterpret_cast<void*>(&GPU_GetConnectorInfo);
    case nvapi_id::DP_AuxChannelControl: return reinterpret_cast<void*>(&DP_AuxChannelControl);
    default: return nullptr;
  }
}
