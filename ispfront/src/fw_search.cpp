/*
 * Picks the firmware .bin file in the settings folder in one of three ways: the only .bin present,
 * the only one starting with the prefix from the setting file, or the one left after narrowing by
 * texts read from IspUserDefined.txt. The user-defined way reads modes and ignore flags first and
 * converts each text by its mode. It then filters the candidates in turn by SI name, model, panel,
 * version and SN number, and accepts only a single survivor. Every failure prints a line and
 * returns false, and fwName is written only on success.
 */
#include "fw_search.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>

#include "command_line.h"
#include "fields.h"
#include "ini_reader.h"
#include "paths.h"

namespace ispfront {

namespace {

std::vector<std::string> BinFiles(const IspSettings& settings) {
  std::vector<std::string> names;
  FindFiles(settings.folder, names, ".bin");
  return names;
}

std::vector<std::string> Containing(const std::vector<std::string>& names, const std::string& text) {
  std::vector<std::string> kept;
  for (const auto& name : names)
    if (name.find(text) != std::string::npos) kept.push_back(name);
  return kept;
}

// A number of the file as the C library reads it (base 0, no check of what
// follows), 0 when the key is absent.
int ReadNumber(const wchar_t* key, const std::wstring& path) {
  std::wstring text;
  if (!ReadIniValue(L"UserDefinedInfo", key, text, path)) return 0;
  const long value = std::wcstol(text.c_str(), nullptr, 0);
  // The clamp keeps a value beyond int range at the int limit instead of letting the narrowing
  // cast wrap it.
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A record mode below 3 passes (negative ones too); a larger one is reported
// and, for the modes that allow it, taken as 0.
bool CheckMode(int& mode, int limit, const char* message, bool refuses) {
  // With limit 3, the values -1, 0, 1 and 2 pass; 5 prints the message and is then either refused
  // or set to 0.
  if (mode < limit) return true;
  std::printf("%s", message);
  if (refuses) return false;
  mode = 0;
  return true;
}

// A text of the file made narrow: blanks removed (mode 0), or a list of
// character codes or version numbers. False when the list is malformed.
bool ConvertText(const IspSettings& settings, const std::wstring& wide, int mode, bool isVersion, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  const std::string narrow = settings.transform.WideToMultiByte(wide);
  if (mode == 0) {
    // Mode 0 only removes blanks: "AB C" becomes "ABC".
    std::remove_copy(narrow.begin(), narrow.end(), std::back_inserter(out), ' ');
    return true;
  }
  // Other modes read blank-separated numbers: a version "1 2 3" becomes "1.2.3", and codes "65 66"
  // become "AB".
  for (const auto& piece : SplitString(narrow, " ")) {
    std::int32_t value = 0;
    if (!ParseInteger(piece, value)) return false;
    if (isVersion) {
      if (!out.empty()) out += '.';
      out += std::to_string(value);
    } else {
      // A code that is no character of a file name cannot match one.
      if (value < 1 || value > 255) return false;
      out += static_cast<char>(value);
    }
  }
  return true;
}

bool ReadText(const IspSettings& settings, const wchar_t* key, const std::wstring& path, int mode, bool isVersion,
              std::string& out) {
  std::wstring text;
  ReadIniValue(L"UserDefinedInfo", key, text, path);
  // A text the reader's buffer cannot hold is refused rather than cut.
  return FitsField(text.size()) && ConvertText(settings, text, mode, isVersion, out);
}

}  // namespace

bool SearchFwAuto(const IspSettings& settings, std::string& fwName) {
  const auto names = BinFiles(settings);
  if (names.empty()) {
    std::printf("cann't find bin file!\n");
    return false;
  }
  // Exactly one .bin file is needed; two or more are refused rather than guessed between.
  if (names.size() > 1) {
    std::printf("find more than one bin file!\n");
    return false;
  }
  fwName = names.front();
  return true;
}

bool SearchFwByPrefix(IspSettings& settings, std::string& fwName, std::string& settingFileText) {
  const auto names = BinFiles(settings);
  if (names.empty()) {
    std::printf("Cannot find bin in current dir!\n");
    return false;
  }
  std::wstring settingFile;
  if (!settingFileText.empty()) {
    // settingFileText is rewritten to the joined path, so the caller sees the full path
    // afterwards.
    settingFileText = JoinPath(settings.folder, settingFileText);
    settingFile = settings.transform.AnsiToWide(settingFileText);
  } else {
    settingFile = GetDefaultSettingFilePath(settings.folderWide);
  }
  // The setting file is stored in the record before the prefix is read, so it stays set even when
  // the search fails.
  if (!CopyToField(settings.param.settingFile, std::wstring_view(settingFile))) {
    std::printf("Parameter too long! --settingfile %s \n", settingFileText.c_str());
    return false;
  }

  std::wstring value;
  // A prefix too long for a field counts as not found.
  const bool found = ReadIniValue(L"ISP_Fw", L"strFwPrefix", value, settingFile) && FitsField(value.size());
  const std::string prefix = found ? settings.transform.WideToMultiByte(value) : std::string();
  if (prefix.empty()) {
    std::printf("Cannot fw prefix setting!\n");
    return false;
  }
  std::vector<std::string> kept;
  for (const auto& name : names)
    if (name.size() > prefix.size() && name.starts_with(prefix)) kept.push_back(name);
  if (kept.size() != 1) {
    std::printf("find %d match fw base on prefix %s, fail!\n", static_cast<int>(kept.size()), prefix.c_str());
    return false;
  }
  fwName = kept.front();
  return true;
}

bool LoadUserDefinedInfo(const IspSettings& settings, UserDefinedInfoSettings& info, const std::string& outputDir) {
  std::wstring path;
  if (outputDir.empty()) {
    path = settings.folderWide.Wide();
  } else {
    path = settings.transform.AnsiToWide(outputDir);
    // A separator is added only when the output directory does not already end with one.
    if (!path.ends_with(L'\\') && !path.ends_with(L'/')) path += L'\\';
  }
  path += L"IspUserDefined.txt";

  info.recordSIMode = ReadNumber(L"RecordSIMode", path);
  // The SI, model and panel modes fall back to 0 when out of range, while the version, find-bin
  // and SN modes refuse the whole load.
  CheckMode(info.recordSIMode, 3, "Record si mode setting error!", false);
  info.recordModelMode = ReadNumber(L"RecordModelMode", path);
  CheckMode(info.recordModelMode, 3, "Record model mode setting error!", false);
  info.recordPanelMode = ReadNumber(L"RecordPanelMode", path);
  CheckMode(info.recordPanelMode, 3, "Record panel mode setting error!", false);
  info.recordVersionMode = ReadNumber(L"RecordVersionMode", path);
  if (!CheckMode(info.recordVersionMode, 3, "Record version mode setting error!", true)) return false;
  info.findBinUseVerMode = ReadNumber(L"FindBinUseVerMode", path);
  if (!CheckMode(info.findBinUseVerMode, 2, "Find bin version mode setting error!", true)) return false;
  info.recordSnNumberMode = ReadNumber(L"RecordSnNumberMode", path);
  if (!CheckMode(info.recordSnNumberMode, 3, "Record SN number mode setting error!", true)) return false;

  info.ignoreSIName = ReadNumber(L"IgnoreSIName", path);
  info.ignoreModelName = ReadNumber(L"IgnoreModelName", path);
  info.ignorePanelName = ReadNumber(L"IgnorePanelName", path);
  info.ignoreVersionName = ReadNumber(L"IgnoreVersionName", path);
  info.ignoreCapabilityInfo = ReadNumber(L"IgnoreCapabilityInfo", path);
  info.ignoreSnNumber = ReadNumber(L"IgnoreSnNumber", path);
  // The capability flag is not part of this check: ignoring all five names is refused whatever it
  // holds.
  if (info.ignoreSIName && info.ignoreModelName && info.ignorePanelName && info.ignoreVersionName &&
      info.ignoreSnNumber) {
    std::printf("Ignore setting error!");
    return false;
  }

  if (!ReadText(settings, L"SIName", path, info.recordSIMode, false, info.siName) ||
      !ReadText(settings, L"ModelName", path, info.recordModelMode, false, info.modelName) ||
      !ReadText(settings, L"PanelName", path, info.recordPanelMode, false, info.panelName) ||
      !ReadText(settings, L"Version", path, info.recordVersionMode, true, info.version) ||
      !ReadText(settings, L"CapabilityInfo", path, 0, false, info.capabilityInfo) ||
      !ReadText(settings, L"SnNumber", path, info.recordSnNumberMode, false, info.snNumber))
    return false;
  // At least one of the five texts must be non-empty; the capability text alone does not count.
  return !info.siName.empty() || !info.modelName.empty() || !info.panelName.empty() || !info.version.empty() ||
         !info.snNumber.empty();
}

bool MatchFwNameToInfo(const std::vector<std::string>& names, std::vector<std::string>& kept, int findBinVersionMode,
                       const std::string& version, const std::string& capability) {
  kept.clear();
  if (findBinVersionMode == 0) {
    // Mode 0 looks for capability and version joined, e.g. "HDR" with "1.2" searches for "HDR1.2".
    kept = Containing(names, capability + version);
  } else if (findBinVersionMode == 1) {
    std::string trimmed = version;
    // Trims outer blanks and turns inner ones into dots: " 2 10 " becomes "2.10", and a version
    // without a dot fails.
    trimmed.erase(0, std::min(trimmed.find_first_not_of(' '), trimmed.size()));
    trimmed.erase(trimmed.find_last_not_of(' ') + 1);
    std::replace(trimmed.begin(), trimmed.end(), ' ', '.');
    const std::size_t dot = trimmed.find('.');
    if (dot == std::string::npos) return false;
    // The major part with its dot: names made of the major version alone
    // ("X2.bin") are not a match.
    const std::string wanted = capability + trimmed.substr(0, dot + 1);
    for (const auto& name : names) {
      const std::size_t at = name.find(wanted);
      // A match followed directly by "bin" is dropped: wanted "2." matches in "X2.bin" but is
      // refused, while in "X2.10.bin" it is followed by "10." and kept.
      if (at != std::string::npos && name.compare(at + wanted.size(), 3, "bin") != 0) kept.push_back(name);
    }
  }
  return !kept.empty();
}

bool SearchFwByUserDefinedInfo(const IspSettings& settings, std::string& fwName, const std::string& outputDir) {
  std::vector<std::string> candidates = BinFiles(settings);
  UserDefinedInfoSettings info;
  if (!LoadUserDefinedInfo(settings, info, outputDir)) {
    std::printf("get userdefined info fail!\n");
    return false;
  }
  // Skips when the flag is set or the text is empty; otherwise it narrows candidates in place, so
  // each filter works on what the earlier ones left.
  auto filter = [&candidates](bool ignored, const std::string& text, const char* message) {
    if (ignored || text.empty()) return true;
    candidates = Containing(candidates, text);
    if (!candidates.empty()) return true;
    std::printf("%s", message);
    return false;
  };
  if (!filter(info.ignoreSIName, info.siName, "cann't find fw use userdefined SI name info!\n") ||
      !filter(info.ignoreModelName, info.modelName, "cann't find fw use userdefined model name info!\n") ||
      !filter(info.ignorePanelName, info.panelName, "cann't find fw use userdefined panel name info!\n"))
    return false;
  if (!info.ignoreVersionName && !info.version.empty()) {
    std::vector<std::string> kept;
    // The capability text is used only together with the version match.
    const std::string capability = info.ignoreCapabilityInfo ? std::string() : info.capabilityInfo;
    if (!MatchFwNameToInfo(candidates, kept, info.findBinUseVerMode, info.version, capability)) {
      std::printf("cann't find fw use userdefined version name info!\n");
      return false;
    }
    candidates = std::move(kept);
  }
  if (!filter(info.ignoreSnNumber, info.snNumber, "cann't find fw use userdefined SN Number info!\n")) return false;
  // Exactly one candidate must remain; two left prints "2 bin file find..." and fails.
  if (candidates.size() != 1) {
    std::printf("%d bin file find user userdefined info!\n", static_cast<int>(candidates.size()));
    return false;
  }
  fwName = candidates.front();
  return true;
}

}  // namespace ispfront
