// The character-set conversions of the front end.
#pragma once

#include <string>
#include <string_view>

namespace ispfront {

class CVxTransform {
 public:
  virtual ~CVxTransform() = default;
  // Narrow text of the ANSI code page to wide text.
  std::wstring AnsiToWide(std::string_view text) const;
  // Wide to narrow text by the user's default locale.
  std::string WideToMultiByte(std::wstring_view text) const;
};

// Narrow text by the user's default locale to wide text (how the settings
// files are read).
std::wstring LocaleToWide(std::string_view text);
// Wide text in the calling thread's ANSI code page (how the command line is
// taken).
std::string ThreadAnsiFromWide(std::wstring_view text);

}  // namespace ispfront
