// What the pieces of our Win32 layer share: text and path conversions.
#pragma once

#include <string>
#include <string_view>

namespace winapi {

// UTF-8 to wide text; an invalid sequence becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// Wide text to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view wide);

// The host path a Windows path names: drive Z: is the host root, relative
// paths start at the current directory, "." and ".." are folded, and each
// component that does not exist as written is matched without regard to
// case, as Windows does. Empty when the path names no host location (another
// drive, a device or a share).
std::string HostPathOf(std::wstring_view windowsPath);
// "Z:\..." form of an absolute host path.
std::wstring WindowsPathOf(std::string_view hostPath);

}  // namespace winapi
