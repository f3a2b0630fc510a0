// What the string class and the file class share: conversions through the
// thread's ANSI code page
// and the C runtime's printf, read as the Windows C runtime reads it.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>
#include <string_view>

namespace afx {

std::wstring FromAnsi(std::string_view text);
std::string ToAnsi(std::wstring_view text);

// Appends the formatted text to `out`. In a wide format %s and %c take wide
// arguments and %S and %C narrow ones; in a narrow format the other way round;
// h and l/w name the width outright. Integer sizes: hh, h, none and l are at
// most 32 bits, ll, I64 and j 64 bits, I, z and t the size of a pointer. %p
// writes the pointer's digits in upper case, padded to its full width, and %n
// writes nothing.
void AppendFormatted(std::wstring& out, const wchar_t* format, va_list args);
void AppendFormatted(std::string& out, const char* format, va_list args);

}  // namespace afx
