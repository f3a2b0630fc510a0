// The one door through which the suite's C and C++ runtime file opens pass
// (std::fstream, fopen): a Windows path in, the path to hand to the runtime out.
// On Windows that is the path itself, in wide form; on Linux the host file the
// Windows path names in our layer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "platform/code_page_text.h"
#endif

namespace platform {

// The code page a narrow path is in: the system's ANSI code page, or the
// calling thread's where the caller converted the path with that one.
enum class NarrowPage { Ansi, ThreadAnsi };

#ifdef _WIN32
inline std::filesystem::path HostPath(std::wstring_view windowsPath) {
  return std::filesystem::path(windowsPath);
}
// Widened by Windows itself: the runtime's own narrow-to-path conversion is
// not the ANSI code page (mingw's reads UTF-8), so a name outside ASCII
// would miss its file.
inline std::filesystem::path HostPath(std::string_view narrowPath, NarrowPage page = NarrowPage::Ansi) {
  return std::filesystem::path(ToWide(narrowPath, page == NarrowPage::Ansi ? CP_ACP : CP_THREAD_ACP));
}
// For a library that opens a narrow name itself with the C runtime's fopen,
// which reads the ANSI code page on Windows.
inline std::string HostNarrowPath(std::string_view ansiPath) { return std::string(ansiPath); }
#else
std::filesystem::path HostPath(std::wstring_view windowsPath);
// The ANSI code pages are one here (UTF-8 for valid text).
std::filesystem::path HostPath(std::string_view narrowPath, NarrowPage page = NarrowPage::Ansi);
inline std::string HostNarrowPath(std::string_view ansiPath) { return HostPath(ansiPath).string(); }
#endif

}  // namespace platform
