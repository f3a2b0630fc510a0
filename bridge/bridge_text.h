// Text operations of LumoBridge: code-page conversions, JSON escaping and the
// name forms that target matching and the device list use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Writer's text as wide text: UTF-8 without a strict check (an invalid
// sequence becomes U+FFFD); only when that yields no characters, the ANSI
// code page. Null or empty gives empty.
std::wstring Utf8ToWide(const char* text);

// Empty for an empty input or a failed conversion.
std::string WideToNarrow(std::wstring_view text, unsigned codePage);

// The path in the ANSI code page, only when that code page carries it
// unchanged: a character the code page lacks would otherwise be replaced or
// mapped to a look-alike, and Writer would open another file than the one
// that was checked.
std::optional<std::string> AnsiPathOf(std::wstring_view path);

std::string IntToString(std::int32_t value);

// The text as UTF-8 bytes, escaped for a JSON string.
std::string JsonEscape(std::wstring_view text);
// UTF-8 bytes escaped the same way.
std::string JsonEscapeUtf8(std::string_view utf8);

// Line breaks become spaces, spaces and tabs go at both ends; "<empty>" when
// nothing is left.
std::wstring CleanDisplayName(std::wstring_view name);

// Only the letters and digits, upper-cased.
std::wstring NormalizeName(std::wstring_view name);

bool ContainsText(std::wstring_view text, std::wstring_view part);

// Compares without regard to letter case.
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);
