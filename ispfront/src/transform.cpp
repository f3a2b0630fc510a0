#include "transform.h"

#include <windows.h>

#include <clocale>
#include <cstdlib>

namespace ispfront {

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, out.data(), n);
  return out;
}

std::string ToNarrow(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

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

std::wstring CVxTransform::AnsiToWide(std::string_view text) const { return ToWide(CP_ACP, text); }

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
  return ToNarrow(CP_ACP, text);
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
  return ToWide(CP_ACP, text);
}

std::string ThreadAnsiFromWide(std::wstring_view text) { return ToNarrow(CP_THREAD_ACP, text); }

}  // namespace ispfront
