// The AMD Display Library, simulated: adapters and displays from the AMD
// outputs and monitors of the display tree (sim/amd_gpus.h), DDC block
// access and native AUX access to the devices behind each display
// (sim::DisplayLink), and the monitors' EDID.
//
// Every call is recorded (device "adl", call = the entry point's name). Fault
// points: "amd.create", "amd.adapter_count", "amd.adapter_info",
// "amd.display_info", "amd.ddc", "amd.native", "amd.edid"; the effect "fail" answers
// ADL_ERR, an effect that is a number answers that status.
//
// Built with SIM_ADL_WITHOUT_DISPLAY_INFO, SIM_ADL_WITHOUT_NATIVE_AUX or
// SIM_ADL_WITHOUT_DDC_BLOCK_ACCESS, the library lacks that entry point, as an
// older or a cut-down driver's may.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "sim/amd_gpus.h"
#include "sim_driver/driver_module.h"
#include "vendor/adl.h"

namespace {

using sim_driver::Hex;
using sim_driver::Printf;

// The caller's allocator doubles as the initialised flag. Create sets it and Destroy clears it,
// and while it is null the checked entry points answer ADL_ERR_NOT_INIT. The display-info table is
// allocated through it, so that table belongs to the caller.
ADL_MAIN_MALLOC_CALLBACK g_alloc = nullptr;

// Takes a fault rule's effect and turns it into a status. A numeric effect such as "-8" answers
// -8, while "fail" or any other text answers ADL_ERR.
std::optional<int> Spoiled(const char* point) { return sim_driver::Spoiled(point, ADL_ERR); }

// Every call is logged under the device name "adl" with the entry point's name as the call.
void Record(const char* call, std::string detail) {
  sim::World::Get().TheRecorder().Record("adl", call, std::move(detail));
}

// The name is truncated to ADL_MAX_PATH - 1 characters and is always NUL-terminated.
void CopyName(char (&to)[ADL_MAX_PATH], const std::string& from) {
  std::snprintf(to, sizeof to, "%s", from.c_str());
}

// Moves out of the list just fetched. The first adapter whose index matches wins, and nullopt
// means there is no such adapter.
std::optional<sim::AmdAdapter> FindAdapter(int adapterIndex) {
  for (auto& a : sim::AmdAdapters())
    if (a.index == adapterIndex) return std::move(a);
  return std::nullopt;
}

// The display a call addresses, or the status that refuses it.
int Find(int adapterIndex, int displayIndex, sim::AmdDisplay& display) {
  // The checks run in this order: initialisation first, then adapter, then display. An unknown
  // index before Create therefore reports ADL_ERR_NOT_INIT.
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  const auto adapter = FindAdapter(adapterIndex);
  if (!adapter) return ADL_ERR_INVALID_ADL_IDX;
  for (const auto& d : adapter->displays)
    if (d.logicalIndex == displayIndex) {
      display = d;
      return ADL_OK;
    }
  return ADL_ERR_INVALID_DISPLAY_IDX;
}

}  // namespace

// Thread notifications and detach answer TRUE. Only process attach can refuse the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  // The library is there only when the machine's AMD driver installed it.
  return sim_driver::AttachWhenInstalled("amd", self);
}

// The call is recorded before any check, so refused calls still appear in the log.
extern "C" __declspec(dllexport) int __stdcall ADL_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback,
                                                                       int iEnumConnectedAdapters) {
  Record("ADL_Main_Control_Create", Printf("connected_only %d", iEnumConnectedAdapters));
  // A null callback is refused before the fault point is consulted, and g_alloc stays as it was.
  if (!callback) return ADL_ERR_INVALID_CALLBACK;
  if (auto status = Spoiled("amd.create")) return *status;
  g_alloc = callback;
  return ADL_OK;
}

// Destroy succeeds even without a prior Create.
extern "C" __declspec(dllexport) int __stdcall ADL_Main_Control_Destroy() {
  Record("ADL_Main_Control_Destroy", "");
  g_alloc = nullptr;
  return ADL_OK;
}

extern "C" __declspec(dllexport) int __stdcall ADL_Adapter_NumberOfAdapters_Get(int* lpNumAdapters) {
  Record("ADL_Adapter_NumberOfAdapters_Get", "");
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  if (!lpNumAdapters) return ADL_ERR_NULL_POINTER;
  if (auto status = Spoiled("amd.adapter_count")) return *status;
  *lpNumAdapters = static_cast<int>(sim::AmdAdapters().size());
  return ADL_OK;
}

extern "C" __declspec(dllexport) int __stdcall ADL_Adapter_AdapterInfo_Get(AdapterInfo* lpInfo, int iInputSize) {
  Record("ADL_Adapter_AdapterInfo_Get", Printf("size %d", iInputSize));
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  if (!lpInfo) return ADL_ERR_NULL_POINTER;
  if (auto status = Spoiled("amd.adapter_info")) return *status;
  const auto adapters = sim::AmdAdapters();
  // Works out how many whole AdapterInfo records fit in iInputSize bytes, with a negative size
  // giving 0. For example, with 3 adapters and room for 2, two records are filled and the call
  // answers ADL_ERR_INVALID_PARAM_SIZE.
  const std::size_t room = iInputSize < 0 ? 0 : static_cast<std::size_t>(iInputSize) / sizeof(AdapterInfo);
  for (std::size_t i = 0; i < adapters.size() && i < room; ++i) {
    AdapterInfo& info = lpInfo[i];
    std::memset(&info, 0, sizeof info);
    info.iSize = sizeof info;
    info.iAdapterIndex = adapters[i].index;
    info.iBusNumber = adapters[i].bus;
    info.iDeviceNumber = adapters[i].device;
    info.iFunctionNumber = adapters[i].function;
    info.iVendorID = adapters[i].vendorId;
    info.iPresent = 1;
    info.iExist = 1;
    // The OS display index is the adapter's position in the list, not its ADL index.
    info.iOSDisplayIndex = static_cast<int>(i);
    CopyName(info.strAdapterName, adapters[i].name);
    // For example, vendor 0x1002 on bus 3, device 0, function 0 gives
    // "PCI_VEN_1002&BUS_3&DEV_0&FN_0".
    CopyName(info.strUDID, Printf("PCI_VEN_%04X&BUS_%d&DEV_%d&FN_%d", adapters[i].vendorId, adapters[i].bus,
                                  adapters[i].device, adapters[i].function));
    CopyName(info.strDisplayName, adapters[i].displayName);
  }
  return room >= adapters.size() ? ADL_OK : ADL_ERR_INVALID_PARAM_SIZE;
}

#ifndef SIM_ADL_WITHOUT_DISPLAY_INFO
extern "C" __declspec(dllexport) int __stdcall ADL_Display_DisplayInfo_Get(int iAdapterIndex, int* lpNumDisplays,
                                                                           ADLDisplayInfo** lppInfo,
                                                                           int iForceDetect) {
  Record("ADL_Display_DisplayInfo_Get", Printf("adapter %d force %d", iAdapterIndex, iForceDetect));
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  if (!lpNumDisplays || !lppInfo) return ADL_ERR_NULL_POINTER;
  const auto adapter = FindAdapter(iAdapterIndex);
  if (!adapter) return ADL_ERR_INVALID_ADL_IDX;
  if (auto status = Spoiled("amd.display_info")) return *status;
  // The count is stored before allocation. On allocation failure the caller sees that count, a
  // null table and ADL_ERR.
  const int count = static_cast<int>(adapter->displays.size());
  *lpNumDisplays = count;
  *lppInfo = nullptr;
  // With no displays nothing is allocated, and the answer is ADL_OK with a null table.
  if (count == 0) return ADL_OK;
  // The table is allocated through the caller's callback, so the caller frees it. The byte size is
  // computed in int.
  auto* table = static_cast<ADLDisplayInfo*>(g_alloc(count * static_cast<int>(sizeof(ADLDisplayInfo))));
  if (!table) return ADL_ERR;
  for (int i = 0; i < count; ++i) {
    const sim::AmdDisplay& d = adapter->displays[static_cast<std::size_t>(i)];
    ADLDisplayInfo& info = table[i];
    std::memset(&info, 0, sizeof info);
    info.displayID.iDisplayLogicalIndex = d.logicalIndex;
    // The physical indices simply mirror the logical ones.
    info.displayID.iDisplayPhysicalIndex = d.logicalIndex;
    info.displayID.iDisplayLogicalAdapterIndex = d.logicalAdapterIndex;
    info.displayID.iDisplayPhysicalAdapterIndex = d.logicalAdapterIndex;
    // The controller index is the display's position on its adapter.
    info.iDisplayControllerIndex = i;
    CopyName(info.strDisplayName, d.name);
    CopyName(info.strDisplayManufacturerName, d.manufacturer);
    info.iDisplayType = d.type;
    info.iDisplayOutputType = d.outputType;
    info.iDisplayConnector = d.connector;
    info.iDisplayInfoMask = d.infoMask;
    info.iDisplayInfoValue = d.infoValue;
  }
  *lppInfo = table;
  return ADL_OK;
}
#endif

#ifndef SIM_ADL_WITHOUT_DDC_BLOCK_ACCESS
extern "C" __declspec(dllexport) int __stdcall ADL_Display_DDCBlockAccess_Get(int iAdapterIndex, int iDisplayIndex,
                                                                              int iOption, int iCommandIndex,
                                                                              int iSendMsgLen, char* lpucSendMsgBuf,
                                                                              int* lpulRecvMsgLen,
                                                                              char* lpucRecvMsgBuf) {
  // `receive` is taken from *lpulRecvMsgLen, or 0 when that pointer is null. After a successful
  // transfer the same slot receives the count actually returned.
  const int receive = lpulRecvMsgLen ? *lpulRecvMsgLen : 0;
  Record("ADL_Display_DDCBlockAccess_Get",
         Printf("adapter %d display %d option 0x%X command %d send", iAdapterIndex, iDisplayIndex, iOption,
                iCommandIndex) +
             Hex(lpucSendMsgBuf, lpucSendMsgBuf && iSendMsgLen > 0 ? iSendMsgLen : 0) +
             Printf(" receive %d", receive));
  sim::AmdDisplay display;
  if (int status = Find(iAdapterIndex, iDisplayIndex, display)) return status;
  // At least one byte is needed. send[0] goes to Transfer as its first argument and the rest as
  // the payload, so iSendMsgLen 5 gives 4 payload bytes.
  if (!lpucSendMsgBuf || iSendMsgLen < 1) return ADL_ERR_INVALID_PARAM;
  if (receive < 0) return ADL_ERR_INVALID_PARAM;
  if (receive > 0 && !lpucRecvMsgBuf) return ADL_ERR_NULL_POINTER;
  if (auto status = Spoiled("amd.ddc")) return *status;
  // A display that is not connected answers ADL_ERR, and this check comes after the fault point.
  if (!(display.infoValue & ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED)) return ADL_ERR;
  const auto* send = reinterpret_cast<const std::uint8_t*>(lpucSendMsgBuf);
  const int sent = display.link->Transfer(
      send[0], std::span(send + 1, static_cast<std::size_t>(iSendMsgLen - 1)),
      std::span(reinterpret_cast<std::uint8_t*>(lpucRecvMsgBuf), static_cast<std::size_t>(receive)));
  // A negative result from Transfer becomes ADL_ERR. Otherwise the received count is written back.
  if (sent < 0) return ADL_ERR;
  if (lpulRecvMsgLen) *lpulRecvMsgLen = sent;
  return ADL_OK;
}
#endif

#ifndef SIM_ADL_WITHOUT_NATIVE_AUX
extern "C" __declspec(dllexport) int __stdcall ADL_Display_NativeAUXChannel_Access(
    int iAdapterIndex, int iDisplayIndex, ADLDisplayNativeAUXChannelData* lpData) {
  if (!lpData) {
    Record("ADL_Display_NativeAUXChannel_Access", Printf("adapter %d display %d null", iAdapterIndex, iDisplayIndex));
    return ADL_ERR_NULL_POINTER;
  }
  // Both write commands count as writes. The log shows at most the first 16 data bytes, and only
  // for writes.
  const bool write = lpData->iCommand == ADL_NATIVE_AUX_WRITE || lpData->iCommand == ADL_NATIVE_AUX_WRITE_IMMEDIATE;
  const int shown = write && lpData->iDataSize > 0 ? std::min(lpData->iDataSize, 16) : 0;
  Record("ADL_Display_NativeAUXChannel_Access",
         Printf("adapter %d display %d size %d command %d address 0x%05X count %d", iAdapterIndex, iDisplayIndex,
                lpData->iSize, lpData->iCommand, static_cast<unsigned>(lpData->iAddress), lpData->iDataSize) +
             (write ? " data" + Hex(lpData->cData, shown) : std::string()));
  sim::AmdDisplay display;
  if (int status = Find(iAdapterIndex, iDisplayIndex, display)) return status;
  // iSize must equal the structure's exact size, so a caller built against a different layout is
  // refused.
  if (lpData->iSize != static_cast<int>(sizeof *lpData)) return ADL_ERR_INVALID_PARAM_SIZE;
  // Any command numerically between READ and WRITE_IMMEDIATE is accepted.
  if (lpData->iCommand < ADL_NATIVE_AUX_READ || lpData->iCommand > ADL_NATIVE_AUX_WRITE_IMMEDIATE)
    return ADL_ERR_INVALID_PARAM;
  // Each access moves 1 to 16 bytes.
  if (lpData->iDataSize < 1 || lpData->iDataSize > 16) return ADL_ERR_INVALID_PARAM;
  if (auto status = Spoiled("amd.native")) return *status;
  // Native AUX works only over a DisplayPort wire, and any other link answers
  // ADL_ERR_NOT_SUPPORTED.
  if (display.link->GetWire() != sim::DisplayLink::Wire::DisplayPort) return ADL_ERR_NOT_SUPPORTED;
  const std::size_t count = static_cast<std::size_t>(lpData->iDataSize);
  const auto address = static_cast<std::uint32_t>(lpData->iAddress);
  // A read fills cData in place, and a write sends the first iDataSize bytes of it.
  const bool done = write ? display.link->NativeWrite(address, std::span(lpData->cData, count))
                          : display.link->NativeRead(address, std::span(lpData->cData, count));
  return done ? ADL_OK : ADL_ERR;
}
#endif

// Block n is the 128 bytes of the EDID from n * 128 on; the call hands out up
// to the 256 bytes of the record from there.
extern "C" __declspec(dllexport) int __stdcall ADL_Display_EdidData_Get(int iAdapterIndex, int iDisplayIndex,
                                                                        ADLDisplayEDIDData* lpEDIDData) {
  // A null structure is still recorded, with size and block logged as 0.
  Record("ADL_Display_EdidData_Get",
         Printf("adapter %d display %d size %d block %d", iAdapterIndex, iDisplayIndex,
                lpEDIDData ? lpEDIDData->iSize : 0, lpEDIDData ? lpEDIDData->iBlockIndex : 0));
  if (!lpEDIDData) return ADL_ERR_NULL_POINTER;
  sim::AmdDisplay display;
  if (int status = Find(iAdapterIndex, iDisplayIndex, display)) return status;
  if (lpEDIDData->iSize != static_cast<int>(sizeof *lpEDIDData)) return ADL_ERR_INVALID_PARAM_SIZE;
  if (auto status = Spoiled("amd.edid")) return *status;
  const sim::DdcMonitor* monitor = display.link->Monitor();
  // A negative block clamps to 0, and block 1 starts at byte 128.
  const std::size_t at = static_cast<std::size_t>(std::max(lpEDIDData->iBlockIndex, 0)) * 128;
  // No monitor, or a block at or past the EDID's end, answers ADL_ERR. For example, block 2 of a
  // 256-byte EDID starts at 256 and is refused.
  if (!monitor || monitor->Edid().size() <= at) return ADL_ERR;
  const std::size_t n = std::min(monitor->Edid().size() - at, sizeof lpEDIDData->cEDIDData);
  std::memcpy(lpEDIDData->cEDIDData, monitor->Edid().data() + at, n);
  // iEDIDSize reports the bytes actually copied, which may be less than the field holds.
  lpEDIDData->iEDIDSize = static_cast<int>(n);
  return ADL_OK;
}
