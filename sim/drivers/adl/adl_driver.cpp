// The AMD Display Library, simulated: adapters and displays from the machine
// description's "amd" section, DDC block access and native AUX access to the
// devices behind each display (sim::DisplayLink).
//
// Every call is recorded (device "adl", call = the entry point's name). Fault
// points: "amd.create", "amd.adapter_count", "amd.adapter_info",
// "amd.display_info", "amd.ddc", "amd.native"; the effect "fail" answers
// ADL_ERR, an effect that is a number answers that status.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "sim/amd_gpus.h"
#include "sim/world.h"
#include "vendor/adl.h"

namespace {

ADL_MAIN_MALLOC_CALLBACK g_alloc = nullptr;

std::optional<int> Spoiled(const char* point) {
  const auto effect = sim::World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  char* end = nullptr;
  const long status = std::strtol(effect->c_str(), &end, 10);
  return end && *end == '\0' && end != effect->c_str() ? static_cast<int>(status) : ADL_ERR;
}

void Record(const char* call, const std::string& detail) {
  sim::World::Get().TheRecorder().Record("adl", call, detail);
}

std::string Hex(const void* data, int size) {
  std::string out;
  char digits[4];
  for (int i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof digits, " %02X", static_cast<const unsigned char*>(data)[i]);
    out += digits;
  }
  return out;
}

std::string Printf(const char* format, auto... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

void CopyName(char (&to)[ADL_MAX_PATH], const std::string& from) {
  std::snprintf(to, sizeof to, "%s", from.c_str());
}

bool AdapterExists(int adapterIndex) {
  for (const auto& a : sim::AmdGpus::Get().Adapters())
    if (a.index == adapterIndex) return true;
  return false;
}

// The display a call addresses, or the status that refuses it.
int Find(int adapterIndex, int displayIndex, sim::AmdDisplay*& display) {
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  if (!AdapterExists(adapterIndex)) return ADL_ERR_INVALID_ADL_IDX;
  display = sim::AmdGpus::Get().Display(adapterIndex, displayIndex);
  return display ? ADL_OK : ADL_ERR_INVALID_DISPLAY_IDX;
}

std::string FileNameOf(HINSTANCE module) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  std::string name;
  for (DWORD i = n; i > 0 && path[i - 1] != L'\\' && path[i - 1] != L'/'; --i)
    name.insert(name.begin(), static_cast<char>(path[i - 1]));
  return name;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  try {
    // The library is there only when the machine's AMD driver installed it.
    return sim::AmdGpus::Get().LibraryInstalled(FileNameOf(self)) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

extern "C" __declspec(dllexport) int __stdcall ADL_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback,
                                                                       int iEnumConnectedAdapters) {
  Record("ADL_Main_Control_Create", Printf("connected_only %d", iEnumConnectedAdapters));
  if (!callback) return ADL_ERR_INVALID_CALLBACK;
  if (auto status = Spoiled("amd.create")) return *status;
  g_alloc = callback;
  return ADL_OK;
}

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
  *lpNumAdapters = static_cast<int>(sim::AmdGpus::Get().Adapters().size());
  return ADL_OK;
}

extern "C" __declspec(dllexport) int __stdcall ADL_Adapter_AdapterInfo_Get(AdapterInfo* lpInfo, int iInputSize) {
  Record("ADL_Adapter_AdapterInfo_Get", Printf("size %d", iInputSize));
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  if (!lpInfo) return ADL_ERR_NULL_POINTER;
  if (auto status = Spoiled("amd.adapter_info")) return *status;
  const auto& adapters = sim::AmdGpus::Get().Adapters();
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
    info.iOSDisplayIndex = static_cast<int>(i);
    CopyName(info.strAdapterName, adapters[i].name);
    CopyName(info.strUDID, Printf("PCI_VEN_%04X&BUS_%d&DEV_%d&FN_%d", adapters[i].vendorId, adapters[i].bus,
                                  adapters[i].device, adapters[i].function));
    CopyName(info.strDisplayName, Printf("\\\\.\\DISPLAY%d", static_cast<int>(i) + 1));
  }
  return room >= adapters.size() ? ADL_OK : ADL_ERR_INVALID_PARAM_SIZE;
}

extern "C" __declspec(dllexport) int __stdcall ADL_Display_DisplayInfo_Get(int iAdapterIndex, int* lpNumDisplays,
                                                                           ADLDisplayInfo** lppInfo,
                                                                           int iForceDetect) {
  Record("ADL_Display_DisplayInfo_Get", Printf("adapter %d force %d", iAdapterIndex, iForceDetect));
  if (!g_alloc) return ADL_ERR_NOT_INIT;
  if (!lpNumDisplays || !lppInfo) return ADL_ERR_NULL_POINTER;
  if (!AdapterExists(iAdapterIndex)) return ADL_ERR_INVALID_ADL_IDX;
  if (auto status = Spoiled("amd.display_info")) return *status;
  const sim::AmdAdapter* adapter = nullptr;
  for (const auto& a : sim::AmdGpus::Get().Adapters())
    if (a.index == iAdapterIndex) adapter = &a;
  const int count = static_cast<int>(adapter->displays.size());
  *lpNumDisplays = count;
  *lppInfo = nullptr;
  if (count == 0) return ADL_OK;
  auto* table = static_cast<ADLDisplayInfo*>(g_alloc(count * static_cast<int>(sizeof(ADLDisplayInfo))));
  if (!table) return ADL_ERR;
  for (int i = 0; i < count; ++i) {
    const sim::AmdDisplay& d = adapter->displays[static_cast<std::size_t>(i)];
    ADLDisplayInfo& info = table[i];
    std::memset(&info, 0, sizeof info);
    info.displayID.iDisplayLogicalIndex = d.logicalIndex;
    info.displayID.iDisplayPhysicalIndex = d.logicalIndex;
    info.displayID.iDisplayLogicalAdapterIndex = d.logicalAdapterIndex;
    info.displayID.iDisplayPhysicalAdapterIndex = d.logicalAdapterIndex;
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

extern "C" __declspec(dllexport) int __stdcall ADL_Display_DDCBlockAccess_Get(int iAdapterIndex, int iDisplayIndex,
                                                                              int iOption, int iCommandIndex,
                                                                              int iSendMsgLen, char* lpucSendMsgBuf,
                                                                              int* lpulRecvMsgLen,
                                                                              char* lpucRecvMsgBuf) {
  const int receive = lpulRecvMsgLen ? *lpulRecvMsgLen : 0;
  Record("ADL_Display_DDCBlockAccess_Get",
         Printf("adapter %d display %d option 0x%X command %d send", iAdapterIndex, iDisplayIndex, iOption,
                iCommandIndex) +
             Hex(lpucSendMsgBuf, lpucSendMsgBuf && iSendMsgLen > 0 ? iSendMsgLen : 0) +
             Printf(" receive %d", receive));
  sim::AmdDisplay* display = nullptr;
  if (int status = Find(iAdapterIndex, iDisplayIndex, display)) return status;
  if (!lpucSendMsgBuf || iSendMsgLen < 1) return ADL_ERR_INVALID_PARAM;
  if (receive < 0) return ADL_ERR_INVALID_PARAM;
  if (receive > 0 && !lpucRecvMsgBuf) return ADL_ERR_NULL_POINTER;
  if (auto status = Spoiled("amd.ddc")) return *status;
  if (!(display->infoValue & ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED)) return ADL_ERR;
  const auto* send = reinterpret_cast<const std::uint8_t*>(lpucSendMsgBuf);
  const bool acked = display->link.I2c(
      send[0], std::span(send + 1, static_cast<std::size_t>(iSendMsgLen - 1)),
      std::span(reinterpret_cast<std::uint8_t*>(lpucRecvMsgBuf), static_cast<std::size_t>(receive)));
  return acked ? ADL_OK : ADL_ERR;
}

extern "C" __declspec(dllexport) int __stdcall ADL_Display_NativeAUXChannel_Access(
    int iAdapterIndex, int iDisplayIndex, ADLDisplayNativeAUXChannelData* lpData) {
  if (!lpData) {
    Record("ADL_Display_NativeAUXChannel_Access", Printf("adapter %d display %d null", iAdapterIndex, iDisplayIndex));
    return ADL_ERR_NULL_POINTER;
  }
  const bool write = lpData->iCommand == ADL_NATIVE_AUX_WRITE || lpData->iCommand == ADL_NATIVE_AUX_WRITE_IMMEDIATE;
  const int shown = write && lpData->iDataSize > 0 ? std::min(lpData->iDataSize, 16) : 0;
  Record("ADL_Display_NativeAUXChannel_Access",
         Printf("adapter %d display %d size %d command %d address 0x%05X count %d", iAdapterIndex, iDisplayIndex,
                lpData->iSize, lpData->iCommand, static_cast<unsigned>(lpData->iAddress), lpData->iDataSize) +
             (write ? " data" + Hex(lpData->cData, shown) : std::string()));
  sim::AmdDisplay* display = nullptr;
  if (int status = Find(iAdapterIndex, iDisplayIndex, display)) return status;
  if (lpData->iSize != static_cast<int>(sizeof *lpData)) return ADL_ERR_INVALID_PARAM_SIZE;
  if (lpData->iCommand < ADL_NATIVE_AUX_READ || lpData->iCommand > ADL_NATIVE_AUX_WRITE_IMMEDIATE)
    return ADL_ERR_INVALID_PARAM;
  if (lpData->iDataSize < 1 || lpData->iDataSize > 16) return ADL_ERR_INVALID_PARAM;
  if (auto status = Spoiled("amd.native")) return *status;
  if (display->link.GetWire() != sim::DisplayLink::Wire::DisplayPort) return ADL_ERR_NOT_SUPPORTED;
  const std::size_t count = static_cast<std::size_t>(lpData->iDataSize);
  const auto address = static_cast<std::uint32_t>(lpData->iAddress);
  const bool done = write ? display->link.NativeWrite(address, std::span(lpData->cData, count))
                          : display->link.NativeRead(address, std::span(lpData->cData, count));
  return done ? ADL_OK : ADL_ERR;
}
