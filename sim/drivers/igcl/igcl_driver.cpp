// Intel's Graphics Control Library, simulated: the device adapters are the
// Intel adapters of the display tree, in the order their igcl index gives
// (by default the tree's), the display outputs of each are its outputs in
// order. I2C transfers and panel-descriptor reads reach the monitor an
// output drives (sim/ddc_monitor.h).
//
// Handles are plain numbers: the API handle 0xA000, the library's adapter j
// 0x1000 * (j + 1), its output k that plus k + 1. An output's
// display-configuration flags: active while it is on the desktop, attached
// while its monitor is; its type follows its monitor's connector
// (DisplayPort, HDMI, DVI, MIPI, CRT).
// An adapter is a graphics device with the PCI vendor id of its `pci`, its
// description as name and its LUID (8 bytes) as device id.
//
// ctlAUXAccess on a DisplayPort link: native DPCD access of 1 to 16 bytes,
// and I2C over AUX, where write pieces flagged middle-of-transaction are
// gathered until the piece that ends the transaction, which puts the whole
// message on the bus; each read piece reads from where the last one ended.
// A variant without ctlAUXAccess is built for tests (variants\IntelControlAPI).
//
// Every call is recorded (device "igcl", call = the function's name). Fault
// point "igcl." + the name (e.g. "igcl.ctlInit", "igcl.ctlI2CAccess"): the
// effect "fail" answers 0x40000000 (an unknown error), a number that result.
// At "igcl.reply_count" a number is the DataSize a successful I2C or AUX
// read (native ones too) reports, whatever it got.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/displays.h"
#include "sim_driver/driver_module.h"
#include "vendor/igcl.h"

namespace {

using sim_driver::Hex;
using sim_driver::Printf;

constexpr ctl_result_t kUnknownError = 0x40000000;
constexpr std::uintptr_t kApiHandle = 0xA000;

bool g_open = false;

// The I2C-over-AUX write transaction being gathered, by output.
sim_driver::PendingWrite g_pending;

void Record(const char* call, std::string detail) {
  sim::World::Get().TheRecorder().Record("igcl", call, std::move(detail));
}

std::optional<ctl_result_t> Spoiled(const char* name) {
  char point[64];  // the longest name is some 30 characters
  std::snprintf(point, sizeof point, "igcl.%s", name);
  if (auto status = sim_driver::Spoiled(point, static_cast<int>(kUnknownError)))
    return static_cast<ctl_result_t>(*status);
  return std::nullopt;
}

// The count a read reports: what it got, or what a rule at "igcl.reply_count"
// says (a driver that reports more or fewer bytes than it got).
std::uint32_t ReportedCount(int got) {
  const auto reported = sim_driver::Spoiled("igcl.reply_count", got);
  return static_cast<std::uint32_t>(reported ? *reported : got);
}

bool IsIntel(const sim::Adapter& adapter) { return adapter.gpu == "intel"; }

std::size_t IntelAdapterCount(const std::vector<sim::Adapter>& tree) {
  return static_cast<std::size_t>(std::ranges::count_if(tree, IsIntel));
}

// The library's j-th adapter (from 0), in the order of the adapters' igcl
// index, equal ones in tree order; null past the last. Every handle is
// resolved through here, so the place is counted without a list.
const sim::Adapter* IntelAdapter(const std::vector<sim::Adapter>& tree, std::size_t j) {
  const auto key = [&](std::size_t i) { return std::pair(tree[i].controlLibraryIndex, i); };
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (!IsIntel(tree[i])) continue;
    std::size_t before = 0;
    for (std::size_t k = 0; k < tree.size(); ++k)
      if (IsIntel(tree[k]) && key(k) < key(i)) ++before;
    if (before == j) return &tree[i];
  }
  return nullptr;
}

std::uintptr_t Value(const void* handle) { return reinterpret_cast<std::uintptr_t>(handle); }

// An adapter or output of the display tree, kept alive with the tree.
template <typename Part>
struct InTree {
  std::shared_ptr<const std::vector<sim::Adapter>> tree;
  const Part* part = nullptr;
  explicit operator bool() const { return part != nullptr; }
  const Part* operator->() const { return part; }
  const Part& operator*() const { return *part; }
};

InTree<sim::Adapter> AdapterOf(ctl_device_adapter_handle_t handle) {
  InTree<sim::Adapter> found{sim::Displays::Get().Tree()};
  const std::uintptr_t v = Value(handle);
  if (v % 0x1000 == 0 && v / 0x1000 >= 1) found.part = IntelAdapter(*found.tree, v / 0x1000 - 1);
  return found;
}

InTree<sim::Output> OutputOf(ctl_display_output_handle_t handle) {
  const std::uintptr_t v = Value(handle);
  const auto adapter = AdapterOf(reinterpret_cast<ctl_device_adapter_handle_t>(v - v % 0x1000));
  InTree<sim::Output> found{adapter.tree};
  const std::size_t k = v % 0x1000;
  if (adapter && k >= 1 && k <= adapter->outputs.size()) found.part = &adapter->outputs[k - 1];
  return found;
}

// ctl_display_output_types_t of a monitor's connector (the AMD library's numbers).
std::uint32_t OutputTypeOf(int connector) {
  switch (connector) {
    case 1: return 5;  // CRT
    case 2:
    case 3: return 3;  // DVI
    case 10:
    case 11: return 2;  // HDMI
    case 19: return 4;  // MIPI
    default: return 1;  // DisplayPort
  }
}

std::shared_ptr<sim::DisplayLink> LinkOf(const sim::Output& output) {
  const sim::Monitor* monitor = output.Reached();
  return monitor ? monitor->link : nullptr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  return sim_driver::AttachWhenInstalled("intel", self);
}

extern "C" ctl_result_t ctlInit(ctl_init_args_t* pInitDesc, ctl_api_handle_t* phAPIHandle) {
  Record("ctlInit", pInitDesc ? Printf("size %u version %u app 0x%X flags %u", pInitDesc->Size, pInitDesc->Version,
                                       pInitDesc->AppVersion, pInitDesc->flags)
                              : "null");
  if (!pInitDesc || !phAPIHandle) return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  if (pInitDesc->Size != sizeof *pInitDesc) return CTL_RESULT_ERROR_INVALID_SIZE;
  if ((pInitDesc->AppVersion >> 16) > 1) return CTL_RESULT_ERROR_UNSUPPORTED_VERSION;
  if (auto status = Spoiled("ctlInit")) return *status;
  g_open = true;
  *phAPIHandle = reinterpret_cast<ctl_api_handle_t>(kApiHandle);
  return CTL_RESULT_SUCCESS;
}

extern "C" ctl_result_t ctlClose(ctl_api_handle_t hAPIHandle) {
  Record("ctlClose", Printf("0x%llX", static_cast<unsigned long long>(Value(hAPIHandle))));
  if (Value(hAPIHandle) != kApiHandle || !g_open) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  g_open = false;
  return CTL_RESULT_SUCCESS;
}

extern "C" ctl_result_t ctlEnumerateDevices(ctl_api_handle_t hAPIHandle, std::uint32_t* pCount,
                                            ctl_device_adapter_handle_t* phDevices) {
  Record("ctlEnumerateDevices", Printf("count %u list %d", pCount ? *pCount : 0, phDevices ? 1 : 0));
  if (Value(hAPIHandle) != kApiHandle || !g_open) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (!pCount) return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  if (auto status = Spoiled("ctlEnumerateDevices")) return *status;
  const auto n = static_cast<std::uint32_t>(IntelAdapterCount(*sim::Displays::Get().Tree()));
  if (phDevices)
    for (std::uint32_t j = 0; j < std::min(n, *pCount); ++j)
      phDevices[j] = reinterpret_cast<ctl_device_adapter_handle_t>(0x1000 * (j + 1));
  if (!phDevices || *pCount > n) *pCount = n;
  return CTL_RESULT_SUCCESS;
}

extern "C" ctl_result_t ctlGetDeviceProperties(ctl_device_adapter_handle_t hDAhandle,
                                               ctl_device_adapter_properties_t* pProperties) {
  Record("ctlGetDeviceProperties", Printf("adapter 0x%llX size %u id size %u",
                                          static_cast<unsigned long long>(Value(hDAhandle)),
                                          pProperties ? pProperties->Size : 0,
                                          pProperties ? pProperties->device_id_size : 0));
  const auto adapter = AdapterOf(hDAhandle);
  if (!adapter) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (!pProperties) return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  if (pProperties->Size != sizeof *pProperties) return CTL_RESULT_ERROR_INVALID_SIZE;
  if (auto status = Spoiled("ctlGetDeviceProperties")) return *status;
  constexpr std::uint32_t kGraphics = 1;
  pProperties->device_type = kGraphics;
  pProperties->pci_vendor_id = static_cast<std::uint32_t>(adapter->pci.vendorId);
  std::snprintf(pProperties->name, sizeof pProperties->name, "%s", adapter->description.c_str());
  // The device id is the adapter's whole LUID, as on Windows.
  const LUID luid{adapter->luid.low, adapter->luid.high};
  if (pProperties->pDeviceID && pProperties->device_id_size >= sizeof luid)
    std::memcpy(pProperties->pDeviceID, &luid, sizeof luid);
  return CTL_RESULT_SUCCESS;
}

extern "C" ctl_result_t ctlEnumerateDisplayOutputs(ctl_device_adapter_handle_t hDeviceAdapter, std::uint32_t* pCount,
                                                   ctl_display_output_handle_t* phDisplayOutputs) {
  Record("ctlEnumerateDisplayOutputs", Printf("adapter 0x%llX count %u list %d",
                                              static_cast<unsigned long long>(Value(hDeviceAdapter)),
                                              pCount ? *pCount : 0, phDisplayOutputs ? 1 : 0));
  const auto adapter = AdapterOf(hDeviceAdapter);
  if (!adapter) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (!pCount) return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  if (auto status = Spoiled("ctlEnumerateDisplayOutputs")) return *status;
  const auto n = static_cast<std::uint32_t>(adapter->outputs.size());
  if (phDisplayOutputs)
    for (std::uint32_t k = 0; k < std::min(n, *pCount); ++k)
      phDisplayOutputs[k] = reinterpret_cast<ctl_display_output_handle_t>(Value(hDeviceAdapter) + k + 1);
  if (!phDisplayOutputs || *pCount > n) *pCount = n;
  return CTL_RESULT_SUCCESS;
}

extern "C" ctl_result_t ctlGetDisplayProperties(ctl_display_output_handle_t hDisplayOutput,
                                                ctl_display_properties_t* pProperties) {
  Record("ctlGetDisplayProperties", Printf("output 0x%llX", static_cast<unsigned long long>(Value(hDisplayOutput))));
  const auto output = OutputOf(hDisplayOutput);
  if (!output) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (!pProperties) return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  if (pProperties->Size != sizeof *pProperties) return CTL_RESULT_ERROR_INVALID_SIZE;
  if (auto status = Spoiled("ctlGetDisplayProperties")) return *status;
  const sim::Monitor* monitor = output->Reached();
  pProperties->Type = monitor ? OutputTypeOf(monitor->connector) : 0;
  pProperties->DisplayConfigFlags = (output->attachedToDesktop ? CTL_DISPLAY_CONFIG_FLAG_DISPLAY_ACTIVE : 0) |
                                    (monitor && monitor->attached ? CTL_DISPLAY_CONFIG_FLAG_DISPLAY_ATTACHED : 0);
  return CTL_RESULT_SUCCESS;
}

#ifndef SIM_CONTROLLIB_WITHOUT_AUX
extern "C" ctl_result_t ctlAUXAccess(ctl_display_output_handle_t hDisplayOutput, ctl_aux_access_args_t* pAuxAccessArgs) {
  if (!pAuxAccessArgs) {
    Record("ctlAUXAccess", "null");
    return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  }
  ctl_aux_access_args_t& a = *pAuxAccessArgs;
  const bool write = a.OpType == CTL_OPERATION_TYPE_WRITE;
  Record("ctlAUXAccess",
         Printf("output 0x%llX size %u op %u flags %u address 0x%X count %u",
                static_cast<unsigned long long>(Value(hDisplayOutput)), a.Size, a.OpType, a.Flags, a.Address,
                a.DataSize) +
             (write ? " data" + Hex(a.Data, std::min<std::size_t>(a.DataSize, sizeof a.Data)) : std::string()));
  const auto output = OutputOf(hDisplayOutput);
  if (!output) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (a.Size != sizeof a) return CTL_RESULT_ERROR_INVALID_SIZE;
  if (a.DataSize > sizeof a.Data || (!write && a.OpType != CTL_OPERATION_TYPE_READ))
    return CTL_RESULT_ERROR_INVALID_ARGUMENT;
  if (auto status = Spoiled("ctlAUXAccess")) return *status;
  const auto link = LinkOf(*output);
  if (!link || link->GetWire() != sim::DisplayLink::Wire::DisplayPort) return kUnknownError;
  const std::span<std::uint8_t> data(a.Data, a.DataSize);
  if (a.Flags == CTL_AUX_FLAG_NATIVE_AUX) {
    if (write) return link->NativeWrite(a.Address, data) ? CTL_RESULT_SUCCESS : kUnknownError;
    if (!link->NativeRead(a.Address, data)) return kUnknownError;
    a.DataSize = ReportedCount(static_cast<int>(data.size()));
    return CTL_RESULT_SUCCESS;
  }
  if (a.Flags != CTL_AUX_FLAG_I2C_AUX && a.Flags != CTL_AUX_FLAG_I2C_AUX_MOT) return CTL_RESULT_ERROR_INVALID_ARGUMENT;
  const auto address = static_cast<std::uint8_t>(a.Address);
  if (!write) {
    g_pending.Drop();
    const int sent = link->Transfer(address | 1, {}, data);
    if (sent < 0) return kUnknownError;
    a.DataSize = ReportedCount(sent);
    return CTL_RESULT_SUCCESS;
  }
  const auto message = g_pending.Add(Value(hDisplayOutput), a.Address, data, a.Flags == CTL_AUX_FLAG_I2C_AUX_MOT);
  if (!message) return CTL_RESULT_SUCCESS;
  return link->Transfer(address, *message, {}) < 0 ? kUnknownError : CTL_RESULT_SUCCESS;
}
#endif

// The offset byte goes on the bus before the data; a read writes it, then
// reads DataSize bytes back.
extern "C" ctl_result_t ctlI2CAccess(ctl_display_output_handle_t hDisplayOutput, ctl_i2c_access_args_t* pI2cAccessArgs) {
  if (!pI2cAccessArgs) {
    Record("ctlI2CAccess", "null");
    return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  }
  ctl_i2c_access_args_t& a = *pI2cAccessArgs;
  const bool write = a.OpType == CTL_OPERATION_TYPE_WRITE;
  std::string detail = Printf("output 0x%llX size %u op %u address 0x%02X offset 0x%02X flags %u count %u",
                              static_cast<unsigned long long>(Value(hDisplayOutput)), a.Size, a.OpType, a.Address,
                              a.Offset, a.Flags, a.DataSize);
  if (write)
    detail = sim::WithHexBytes(std::move(detail) + " data",
                               {a.Data, std::min<std::size_t>(a.DataSize, CTL_I2C_MAX_DATA_SIZE)});
  Record("ctlI2CAccess", std::move(detail));
  const auto output = OutputOf(hDisplayOutput);
  if (!output) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (a.Size != sizeof a) return CTL_RESULT_ERROR_INVALID_SIZE;
  if (a.DataSize > CTL_I2C_MAX_DATA_SIZE || (!write && a.OpType != CTL_OPERATION_TYPE_READ))
    return CTL_RESULT_ERROR_INVALID_ARGUMENT;
  if (auto status = Spoiled("ctlI2CAccess")) return *status;
  const auto link = LinkOf(*output);
  if (!link) return kUnknownError;
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(a.Offset)};
  if (write) bytes.insert(bytes.end(), a.Data, a.Data + a.DataSize);
  const int sent = link->Transfer(static_cast<std::uint8_t>(a.Address), bytes,
                                  write ? std::span<std::uint8_t>() : std::span(a.Data, a.DataSize));
  if (sent < 0) return kUnknownError;
  if (!write) a.DataSize = ReportedCount(sent);
  return CTL_RESULT_SUCCESS;
}

// Block n is the 128 bytes of the EDID from n * 128 on.
extern "C" ctl_result_t ctlPanelDescriptorAccess(ctl_display_output_handle_t hDisplayOutput,
                                                 ctl_panel_descriptor_access_args_t* pArgs) {
  Record("ctlPanelDescriptorAccess",
         pArgs ? Printf("output 0x%llX size %u op %u block %u count %u buffer %d",
                        static_cast<unsigned long long>(Value(hDisplayOutput)), pArgs->Size, pArgs->OpType,
                        pArgs->BlockNumber, pArgs->DescriptorDataSize, pArgs->pDescriptorData ? 1 : 0)
               : "null");
  const auto output = OutputOf(hDisplayOutput);
  if (!output) return CTL_RESULT_ERROR_INVALID_NULL_HANDLE;
  if (!pArgs) return CTL_RESULT_ERROR_INVALID_NULL_POINTER;
  if (pArgs->Size != sizeof *pArgs) return CTL_RESULT_ERROR_INVALID_SIZE;
  if (pArgs->OpType != CTL_OPERATION_TYPE_READ) return CTL_RESULT_ERROR_INVALID_ARGUMENT;
  if (auto status = Spoiled("ctlPanelDescriptorAccess")) return *status;
  const auto link = LinkOf(*output);
  const sim::DdcMonitor* monitor = link ? link->Monitor() : nullptr;
  const std::size_t at = pArgs->BlockNumber * std::size_t{128};
  if (!monitor || monitor->Edid().size() <= at) return kUnknownError;
  const std::size_t n = std::min<std::size_t>(monitor->Edid().size() - at, 128);
  if (!pArgs->pDescriptorData) {
    pArgs->DescriptorDataSize = static_cast<std::uint32_t>(n);
    return CTL_RESULT_SUCCESS;
  }
  if (pArgs->DescriptorDataSize < n) return CTL_RESULT_ERROR_INVALID_SIZE;
  std::memcpy(pArgs->pDescriptorData, monitor->Edid().data() + at, n);
  pArgs->DescriptorDataSize = static_cast<std::uint32_t>(n);
  return CTL_RESULT_SUCCESS;
}
