// What the pieces of our Win32 layer share: text and path conversions, case
// rules, error mapping and the copy-out rules of string results.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace winapi {

// One code point of UTF-8 at s[i]; advances i past it. An ill-formed
// sequence gives nullopt and advances past its maximal subpart (at least one
// byte), so each subpart becomes one replacement character.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, char32_t cp);
// A wide unit that is a whole code point (no surrogate, in range).
bool IsScalarValue(wchar_t c);

// The ANSI code page to wide text and back, lossless: valid UTF-8 is read as
// such, and each byte of an ill-formed sequence becomes the lone surrogate
// U+DC80..U+DCFF of its value, which narrows back to that byte. So a name the
// host holds in another encoding reaches the file system as it was given.
std::wstring Widen(std::string_view ansi);
// A lone surrogate outside that range becomes U+FFFD.
std::string Narrow(std::wstring_view wide);
// The wide unit that stands for an undecodable byte, and back.
wchar_t EscapedByte(unsigned char byte);
std::optional<char> UnescapedByte(wchar_t c);

// An ANSI argument of an -A call in the wide form its -W twin takes; null
// stays null.
class WideArg {
 public:
  explicit WideArg(const char* text) : present_(text != nullptr), wide_(text ? Widen(text) : std::wstring()) {}
  const wchar_t* get() const { return present_ ? wide_.c_str() : nullptr; }

 private:
  bool present_;
  std::wstring wide_;
};

// Windows compares names (files, ini sections and keys, environment
// variables) by their upper-case forms.
wchar_t UpperCase(wchar_t c);
bool SameIgnoringCase(std::wstring_view a, std::wstring_view b);

// The absolute, normalized Windows form of a path, as GetFullPathName makes
// it: '/' becomes '\', runs of separators fold, "." and ".." are applied,
// relative paths start at the current directory, and a final name loses its
// trailing dots and blanks. No file is looked at.
std::wstring FullPathOf(std::wstring_view windowsPath);
// The host path a Windows path names: drive Z: is the host root, relative
// paths start at the current directory, and each component that does not
// exist as written is matched without regard to case, as Windows does. Empty
// when the path names no host location (another drive, a device or a share).
std::string HostPathOf(std::wstring_view windowsPath);
// "Z:\..." form of an absolute host path.
std::wstring WindowsPathOf(std::string_view hostPath);
// The process's current directory in Windows form.
std::wstring CurrentDirectory();

// The Windows error code for a failed host call's errno. For ENOENT it tells
// a missing file from a missing folder by looking at the parent of hostPath.
DWORD ErrorFromErrno(int error, const std::string& hostPath = {});
// Sets the last error and answers `result`, for the failure paths of calls.
template <typename T>
T Fail(DWORD error, T result) {
  SetLastError(error);
  return result;
}

// The error code an injected fault's effect stands for: a decimal number,
// or ERROR_GEN_FAILURE for any other effect.
DWORD ErrorOfEffect(std::string_view effect);
// The error code of a fault injected at `point`, when one spoils this call.
std::optional<DWORD> InjectedError(std::string_view point);
// The COM result of a fault injected at `point`: the effect as a number
// (decimal, or hexadecimal after "0x"), `otherwise` for any other effect.
HRESULT ResultOfEffect(std::string_view effect, HRESULT otherwise);
std::optional<HRESULT> InjectedResult(std::string_view point, HRESULT otherwise);

// The copy-out rule of GetCurrentDirectory, GetEnvironmentVariable,
// GetFullPathName and GetTempPath: the length without the NUL when it fits,
// else the size needed including the NUL, with the buffer left alone.
template <typename Char>
DWORD CopyOrSizeNeeded(std::basic_string_view<Char> text, Char* buffer, DWORD size) {
  if (!buffer || text.size() >= size) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

// The copy-out rule of texts that are cut to fit (window texts, device and
// monitor names, paths in fixed fields): what fits of `text` and a NUL in a
// buffer of `size` characters; answers the characters copied. Nothing is
// written without a buffer or room.
template <typename Char, typename Size>
Size CopyCut(std::type_identity_t<std::basic_string_view<Char>> text, Char* buffer, Size size) {
  if (!buffer || size <= 0) return 0;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<Size>(n);
}

}  // namespace winapi
