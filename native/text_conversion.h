// Conversions between wide text and the narrow encodings DisplayKit speaks.
#pragma once

#include <string>
#include <string_view>

std::wstring Utf8ToWString(std::string_view utf8);
// Over the text's full length, NUL characters included.
std::string WStringToUtf8(std::wstring_view wide);
// Up to the first NUL character: the form the interface layers use.
std::string WStringToUtf8(const wchar_t* wide);
// Into the ANSI code page (paths DisplayKit opens through narrow streams).
std::string WStringToAnsi(std::wstring_view wide);
std::wstring AnsiToWString(std::string_view ansi);
