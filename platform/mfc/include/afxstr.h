// The class library's string: CStringW (CString in this Unicode suite) and
// CStringA, with the class library's semantics (lengths in code units, null
// pointers read as empty texts, out-of-range arguments clamped) and a Format
// that reads its format as the Windows C runtime does, in both builds: in a
// wide format %s and %c take wide arguments and %S and %C narrow ones (the
// other way round in a narrow format), %hs/%ls name the width outright, and an
// 'l' on an integer is 32 bits. Narrow and wide texts convert through the
// thread's ANSI code page. Case-insensitive comparison and case changes touch the ASCII
// letters only, as the C runtime does in its default locale. A text pointer
// whose value fits in 16 bits is the id of a string resource, as the class
// library reads it.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>
#include <type_traits>

HINSTANCE AfxGetResourceHandle();

template <typename BaseType>
class CStringT {
 public:
  using XCHAR = BaseType;
  using YCHAR = std::conditional_t<std::is_same_v<BaseType, wchar_t>, char, wchar_t>;
  using PXSTR = XCHAR*;
  using PCXSTR = const XCHAR*;
  using PYSTR = YCHAR*;
  using PCYSTR = const YCHAR*;

  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT(CStringT&&) noexcept = default;
  CStringT(PCXSTR psz);
  CStringT(PCYSTR psz);
  CStringT(PCXSTR pch, int nLength);
  CStringT(PCYSTR pch, int nLength);
  explicit CStringT(XCHAR ch, int nRepeat = 1);

  CStringT& operator=(const CStringT&) = default;
  CStringT& operator=(CStringT&&) noexcept = default;
  CStringT& operator=(PCXSTR psz);
  CStringT& operator=(PCYSTR psz);
  CStringT& operator=(XCHAR ch);

  CStringT& operator+=(const CStringT& str);
  CStringT& operator+=(PCXSTR psz);
  CStringT& operator+=(PCYSTR psz);
  CStringT& operator+=(XCHAR ch);

  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  XCHAR GetAt(int iChar) const { return m_str.at(static_cast<std::size_t>(iChar)); }
  void SetAt(int iChar, XCHAR ch) { m_str.at(static_cast<std::size_t>(iChar)) = ch; }
  XCHAR operator[](int iChar) const { return GetAt(iChar); }
  PCXSTR GetString() const { return m_str.c_str(); }
  operator PCXSTR() const { return m_str.c_str(); }

  void SetString(PCXSTR psz);
  void SetString(PCXSTR pch, int nLength);
  void Append(const CStringT& str) { m_str += str.m_str; }
  void Append(PCXSTR psz);
  void Append(PCXSTR pch, int nLength);
  void AppendChar(XCHAR ch) { m_str += ch; }

  // A buffer of at least nMinBufferLength characters plus the terminator, for
  // an API to fill; ReleaseBuffer then takes the length (-1: up to the first
  // terminator).
  PXSTR GetBuffer();
  PXSTR GetBuffer(int nMinBufferLength);
  PXSTR GetBufferSetLength(int nLength);
  void ReleaseBuffer(int nNewLength = -1);
  void ReleaseBufferSetLength(int nNewLength);
  void Truncate(int nNewLength);
  void Preallocate(int nLength);
  void FreeExtra() { m_str.shrink_to_fit(); }

  int Compare(PCXSTR psz) const;
  int CompareNoCase(PCXSTR psz) const;

  int Find(XCHAR ch, int iStart = 0) const;
  int Find(PCXSTR pszSub, int iStart = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(PCXSTR pszCharSet) const;

  CStringT Left(int nCount) const;
  CStringT Right(int nCount) const;
  CStringT Mid(int iFirst) const;
  CStringT Mid(int iFirst, int nCount) const;
  CStringT SpanIncluding(PCXSTR pszCharSet) const;
  CStringT SpanExcluding(PCXSTR pszCharSet) const;
  // The next token at or after iStart, skipping leading delimiters; iStart
  // moves past it, and becomes -1 (with an empty result) when none is left.
  CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

  CStringT& MakeUpper();
  CStringT& MakeLower();
  CStringT& MakeReverse();

  // White space is blank, tab, line feed, vertical tab, form feed and
  // carriage return.
  CStringT& Trim();
  CStringT& Trim(XCHAR chTarget);
  CStringT& Trim(PCXSTR pszTargets);
  CStringT& TrimLeft();
  CStringT& TrimLeft(XCHAR chTarget);
  CStringT& TrimLeft(PCXSTR pszTargets);
  CStringT& TrimRight();
  CStringT& TrimRight(XCHAR chTarget);
  CStringT& TrimRight(PCXSTR pszTargets);

  int Replace(XCHAR chOld, XCHAR chNew);
  int Replace(PCXSTR pszOld, PCXSTR pszNew);
  int Remove(XCHAR chRemove);
  int Insert(int iIndex, XCHAR ch);
  int Insert(int iIndex, PCXSTR psz);
  int Delete(int iIndex, int nCount = 1);

  // The string resource `nID` of the module whose resources are in force
  // (or of `hInstance`); FALSE, with an empty text, when there is none.
  BOOL LoadString(UINT nID);
  BOOL LoadString(HINSTANCE hInstance, UINT nID);

  void Format(PCXSTR pszFormat, ...);
  void FormatV(PCXSTR pszFormat, va_list args);
  void AppendFormat(PCXSTR pszFormat, ...);
  void AppendFormatV(PCXSTR pszFormat, va_list args);

  friend CStringT operator+(const CStringT& a, const CStringT& b) { return Concat(a.m_str, b.m_str); }
  friend CStringT operator+(const CStringT& a, PCXSTR b) { return Concat(a.m_str, CStringT(b).m_str); }
  friend CStringT operator+(PCXSTR a, const CStringT& b) { return Concat(CStringT(a).m_str, b.m_str); }
  friend CStringT operator+(const CStringT& a, XCHAR b) { return Concat(a.m_str, std::basic_string<XCHAR>(1, b)); }
  friend CStringT operator+(XCHAR a, const CStringT& b) { return Concat(std::basic_string<XCHAR>(1, a), b.m_str); }

  friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
  friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
  friend bool operator!=(const CStringT& a, PCXSTR b) { return a.Compare(b) != 0; }
  friend bool operator!=(PCXSTR a, const CStringT& b) { return b.Compare(a) != 0; }
  friend bool operator<(const CStringT& a, const CStringT& b) { return a.Compare(b) < 0; }
  friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
  friend bool operator<(PCXSTR a, const CStringT& b) { return 0 < b.Compare(a); }
  friend bool operator>(const CStringT& a, const CStringT& b) { return a.Compare(b) > 0; }
  friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
  friend bool operator>(PCXSTR a, const CStringT& b) { return 0 > b.Compare(a); }
  friend bool operator<=(const CStringT& a, const CStringT& b) { return a.Compare(b) <= 0; }
  friend bool operator<=(const CStringT& a, PCXSTR b) { return a.Compare(b) <= 0; }
  friend bool operator<=(PCXSTR a, const CStringT& b) { return 0 <= b.Compare(a); }
  friend bool operator>=(const CStringT& a, const CStringT& b) { return a.Compare(b) >= 0; }
  friend bool operator>=(const CStringT& a, PCXSTR b) { return a.Compare(b) >= 0; }
  friend bool operator>=(PCXSTR a, const CStringT& b) { return 0 >= b.Compare(a); }

 private:
  static CStringT Concat(const std::basic_string<XCHAR>& a, const std::basic_string<XCHAR>& b);
  template <typename AnyChar>
  void AssignOrLoad(const AnyChar* psz);
  std::basic_string<XCHAR> m_str;
};

extern template class CStringT<wchar_t>;
extern template class CStringT<char>;

using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
#ifdef UNICODE
using CString = CStringW;
#else
using CString = CStringA;
#endif
