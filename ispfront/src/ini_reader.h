// The small reader of the front end's settings files (IspSetting.ini,
// IspUserDefined.txt).
#pragma once

#include <string>

namespace ispfront {

// Removes leading and trailing blanks (the space character only).
void TrimSpaces(std::wstring& text);

// The value of `key` in the first "[section]" line's section or any later
// one (the search does not stop at the next section header); names and
// values are trimmed, matches are exact. `value` is left alone when the key
// is not found or the file cannot be read.
bool ReadIniValue(const std::wstring& section, const std::wstring& key, std::wstring& value, const std::wstring& path);

}  // namespace ispfront
