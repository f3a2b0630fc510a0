/*
 * Each function passes its text to the shared code-page converter with UTF-8 or the ANSI code
 * page. The pointer overload of WStringToUtf8 turns a null pointer into empty text.
 */
#include "text_conversion.h"

#include <windows.h>

#include "platform/code_page_text.h"

std::wstring Utf8ToWString(std::string_view utf8) { return platform::ToWide(utf8, CP_UTF8); }

std::string WStringToUtf8(std::wstring_view wide) { return platform::ToNarrow(wide, CP_UTF8); }

std::string WStringToUtf8(const wchar_t* wide) { return platform::ToNarrow(wide ? std::wstring_view(wide) : std::wstring_view(), CP_UTF8); }

std::string WStringToAnsi(std::wstring_view wide) { return platform::ToNarrow(wide, CP_ACP); }

std::wstring AnsiToWString(std::string_view ansi) { return platform::ToWide(ansi, CP_ACP); }
