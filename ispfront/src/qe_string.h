// The front end's path and text string: wide text with a narrow shadow made
// by the user's default locale when asked for.
#pragma once

#include <afxstr.h>

#include <string>
#include <string_view>

namespace ispfront {

class CVxQeString {
 public:
  CVxQeString() = default;
  CVxQeString(const wchar_t* text) : text_(text) {}
  CVxQeString(const std::wstring& text) : text_(text.c_str(), static_cast<int>(text.size())) {}
  CVxQeString(const CVxQeString&) = default;
  CVxQeString& operator=(const CVxQeString&) = default;
  CVxQeString& operator=(const wchar_t* text);
  CVxQeString& operator=(const std::wstring& text);
  virtual ~CVxQeString() = default;

  void Format(const wchar_t* format, ...);

  const CStringW& Text() const { return text_; }
  std::wstring Wide() const { return std::wstring(text_.GetString(), static_cast<std::size_t>(text_.GetLength())); }
  bool IsEmpty() const { return text_.IsEmpty(); }
  const std::string& GetNarrow() const;

 private:
  CStringW text_;
  mutable std::string narrow_;
};

}  // namespace ispfront
