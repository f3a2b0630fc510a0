// The one door through which the suite's C and C++ runtime file opens pass
// (std::fstream, fopen): a Windows path in, the path to hand to the runtime out.
// On Windows that is the path itself; on Linux the host file the Windows path
// names in our layer.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline std::filesystem::path HostPath(std::wstring_view windowsPath) {
  return std::filesystem::path(windowsPath);
}
// A narrow path is in the ANSI code page, as the Windows runtime reads it.
inline std::filesystem::path HostPath(std::string_view ansiPath) {
  return std::filesystem::path(std::string(ansiPath));
}
#else
std::filesystem::path HostPath(std::wstring_view windowsPath);
std::filesystem::path HostPath(std::string_view ansiPath);
#endif

}  // namespace platform
