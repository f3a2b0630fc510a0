#include "text_conversion.h"

#include <windows.h>

#include <climits>

namespace {

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return {};
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::wstring ToWide(UINT codePage, std::string_view narrow) {
  if (narrow.empty() || narrow.size() > INT_MAX) return {};
  const int length = static_cast<int>(narrow.size());
  const int size = MultiByteToWideChar(codePage, 0, narrow.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, narrow.data(), length, wide.data(), size);
  return wide;
}

}  // namespace

std::wstring Utf8ToWString(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::string WStringToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::string WStringToUtf8(const wchar_t* wide) { return FromWide(CP_UTF8, wide ? std::wstring_view(wide) : std::wstring_view()); }

std::string WStringToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }

std::wstring AnsiToWString(std::string_view ansi) { return ToWide(CP_ACP, ansi); }
