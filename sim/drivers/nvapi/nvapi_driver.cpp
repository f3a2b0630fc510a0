// NVIDIA's driver interface, simulated: the one export nvapi_QueryInterface
// hands out the calls by their interface ids. The displays are the outputs
// of the NVIDIA adapters that are on the desktop and have a monitor, in tree
// order; the physical GPUs are the NVIDIA adapters. I2C transfers and EDID
// reads reach the monitor the output drives (sim/ddc_monitor.h).
//
// Handles are plain numbers: GPU j is 0x100 * (j + 1), display k is
// 0x8000 + k + 1. An output's id is 1 << its position on its adapter.
//
// Every call is recorded (device "nvapi", call = the function's name). Fault
// point "nvapi." + the name without "NvAPI_" (e.g. "nvapi.Initialize",
// "nvapi.I2CRead"): the effect "fail" answers NVAPI_ERROR, a number that
// status.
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

bool g_initialized = false;

struct Display {
  std::size_t gpu;  // position among the NVIDIA adapters
  sim::Output output;
  std::shared_ptr<sim::DisplayLink> link;  // of the monitor it drives
};

struct Gpus {
  std::vector<sim::Adapter> adapters;
  std::vector<Display> displays;
};

Gpus Machine() {
  Gpus gpus;
  for (const auto& adapter : sim::Displays::Get().Adapters()) {
    if (adapter.gpu != "nvidia") continue;
    for (const auto& output : adapter.outputs) {
      const sim::Monitor* monitor = output.Reached();
      if (output.attachedToDesktop && monitor)
        gpus.displays.push_back({gpus.adapters.size(), output, monitor->link});
    }
    gpus.adapters.push_back(adapter);
  }
  return gpus;
}

void Record(const char* call, const std::string& detail) { sim::World::Get().TheRecorder().Record("nvapi", call, detail); }

std::optional<int> Spoiled(const char* name) {
  return sim_driver::Spoiled((std::string("nvapi.") + name).c_str(), NVAPI_ERROR);
}

NvPhysicalGpuHandle GpuHandle(std::size_t j) { return reinterpret_cast<NvPhysicalGpuHandle>(0x100 * (j + 1)); }

std::optional<Display> DisplayOf(NvDisplayHandle handle) {
  const auto k = reinterpret_cast<std::uintptr_t>(handle) - 0x8001;
  auto displays = Machine().displays;
  if (k >= displays.size()) return std::nullopt;
  return displays[k];
}

// The display of a GPU whose output id is `mask`.
std::optional<Display> DisplayOf(NvPhysicalGpuHandle gpu, NvU32 mask) {
  for (const auto& d : Machine().displays)
    if (GpuHandle(d.gpu) == gpu && mask == (1u << d.output.sourceId)) return d;
  return std::nullopt;
}

NvAPI_Status Initialize() {
  Record("NvAPI_Initialize", "");
  if (auto status = Spoiled("Initialize")) return *status;
  g_initialized = true;
  return NVAPI_OK;
}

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
  if (thisEnum >= Machine().displays.size()) return NVAPI_END_ENUMERATION;
  *handle = reinterpret_cast<NvDisplayHandle>(0x8001 + static_cast<std::uintptr_t>(thisEnum));
  return NVAPI_OK;
}

NvAPI_Status EnumPhysicalGPUs(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count) {
  Record("NvAPI_EnumPhysicalGPUs", "");
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!handles || !count) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("EnumPhysicalGPUs")) return *status;
  const auto n = std::min<std::size_t>(Machine().adapters.size(), NVAPI_MAX_PHYSICAL_GPUS);
  if (n == 0) return NVAPI_NVIDIA_DEVICE_NOT_FOUND;
  for (std::size_t j = 0; j < n; ++j) handles[j] = GpuHandle(j);
  *count = static_cast<NvU32>(n);
  return NVAPI_OK;
}

NvAPI_Status GetAssociatedNvidiaDisplayName(NvDisplayHandle display, NvAPI_ShortString name) {
  Record("NvAPI_GetAssociatedNvidiaDisplayName", Printf("display 0x%llX", static_cast<unsigned long long>(
                                                                              reinterpret_cast<std::uintptr_t>(display))));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!name) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled("GetAssociatedNvidiaDisplayName")) return *status;
  const auto d = DisplayOf(display);
  if (!d) return NVAPI_INVALID_HANDLE;
  std::snprintf(name, NVAPI_SHORT_STRING_MAX, "%s", d->output.gdiName.c_str());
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
  *outputId = 1u << d->output.sourceId;
  return NVAPI_OK;
}

// The bytes a transfer puts on the bus after the address: the register
// bytes, then (for a write) the data.
NvAPI_Status Transfer(const char* call, const char* point, NvPhysicalGpuHandle gpu, NV_I2C_INFO* info, bool write) {
  if (!info) {
    Record(call, "null");
    return NVAPI_INVALID_ARGUMENT;
  }
  const std::size_t regs = info->pbI2cRegAddress && info->regAddrSize ? info->regAddrSize : 0;
  Record(call, Printf("gpu %llu mask %u ddc %u address 0x%02X register", static_cast<unsigned long long>(
                                                                               reinterpret_cast<std::uintptr_t>(gpu)),
                      info->displayMask, info->bIsDDCPort, info->i2cDevAddress) +
                   Hex(info->pbI2cRegAddress, regs) + Printf(" size %u speed %u", info->cbSize, info->i2cSpeed) +
                   (write ? " data" + Hex(info->pbData, info->pbData ? info->cbSize : 0) : std::string()));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (info->version != NV_I2C_INFO_VER3) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  if (!info->pbData && info->cbSize) return NVAPI_INVALID_ARGUMENT;
  if (auto status = Spoiled(point)) return *status;
  const auto d = DisplayOf(gpu, info->displayMask);
  if (!d) return NVAPI_INVALID_ARGUMENT;
  std::vector<std::uint8_t> bytes(info->pbI2cRegAddress, info->pbI2cRegAddress + regs);
  if (write) bytes.insert(bytes.end(), info->pbData, info->pbData + info->cbSize);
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
  Record("NvAPI_GPU_GetEDID", Printf("gpu %llu output %u", static_cast<unsigned long long>(
                                                                reinterpret_cast<std::uintptr_t>(gpu)),
                                     displayOutputId));
  if (!g_initialized) return NVAPI_API_NOT_INITIALIZED;
  if (!edid) return NVAPI_INVALID_ARGUMENT;
  if (edid->version != NV_EDID_VER3) return NVAPI_INCOMPATIBLE_STRUCT_VERSION;
  if (auto status = Spoiled("GPU_GetEDID")) return *status;
  const auto d = DisplayOf(gpu, displayOutputId);
  if (!d) return NVAPI_INVALID_ARGUMENT;
  const sim::DdcMonitor* monitor = d->link->Monitor();
  if (!monitor || monitor->Edid().size() <= edid->offset) return NVAPI_ERROR;
  const std::size_t n = std::min<std::size_t>(monitor->Edid().size() - edid->offset, NV_EDID_DATA_SIZE);
  std::memcpy(edid->EDID_Data, monitor->Edid().data() + edid->offset, n);
  edid->sizeofEDID = static_cast<NvU32>(monitor->Edid().size());
  return NVAPI_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  return sim_driver::AttachWhenInstalled("nvidia", self);
}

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
    default: return nullptr;
  }
}
