/*
 * Keeps the settings path, Setting.ini beside the executable, and reads and writes keys in the
 * active plugin profile's section through the Windows private-profile calls. LoadIniOptions and
 * SaveIniOptions walk the profile's option keys, each naming a CString, int or BYTE member, and
 * move values between the file and g_CommOption. Integers are forced into range on load. Until
 * InitSettingsPath sets the path, reads return defaults and writes do nothing.
 */
#include "comm/settings.h"

#include <cwchar>

#include "comm/comm_option.h"
#include "comm/plugin_profile.h"

WCHAR g_szSettingFilePath[MAX_PATH] = L"";

namespace {

bool HasSettingsPath() { return g_szSettingFilePath[0] != L'\0'; }

int Ranged(int value, OptionRange range) {
  // The unsigned view puts negatives out of range too: -1 becomes 1 under BelowThreeElseOne, and 0
  // or 200 become 128 under OneTo128Else128.
  const auto u = static_cast<unsigned>(value);
  switch (range) {
    case OptionRange::OneOrTwoElseOne: return u == 1 || u == 2 ? value : 1;
    case OptionRange::OneToThreeElseOne: return u >= 1 && u <= 3 ? value : 1;
    case OptionRange::BelowThreeElseOne: return u >= 3 ? 1 : value;
    case OptionRange::BelowThreeElseZero: return u >= 3 ? 0 : value;
    case OptionRange::OneTo128Else128: return u >= 1 && u <= 128 ? value : 128;
    case OptionRange::None: break;
  }
  return value;
}

}  // namespace

CString PluginKey(LPCWSTR name) { return CString(ThePluginProfile().keyPrefix) + name; }

CString GetModuleDirectory(HMODULE module) {
  WCHAR path[MAX_PATH] = L"";
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  // On truncation GetModuleFileNameW returns MAX_PATH, so the count is capped to stay inside the
  // buffer.
  CString folder(path, static_cast<int>(n < MAX_PATH ? n : MAX_PATH - 1));
  const int slash = folder.ReverseFind(L'\\');
  // Keeps the trailing backslash, e.g. dir\app.exe gives dir\; a path with no backslash gives an
  // empty string.
  return slash < 0 ? CString() : folder.Left(slash + 1);
}

void InitSettingsPath() {
  const CString path = GetModuleDirectory(nullptr) + L"Setting.ini";
  // A path that would not fit leaves the settings path empty, which disables every read and write.
  if (path.GetLength() >= MAX_PATH) return;
  wcscpy(g_szSettingFilePath, path);
}

int ReadIntSetting(LPCWSTR key, int defaultValue) {
  if (!HasSettingsPath()) return defaultValue;
  return static_cast<int>(GetPrivateProfileIntW(ThePluginProfile().section, key, defaultValue, g_szSettingFilePath));
}

CString ReadTextSetting(LPCWSTR key) {
  if (!HasSettingsPath()) return CString();
  WCHAR text[MAX_PATH] = L"";
  // Values longer than MAX_PATH - 1 characters come back truncated.
  GetPrivateProfileStringW(ThePluginProfile().section, key, L"", text, MAX_PATH, g_szSettingFilePath);
  return text;
}

void WriteIntSetting(LPCWSTR key, int value) {
  CString text;
  text.Format(L"%d", value);
  WriteTextSetting(key, text);
}

void WriteTextSetting(LPCWSTR key, LPCWSTR value) {
  if (!HasSettingsPath()) return;
  WritePrivateProfileStringW(ThePluginProfile().section, key, value, g_szSettingFilePath);
}

void LoadIniOptions() {
  for (const OptionKey& key : ThePluginProfile().optionKeys) {
    if (auto* text = std::get_if<CString STRUCT_COMM_OPTION::*>(&key.field)) {
      g_CommOption.*(*text) = ReadTextSetting(key.name);
      continue;
    }
    const int value = Ranged(ReadIntSetting(key.name, key.defaultValue), key.range);
    if (auto* number = std::get_if<int STRUCT_COMM_OPTION::*>(&key.field)) g_CommOption.*(*number) = value;
    else g_CommOption.*std::get<BYTE STRUCT_COMM_OPTION::*>(key.field) = static_cast<BYTE>(value);
  }
}

void SaveIniOptions() {
  for (const OptionKey& key : ThePluginProfile().optionKeys) {
    if (auto* text = std::get_if<CString STRUCT_COMM_OPTION::*>(&key.field)) WriteTextSetting(key.name, g_CommOption.*(*text));
    else if (auto* number = std::get_if<int STRUCT_COMM_OPTION::*>(&key.field)) WriteIntSetting(key.name, g_CommOption.*(*number));
    else WriteIntSetting(key.name, g_CommOption.*std::get<BYTE STRUCT_COMM_OPTION::*>(key.field));
  }
}

void WriteDetectedDeviceCount(int count) { WriteIntSetting(PluginKey(L"DetectedDeviceCount"), count); }

void WriteDetectedDeviceInfo(int index, LPCWSTR info) {
  CString key;
  // Keys are numbered, e.g. index 2 gives the prefixed DetectedDeviceInfo_2.
  key.Format(L"%s_%d", static_cast<LPCWSTR>(PluginKey(L"DetectedDeviceInfo")), index);
  WriteTextSetting(key, info);
}
