// The EDID list: every present monitor device with the identity its stored
// EDID gives, read from the device's hardware key through SetupAPI, without
// any graphics driver or DDC/CI traffic.
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include <cwchar>
#include <optional>
#include <vector>

#include "config_file.h"
#include "edid_info.h"
#include "logging.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {

// Sizes in bytes: 256 wide characters for a property, and eight 128-byte blocks for an EDID value.
constexpr DWORD kPropertyBufferSize = 512;
constexpr DWORD kEdidBufferSize = 1024;

// A text property read into a zeroed buffer of 512 bytes; none when it cannot
// be read or does not fit.
std::optional<std::string> TextProperty(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
  std::vector<WCHAR> buffer(kPropertyBufferSize / sizeof(WCHAR), 0);
  if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, nullptr, reinterpret_cast<PBYTE>(buffer.data()),
                                         kPropertyBufferSize, nullptr))
    return std::nullopt;
  // The zeroed buffer gives wcsnlen an end even without a terminator. The text stops at the first
  // NUL, so a multi-string hardware id keeps only its first entry.
  return WStringToUtf8(std::wstring(buffer.data(), wcsnlen(buffer.data(), buffer.size())));
}

}  // namespace

// Builds a JSON array with one object for each present monitor whose device key holds a binary
// EDID value. Devices without a readable key or value are left out, and the result is empty text
// when the device list cannot be had.
std::wstring QLMMonitors::GetMonitorsEDIDInfo() {
  HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_MONITOR, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) {
    LOG(ERROR) << "GetEDIDInfos SetupDiGetClassDevs failed.";
    return {};
  }
  nlohmann::json list;
  for (DWORD i = 0;; ++i) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    if (!SetupDiEnumDeviceInfo(devices, i, &device)) break;

    nlohmann::json entry = nlohmann::json::object();
    const auto hardwareId = TextProperty(devices, device, SPDRP_HARDWAREID);
    if (hardwareId) entry["hardware_id"] = *hardwareId;
    if (const auto friendlyName = TextProperty(devices, device, SPDRP_FRIENDLYNAME))
      entry["friendly_name"] = *friendlyName;
    if (const auto driver = TextProperty(devices, device, SPDRP_DRIVER)) {
      entry["driver"] = *driver;
      // The id joins the hardware id and the driver key with a backslash; an unreadable hardware
      // id leaves it starting with the backslash.
      entry["id"] = hardwareId.value_or("") + "\\" + *driver;
    }

    HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) {
      LOG(ERROR) << "GetEDIDInfos SetupDiOpenDevRegKey failed.";
      continue;
    }
    std::vector<BYTE> edid(kEdidBufferSize, 0);
    // The size goes in as the buffer's capacity and comes back as the value's length, which the
    // parse receives. A value over 1024 bytes fails the query, and the device is left out.
    DWORD size = kEdidBufferSize;
    DWORD type = REG_NONE;
    if (RegQueryValueExW(key, L"EDID", nullptr, &type, edid.data(), &size) == ERROR_SUCCESS && type == REG_BINARY) {
      EdidInfo info;
      // The result is not checked: a value under 128 bytes still adds an entry, with empty texts
      // and product code 0.
      ParseEdidInfo(edid.data(), size, info);
      entry["manufacturer_id"] = info.manufacturerId;
      entry["name"] = info.monitorName;
      entry["product_code"] = info.productCode;
      entry["serial"] = info.serialText;
      list.push_back(std::move(entry));
    }
    RegCloseKey(key);
  }
  SetupDiDestroyDeviceInfoList(devices);
  return Utf8ToWString(CompactJson(list));
}
