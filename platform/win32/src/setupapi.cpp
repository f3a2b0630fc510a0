// The device information sets of the monitor class: the monitors of the
// simulated display tree that are connected, each with its hardware id
// ("MONITOR\" and the id's product segment) and its name as the friendly
// name. Other classes have no devices. Fault point "setupapi.class_devs"
// fails the set's creation.
#include <windows.h>
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "handle_table.h"
#include "layer.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

using winapi::Fail;

// One device as a set reports it; both texts are taken when the set is created, so a set keeps
// showing the display tree as it was then.
struct Device {
  std::wstring hardwareId;
  std::wstring friendlyName;
};

// A handle-table object holding that snapshot; SP_DEVINFO_DATA names a device by DevInst, which is
// the device's index in this vector plus one.
class DeviceSet : public winapi::KernelObject {
 public:
  explicit DeviceSet(std::vector<Device> devices) : devices_(std::move(devices)) {}
  const std::vector<Device>& Devices() const { return devices_; }

 private:
  std::vector<Device> devices_;
};

// MONITOR\QLM2701\{guid}\0001 -> MONITOR\QLM2701
std::wstring HardwareIdOf(const std::string& deviceId) {
  // Cuts at the second backslash; with no second backslash the search gives npos and substr keeps
  // the whole id.
  const auto second = deviceId.find('\\', deviceId.find('\\') + 1);
  return winapi::Widen(deviceId.substr(0, second));
}

// Walks adapters, outputs and monitors in tree order and keeps the attached ones, so DevInst
// numbers follow that order.
std::vector<Device> PresentMonitors() {
  std::vector<Device> devices;
  for (const auto& adapter : sim::Displays::Get().Adapters())
    for (const auto& output : adapter.outputs)
      for (const auto& monitor : output.monitors)
        if (monitor.attached) devices.push_back({HardwareIdOf(monitor.deviceId), winapi::Widen(monitor.name)});
  return devices;
}

// Shared first step of the property getters: resolves the handle and maps DevInst back to a
// device. The set comes back through object so that the returned pointer stays valid while the
// caller holds it; a bad handle returns null without an error set here.
const Device* DeviceOf(HDEVINFO set, PSP_DEVINFO_DATA data, std::shared_ptr<DeviceSet>& object) {
  object = winapi::HandleAs<DeviceSet>(set);
  if (!object) return nullptr;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER, nullptr);
  // SetupDiEnumDeviceInfo never issues DevInst 0; with two monitors, DevInst 1 and 2 map to
  // Devices()[0] and [1], and 3 fails.
  if (data->DevInst == 0 || data->DevInst > object->Devices().size()) return Fail(ERROR_NO_SUCH_DEVINST, nullptr);
  return &object->Devices()[data->DevInst - 1];
}

}  // namespace

extern "C" HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* classGuid, PCWSTR enumerator, HWND, DWORD flags) {
  // A null class GUID is accepted only with DIGCF_ALLCLASSES; enumerator filtering and interface
  // sets are not offered.
  if ((!classGuid && !(flags & DIGCF_ALLCLASSES)) || enumerator || (flags & DIGCF_DEVICEINTERFACE))
    return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  if (sim::World::Get().TheFaults().Hit("setupapi.class_devs")) return Fail(ERROR_GEN_FAILURE, INVALID_HANDLE_VALUE);
  // DIGCF_ALLCLASSES is tested first, so a null classGuid is never dereferenced; an all-classes
  // set holds the monitors, and any class other than monitors gets an empty set.
  const bool monitors = (flags & DIGCF_ALLCLASSES) || *classGuid == GUID_DEVCLASS_MONITOR;
  return winapi::AddHandle(std::make_shared<DeviceSet>(monitors ? PresentMonitors() : std::vector<Device>()));
}

extern "C" BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA data) {
  const auto object = winapi::HandleAs<DeviceSet>(set);
  if (!object) return FALSE;
  if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER, FALSE);
  // Callers count up from 0 until ERROR_NO_MORE_ITEMS; an empty set fails at index 0.
  if (index >= object->Devices().size()) return Fail(ERROR_NO_MORE_ITEMS, FALSE);
  data->ClassGuid = GUID_DEVCLASS_MONITOR;
  data->DevInst = index + 1;
  data->Reserved = 0;
  return TRUE;
}

// Texts are wide characters as this build has them, NUL-terminated; the
// hardware id is a list ending with a second NUL.
extern "C" BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO set, PSP_DEVINFO_DATA data, DWORD property,
                                                         PDWORD regType, PBYTE buffer, DWORD size, PDWORD required) {
  std::shared_ptr<DeviceSet> object;
  const Device* device = DeviceOf(set, data, object);
  if (!device) return FALSE;
  std::wstring value;
  DWORD type = REG_SZ;
  if (property == SPDRP_HARDWAREID) {
    // This NUL and the one the size below adds end the multi-string list with two NULs.
    value = device->hardwareId + L'\0';
    type = REG_MULTI_SZ;
  } else if (property == SPDRP_FRIENDLYNAME) {
    value = device->friendlyName;
  } else {
    return Fail(ERROR_INVALID_DATA, FALSE);
  }
  // For "MONITOR\QLM2701" (15 characters) the value is 16 long, and one more for the terminator
  // gives 17 * sizeof(wchar_t) bytes.
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  if (required) *required = bytes;
  if (regType) *regType = type;
  // The size and type are stored before the buffer check, so a first call with a null buffer
  // learns how much to allocate.
  if (!buffer || size < bytes) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::memcpy(buffer, value.c_str(), bytes);
  return TRUE;
}

extern "C" BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  if (!winapi::HandleAs<DeviceSet>(set)) return FALSE;
  // The type check makes this call refuse handles of other kinds.
  return CloseHandle(set);
}
