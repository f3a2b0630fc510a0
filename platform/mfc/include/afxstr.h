// CString of our class-library subset: CStringT over wide (CStringW, and
// CString in the suite's Unicode build) and narrow (CStringA) text, with the
// class library's members and semantics. Conversions between the two widths
// use the thread's ANSI code page. Format follows the C runtime's printf:
// write %ls for a wide argument and %hs or %s for a narrow one in a narrow
// format, %ls and %hs in a wide one, which reads the same in both builds.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <compare>
#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

namespace afx_detail {

// The other width's text converted with the thread's ANSI code page.
std::wstring Widen(const char* text, int length);
std::string Narrow(const wchar_t* text, int length);

// A printf-style format into `out` (appended).
void AppendFormatV(std::wstring& out, const wchar_t* format, va_list args);
void AppendFormatV(std::string& out, const char* format, va_list args);

// The text of string resource `id` of `module`, and whether there is one.
bool LoadStringResource(HINSTANCE module, UINT id, std::wstring& out);

inline std::wstring Convert(const wchar_t* text, int length, wchar_t) { return std::wstring(text, length); }
inline std::string Convert(const char* text, int length, char) { return std::string(text, length); }
inline std::wstring Convert(const char* text, int length, wchar_t) { return Widen(text, length); }
inline std::string Convert(const wchar_t* text, int length, char) { return Narrow(text, length); }

inline wchar_t ToUpper(wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); }
inline wchar_t ToLower(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }
inline char ToUpper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
inline char ToLower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
inline bool IsSpace(wchar_t c) { return std::iswspace(c) != 0; }
inline bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

template <typename Char>
int Length(const Char* text) {
  return text ? static_cast<int>(std::char_traits<Char>::length(text)) : 0;
}

}  // namespace afx_detail

HINSTANCE AfxGetResourceHandle();

template <typename Char>
class CStringT {
 public:
  using XCHAR = Char;
  using PXSTR = Char*;
  using PCXSTR = const Char*;
  using YCHAR = std::conditional_t<std::is_same_v<Char, wchar_t>, char, wchar_t>;
  using PCYSTR = const YCHAR*;

  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT(CStringT&&) noexcept = default;
  // A pointer whose value fits in 16 bits is the id of a string resource of
  // the module, as the class library reads it; null is the empty text.
  CStringT(PCXSTR text) { AssignOrLoad(text); }
  CStringT(PCYSTR text) { AssignOrLoad(text); }
  CStringT(PCXSTR text, int length) : s_(text, static_cast<std::size_t>(std::max(length, 0))) {}
  CStringT(PCYSTR text, int length) : s_(afx_detail::Convert(text, std::max(length, 0), Char{})) {}
  explicit CStringT(Char ch, int repeat = 1) : s_(static_cast<std::size_t>(std::max(repeat, 0)), ch) {}
  ~CStringT() = default;

  CStringT& operator=(const CStringT&) = default;
  CStringT& operator=(CStringT&&) noexcept = default;
  CStringT& operator=(PCXSTR text) {
    AssignOrLoad(text);
    return *this;
  }
  CStringT& operator=(PCYSTR text) {
    AssignOrLoad(text);
    return *this;
  }
  CStringT& operator=(Char ch) {
    s_.assign(1, ch);
    return *this;
  }

  CStringT& operator+=(const CStringT& other) {
    s_ += other.s_;
    return *this;
  }
  CStringT& operator+=(PCXSTR text) {
    Append(text);
    return *this;
  }
  CStringT& operator+=(PCYSTR text) {
    s_ += afx_detail::Convert(text, afx_detail::Length(text), Char{});
    return *this;
  }
  CStringT& operator+=(Char ch) {
    s_ += ch;
    return *this;
  }

  friend CStringT operator+(const CStringT& a, const CStringT& b) {
    CStringT r(a);
    r += b;
    return r;
  }
  friend CStringT operator+(const CStringT& a, PCXSTR b) {
    CStringT r(a);
    r += b;
    return r;
  }
  friend CStringT operator+(PCXSTR a, const CStringT& b) {
    CStringT r(a);
    r += b;
    return r;
  }
  friend CStringT operator+(const CStringT& a, Char b) {
    CStringT r(a);
    r += b;
    return r;
  }
  friend CStringT operator+(Char a, const CStringT& b) {
    CStringT r(a);
    r += b;
    return r;
  }

  friend bool operator==(const CStringT& a, const CStringT& b) { return a.s_ == b.s_; }
  friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
  friend auto operator<=>(const CStringT& a, const CStringT& b) { return a.Compare(b.GetString()) <=> 0; }
  friend auto operator<=>(const CStringT& a, PCXSTR b) { return a.Compare(b) <=> 0; }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  Char GetAt(int index) const { return s_.at(static_cast<std::size_t>(index)); }
  void SetAt(int index, Char ch) { s_.at(static_cast<std::size_t>(index)) = ch; }
  Char operator[](int index) const { return GetAt(index); }
  operator PCXSTR() const { return s_.c_str(); }
  PCXSTR GetString() const { return s_.c_str(); }

  void SetString(PCXSTR text) { s_.assign(text ? text : EmptyText()); }
  void SetString(PCXSTR text, int length) { s_.assign(text, static_cast<std::size_t>(std::max(length, 0))); }
  void Append(PCXSTR text) {
    if (text) s_ += text;
  }
  void Append(PCXSTR text, int length) { s_.append(text, static_cast<std::size_t>(std::max(length, 0))); }
  void Append(const CStringT& other) { s_ += other.s_; }
  void AppendChar(Char ch) { s_ += ch; }

  // A buffer of at least `minLength` characters plus the terminator; the
  // text ends at the first NUL unless ReleaseBuffer is given a length.
  PXSTR GetBuffer() { return s_.data(); }
  PXSTR GetBuffer(int minLength) {
    if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength));
    return s_.data();
  }
  PXSTR GetBufferSetLength(int length) {
    s_.resize(static_cast<std::size_t>(std::max(length, 0)));
    return s_.data();
  }
  void ReleaseBuffer(int newLength = -1) {
    if (newLength < 0) newLength = static_cast<int>(std::char_traits<Char>::length(s_.c_str()));
    s_.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
  }
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  void Preallocate(int length) { s_.reserve(static_cast<std::size_t>(std::max(length, 0))); }
  void Truncate(int length) {
    if (length >= 0 && length < GetLength()) s_.resize(static_cast<std::size_t>(length));
  }

  CStringT Left(int count) const { return CStringT(s_.substr(0, Clamp(count))); }
  CStringT Right(int count) const {
    const std::size_t n = Clamp(count);
    return CStringT(s_.substr(s_.size() - n));
  }
  CStringT Mid(int first) const { return Mid(first, GetLength()); }
  CStringT Mid(int first, int count) const {
    const std::size_t from = Clamp(first);
    return CStringT(s_.substr(from, std::min(Clamp(count), s_.size() - from)));
  }
  CStringT SpanIncluding(PCXSTR set) const { return Left(static_cast<int>(SpanOf(set, true))); }
  CStringT SpanExcluding(PCXSTR set) const { return Left(static_cast<int>(SpanOf(set, false))); }

  int Find(Char ch, int start = 0) const {
    return Found(start < 0 || start > GetLength() ? npos : s_.find(ch, Clamp(start)));
  }
  int Find(PCXSTR text, int start = 0) const {
    if (!text || start < 0 || start > GetLength()) return -1;
    return Found(s_.find(text, static_cast<std::size_t>(start)));
  }
  int ReverseFind(Char ch) const { return Found(s_.rfind(ch)); }
  int FindOneOf(PCXSTR set) const { return set ? Found(s_.find_first_of(set)) : -1; }

  int Replace(Char from, Char to) {
    int n = 0;
    for (auto& c : s_)
      if (c == from) {
        c = to;
        ++n;
      }
    return n;
  }
  int Replace(PCXSTR from, PCXSTR to) {
    const std::size_t fromLength = afx_detail::Length(from);
    if (fromLength == 0) return 0;
    const std::basic_string_view<Char> replacement(to ? to : EmptyText());
    int n = 0;
    for (std::size_t at = s_.find(from); at != npos; at = s_.find(from, at + replacement.size())) {
      s_.replace(at, fromLength, replacement);
      ++n;
    }
    return n;
  }
  int Remove(Char ch) {
    const auto before = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(before - s_.size());
  }
  int Insert(int index, Char ch) {
    s_.insert(Clamp(index), 1, ch);
    return GetLength();
  }
  int Insert(int index, PCXSTR text) {
    if (text) s_.insert(Clamp(index), text);
    return GetLength();
  }
  int Delete(int index, int count = 1) {
    if (index >= 0 && index < GetLength() && count > 0)
      s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
  }

  CStringT& TrimLeft() {
    return TrimLeftIf([](Char c) { return afx_detail::IsSpace(c); });
  }
  CStringT& TrimLeft(Char target) {
    return TrimLeftIf([target](Char c) { return c == target; });
  }
  CStringT& TrimLeft(PCXSTR targets) { return TrimLeftIf(InSet(targets)); }
  CStringT& TrimRight() {
    return TrimRightIf([](Char c) { return afx_detail::IsSpace(c); });
  }
  CStringT& TrimRight(Char target) {
    return TrimRightIf([target](Char c) { return c == target; });
  }
  CStringT& TrimRight(PCXSTR targets) { return TrimRightIf(InSet(targets)); }
  CStringT& Trim() { return TrimRight().TrimLeft(); }
  CStringT& Trim(Char target) { return TrimRight(target).TrimLeft(target); }
  CStringT& Trim(PCXSTR targets) { return TrimRight(targets).TrimLeft(targets); }

  CStringT& MakeUpper() {
    for (auto& c : s_) c = afx_detail::ToUpper(c);
    return *this;
  }
  CStringT& MakeLower() {
    for (auto& c : s_) c = afx_detail::ToLower(c);
    return *this;
  }
  CStringT& MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
  }

  int Compare(PCXSTR text) const { return Sign(s_.compare(text ? text : EmptyText())); }
  int CompareNoCase(PCXSTR text) const {
    const std::basic_string_view<Char> other(text ? text : EmptyText());
    const std::size_t n = std::min(s_.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
      const Char a = afx_detail::ToLower(s_[i]), b = afx_detail::ToLower(other[i]);
      if (a != b) return a < b ? -1 : 1;
    }
    return s_.size() == other.size() ? 0 : (s_.size() < other.size() ? -1 : 1);
  }

  // The next token after `start` delimited by any of `tokens`; `start`
  // becomes -1 and the result empty when none is left.
  CStringT Tokenize(PCXSTR tokens, int& start) const {
    if (start < 0 || start >= GetLength() || !tokens) {
      start = -1;
      return CStringT();
    }
    const std::size_t from = s_.find_first_not_of(tokens, static_cast<std::size_t>(start));
    if (from == npos) {
      start = -1;
      return CStringT();
    }
    std::size_t to = s_.find_first_of(tokens, from);
    if (to == npos) to = s_.size();
    start = static_cast<int>(std::min(to + 1, s_.size()));
    return CStringT(s_.substr(from, to - from));
  }

  void Format(PCXSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
  }
  void AppendFormat(PCXSTR format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
  }
  void FormatV(PCXSTR format, va_list args) {
    std::basic_string<Char> out;
    afx_detail::AppendFormatV(out, format, args);
    s_ = std::move(out);
  }
  void AppendFormatV(PCXSTR format, va_list args) { afx_detail::AppendFormatV(s_, format, args); }

  BOOL LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }
  BOOL LoadString(HINSTANCE module, UINT id) {
    std::wstring text;
    const bool found = afx_detail::LoadStringResource(module, id, text);
    s_ = afx_detail::Convert(text.c_str(), static_cast<int>(text.size()), Char{});
    return found ? TRUE : FALSE;
  }

 private:
  static constexpr std::size_t npos = std::basic_string<Char>::npos;
  explicit CStringT(std::basic_string<Char> s) : s_(std::move(s)) {}
  static PCXSTR EmptyText() {
    static constexpr Char empty[1] = {0};
    return empty;
  }
  static int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
  static int Found(std::size_t at) { return at == npos ? -1 : static_cast<int>(at); }
  std::size_t Clamp(int v) const { return static_cast<std::size_t>(std::clamp(v, 0, GetLength())); }

  template <typename AnyChar>
  void AssignOrLoad(const AnyChar* text) {
    if (!text) {
      s_.clear();
    } else if ((reinterpret_cast<ULONG_PTR>(text) >> 16) == 0) {
      LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)));
    } else {
      s_ = afx_detail::Convert(text, afx_detail::Length(text), Char{});
    }
  }
  std::size_t SpanOf(PCXSTR set, bool inSet) const {
    if (!set) return inSet ? 0 : s_.size();
    const std::size_t at = inSet ? s_.find_first_not_of(set) : s_.find_first_of(set);
    return at == npos ? s_.size() : at;
  }
  static auto InSet(PCXSTR targets) {
    return [set = std::basic_string_view<Char>(targets ? targets : EmptyText())](Char c) {
      return set.find(c) != std::basic_string_view<Char>::npos;
    };
  }
  template <typename Pred>
  CStringT& TrimLeftIf(Pred pred) {
    s_.erase(s_.begin(), std::find_if_not(s_.begin(), s_.end(), pred));
    return *this;
  }
  template <typename Pred>
  CStringT& TrimRightIf(Pred pred) {
    s_.erase(std::find_if_not(s_.rbegin(), s_.rend(), pred).base(), s_.end());
    return *this;
  }

  std::basic_string<Char> s_;
};

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
#ifdef UNICODE
using CString = CStringW;
#else
using CString = CStringA;
#endif
