// How host files look through Windows eyes: names, attributes, times.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "layer.h"

namespace winapi {

// The host path of a file name passed to a call, or nullopt with the
// Windows error set (no name, a wildcard or other character Windows refuses
// in a name, a drive other than Z:).
std::optional<std::string> HostFileName(LPCWSTR name);

// FILE_ATTRIBUTE_* of a host file. Names starting with a dot are hidden, as
// under Wine; a file nobody may write to is read-only.
DWORD AttributesOf(const struct stat& st, std::string_view fileName);
bool IsReadOnly(const struct stat& st);
// Whether the folder holding `hostPath` lets a name in it be added, removed
// or renamed: not when nobody may write to it (as a folder whose security
// lets users write its files but not create any), also for the host's root.
// ERROR_ACCESS_DENIED when not.
bool FolderTakesNames(const std::string& hostPath);
FILETIME FileTimeOf(const struct timespec& t);
ULONGLONG FileTimeTicks(const struct timespec& t);

}  // namespace winapi
