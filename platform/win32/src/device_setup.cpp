// SetupAPI's device lists of the monitor class and the monitors' hardware
// keys, from the simulated PC's display tree: a monitor is present while it
// is connected, and its key holds its EDID under "EDID" (REG_BINARY, unless
// the machine gives the value another type).
#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "handle_table.h"
#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

// A copy of one monitor's values, taken when the list is made. Later changes to the display tree
// do not reach an open list. An empty optional means the device has no such property.
struct MonitorDevice {
  std::optional<std::string> hardwareId;
  std::optional<std::string> friendlyName;
  std::optional<std::string> driverKey;
  std::optional<std::vector<std::uint8_t>> edid;
  DWORD edidType = REG_BINARY;
};

// The object behind an HDEVINFO. A device's DevInst is its index in `devices`.
class DeviceList : public winapi::KernelObject {
 public:
  std::vector<MonitorDevice> devices;
};

// The object behind the HKEY from SetupDiOpenDevRegKey. It holds its own copy of the EDID and its
// type.
class MonitorKey : public winapi::KernelObject {
 public:
  std::optional<std::vector<std::uint8_t>> edid;
  DWORD edidType = REG_BINARY;
};

// MONITOR\<model>: the device id up to its second backslash.
std::optional<std::string> HardwareIdOf(const std::string& deviceId) {
  // For example, "MONITOR\X\Y" gives "MONITOR\X". An id with no backslash has no hardware id. An
  // id with only one backslash is kept whole, because the second find returns npos and substr then
  // runs to the end.
  const auto first = deviceId.find('\\');
  if (first == std::string::npos) return std::nullopt;
  return deviceId.substr(0, deviceId.find('\\', first + 1));
}

// Null when the handle is not a device list.
std::shared_ptr<DeviceList> ListOf(HDEVINFO devices) { return winapi::HandleAs<DeviceList>(devices); }

// The DevInst must be one that SetupDiEnumDeviceInfo could have handed out, that is below the
// list's size.
const MonitorDevice* DeviceOf(const DeviceList& list, const SP_DEVINFO_DATA* data) {
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return winapi::Fail(ERROR_INVALID_USER_BUFFER, nullptr);
  if (data->DevInst >= list.devices.size()) return winapi::Fail(ERROR_NO_SUCH_DEVINST, nullptr);
  return &list.devices[data->DevInst];
}

// A property as Windows stores it: wide text with its NUL, a list with a
// second NUL after its last text.
std::vector<BYTE> PropertyBytes(const std::string& text, bool list) {
  // For example, "AB" becomes three WCHARs, 6 bytes. As a list it becomes four WCHARs, 8 bytes.
  std::wstring wide = winapi::Widen(text);
  wide.push_back(L'\0');
  if (list) wide.push_back(L'\0');
  const auto* bytes = reinterpret_cast<const BYTE*>(wide.data());
  return std::vector<BYTE>(bytes, bytes + wide.size() * sizeof(WCHAR));
}

}  // namespace

extern "C" HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags) {
  // Only the device lists of one class are simulated.
  if (!classGuid || enumerator || parent || (flags & (DIGCF_ALLCLASSES | DIGCF_DEVICEINTERFACE)))
    return winapi::Fail(ERROR_NOT_SUPPORTED, INVALID_HANDLE_VALUE);
  // The fault point is checked only after the arguments are accepted.
  if (auto error = winapi::InjectedError("setupapi.class_devs")) return winapi::Fail(*error, INVALID_HANDLE_VALUE);
  auto list = std::make_shared<DeviceList>();
  // Any other class gives a valid, empty list rather than an error.
  if (*classGuid == GUID_DEVCLASS_MONITOR)
    for (const auto& adapter : sim::Displays::Get().Adapters())
      for (const auto& output : adapter.outputs)
        for (const auto& monitor : output.monitors) {
          if ((flags & DIGCF_PRESENT) && !monitor.attached) continue;
          std::optional<std::vector<std::uint8_t>> edid;
          // The EDID comes only from the monitor's linked DDC side. An empty one counts as none,
          // so reading the key's "EDID" value then answers ERROR_FILE_NOT_FOUND.
          if (const sim::DdcMonitor* side = monitor.link ? monitor.link->Monitor() : nullptr; side && !side->Edid().empty())
            edid = side->Edid();
          list->devices.push_back(
              {HardwareIdOf(monitor.deviceId), monitor.friendlyName, monitor.driverKey, edid, monitor.edidValueType});
        }
  // The list lives in the handle table until SetupDiDestroyDeviceInfoList closes it.
  return winapi::AddHandle(std::move(list));
}

extern "C" BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO devices, DWORD index, PSP_DEVINFO_DATA data) {
  const auto list = ListOf(devices);
  if (!list) return FALSE;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return winapi::Fail(ERROR_INVALID_USER_BUFFER, FALSE);
  // Enumeration ends at the first index equal to the list size. Callers stop on
  // ERROR_NO_MORE_ITEMS.
  if (index >= list->devices.size()) return winapi::Fail(ERROR_NO_MORE_ITEMS, FALSE);
  data->ClassGuid = GUID_DEVCLASS_MONITOR;
  data->DevInst = index;
  data->Reserved = 0;
  return TRUE;
}

extern "C" BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO devices, PSP_DEVINFO_DATA data, DWORD property,
                                                         PDWORD valueType, PBYTE buffer, DWORD bufferSize,
                                                         PDWORD requiredSize) {
  const auto list = ListOf(devices);
  if (!list) return FALSE;
  const MonitorDevice* device = DeviceOf(*list, data);
  if (!device) return FALSE;
  // Any other property, or one the device lacks, gives ERROR_INVALID_DATA.
  const std::optional<std::string>* value = nullptr;
  if (property == SPDRP_HARDWAREID) value = &device->hardwareId;
  if (property == SPDRP_FRIENDLYNAME) value = &device->friendlyName;
  if (property == SPDRP_DRIVER) value = &device->driverKey;
  if (!value || !*value) return winapi::Fail(ERROR_INVALID_DATA, FALSE);  // the device has no such property
  // The hardware id is the only property returned as a one-entry REG_MULTI_SZ list.
  const bool list_ = property == SPDRP_HARDWAREID;
  const std::vector<BYTE> bytes = PropertyBytes(**value, list_);
  if (valueType) *valueType = list_ ? REG_MULTI_SZ : REG_SZ;
  // The type and size are written before the buffer check. A call with a null buffer therefore
  // learns the size and fails with ERROR_INSUFFICIENT_BUFFER, and the caller can then retry.
  if (requiredSize) *requiredSize = static_cast<DWORD>(bytes.size());
  if (!buffer || bufferSize < bytes.size()) return winapi::Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::ranges::copy(bytes, buffer);
  return TRUE;
}

extern "C" HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO devices, PSP_DEVINFO_DATA data, DWORD scope, DWORD, DWORD keyType,
                                            REGSAM) {
  // Failure is INVALID_HANDLE_VALUE cast to an HKEY, not null.
  const auto noKey = reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
  const auto list = ListOf(devices);
  if (!list) return noKey;
  const MonitorDevice* device = DeviceOf(*list, data);
  if (!device) return noKey;
  if (scope != DICS_FLAG_GLOBAL || keyType != DIREG_DEV)
    return winapi::Fail(ERROR_NOT_SUPPORTED, noKey);  // only the hardware key is simulated
  if (auto error = winapi::InjectedError("setupapi.open_key")) return winapi::Fail(*error, noKey);
  // The key copies the device's EDID and type when opened, so it stays readable after the list is
  // destroyed.
  auto key = std::make_shared<MonitorKey>();
  key->edid = device->edid;
  key->edidType = device->edidType;
  return reinterpret_cast<HKEY>(winapi::AddHandle(std::move(key)));
}

extern "C" BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO devices) {
  // The handle is checked to be a device list first, so another kind of handle is never closed
  // through this call.
  if (!ListOf(devices)) return FALSE;
  return CloseHandle(devices);
}

// Registry results are error codes, not GetLastError values.
extern "C" LONG WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                        LPDWORD dataSize) {
  const auto opened = winapi::HandleAs<MonitorKey>(reinterpret_cast<HANDLE>(key));
  if (!opened) return ERROR_INVALID_HANDLE;
  // A data buffer without a size is rejected.
  if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
  // Only the "EDID" value exists, matched case-sensitively.
  if (!valueName || std::wstring_view(valueName) != L"EDID" || !opened->edid) return ERROR_FILE_NOT_FOUND;
  const auto& edid = *opened->edid;
  if (type) *type = opened->edidType;
  // With no size pointer, only the type is reported.
  if (!dataSize) return ERROR_SUCCESS;
  // The room is read before `dataSize` is overwritten. A null `data` is a size query. A buffer
  // that is too small gets ERROR_MORE_DATA, with the needed size already written back.
  const DWORD room = *dataSize;
  *dataSize = static_cast<DWORD>(edid.size());
  if (!data) return ERROR_SUCCESS;
  if (room < edid.size()) return ERROR_MORE_DATA;
  std::ranges::copy(edid, data);
  return ERROR_SUCCESS;
}

extern "C" LONG WINAPI RegCloseKey(HKEY key) {
  // Only keys from SetupDiOpenDevRegKey are accepted. Any other handle gives ERROR_INVALID_HANDLE
  // and is not closed.
  const auto opened = winapi::HandleAs<MonitorKey>(reinterpret_cast<HANDLE>(key));
  if (!opened) return ERROR_INVALID_HANDLE;
  CloseHandle(reinterpret_cast<HANDLE>(key));
  return ERROR_SUCCESS;
}
