// Path functions of the front end, by Windows' rules. Narrow paths are in the
// ANSI code page.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "qe_string.h"

namespace ispfront {

// Absolute when the first ":\" or "://" stands at index 1, or the path begins
// with "/"; everything else (also "\\server\share") is relative.
bool IsAbsolutePath(const std::string& path);
// The C library's absolute, normalised form; the path itself when it has none.
std::string NormalizePath(const std::string& path);
// An absolute name unchanged, else the folder and the name normalised.
std::string JoinPath(const std::string& folder, const std::string& name);
// Whether the path opens as an input file (a folder does not).
bool FileExists(const std::string& path);
// Names of the entries of `folder` matching "*" + suffix, folders included.
void FindFiles(const std::string& folder, std::vector<std::string>& names, const std::string& suffix);

// The folder of a module, with its trailing backslash.
CVxQeString ModuleFolder(HMODULE module);
CVxQeString FolderPlusName(const CVxQeString& folder, const wchar_t* name);
CVxQeString SettingFilePathOf(const CVxQeString& folder);
// The folder followed by "IspSetting.ini", or empty when that would not fit
// 260 characters.
std::wstring GetDefaultSettingFilePath(const CVxQeString& folder);

}  // namespace ispfront
