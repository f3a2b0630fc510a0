#include "transform.h"

#include <windows.h>

#include <clocale>
#include <cstdlib>

#include "platform/code_page_text.h"

namespace ispfront {

namespace {

// The C library's character-type locale switched to the user's default for
// one conversion (process-wide while it lasts).
class UserLocale {
 public:
  UserLocale() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    previous_ = current ? current : "C";
    std::setlocale(LC_CTYPE, "");
  }
  ~UserLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

 private:
  std::string previous_;
};

}  // namespace

std::wstring CVxTransform::AnsiToWide(std::string_view text) const { return platform::ToWide(text, CP_ACP); }

std::string CVxTransform::WideToMultiByte(std::wstring_view text) const {
  const std::wstring terminated(text);
  {
    UserLocale locale;
    const std::size_t n = std::wcstombs(nullptr, terminated.c_str(), 0);
    if (n != static_cast<std::size_t>(-1)) {
      std::string out(n, '\0');
      std::wcstombs(out.data(), terminated.c_str(), n + 1);
      return out;
    }
  }
  // A character the locale cannot write: the ANSI code page's form, where
  // such a character becomes one that no file name holds.
  return platform::ToNarrow(text, CP_ACP);
}

std::wstring LocaleToWide(std::string_view text) {
  const std::string terminated(text);
  {
    UserLocale locale;
    const std::size_t n = std::mbstowcs(nullptr, terminated.c_str(), 0);
    if (n != static_cast<std::size_t>(-1)) {
      std::wstring out(n, L'\0');
      std::mbstowcs(out.data(), terminated.c_str(), n + 1);
      return out;
    }
  }
  return platform::ToWide(text, CP_ACP);
}

std::string ThreadAnsiFromWide(std::wstring_view text) { return platform::ToNarrow(text, CP_THREAD_ACP); }

}  // namespace ispfront
