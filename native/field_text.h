// The text of a fixed-size field of a Windows record (a device's name, id or
// description), which Windows ends with a NUL only when the text leaves room.
#pragma once

#include <cstddef>
#include <cwchar>
#include <string>

template <std::size_t N>
std::wstring FieldText(const wchar_t (&field)[N]) {
  return std::wstring(field, wcsnlen(field, N));
}
