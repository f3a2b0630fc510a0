/*
 * Converts text between UTF-8 or the ANSI code page and wide strings through MultiByteToWideChar
 * and WideCharToMultiByte, each in two passes: the first, given no buffer, only counts the output,
 * and the second writes into a string made exactly that long.
 */
#include "text.h"

#include <windows.h>

namespace fuzz {

namespace {

std::wstring Wide(UINT codePage, std::string_view text) {
  // A zero length is answered here with an empty string, before any conversion call is made.
  if (text.empty()) return {};
  const int count = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
  return wide;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) { return Wide(CP_UTF8, utf8); }

std::wstring WideFromAnsi(std::string_view ansi) { return Wide(CP_ACP, ansi); }

std::string AnsiFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int count =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), count, nullptr, nullptr);
  return narrow;
}

}  // namespace fuzz
