/*
 * Implements CStringT for the wide and narrow builds over a std::basic_string member m_str: each
 * operation reduces to standard string calls, with int positions and counts clamped into range
 * rather than rejected, and a null pointer read as empty text. Text of the other width is
 * converted through the thread's ANSI code page by the afx helpers, and a pointer whose value fits
 * in 16 bits is taken as a string resource ID and loaded. Case changes, case-blind comparison and
 * whitespace trimming look only at ASCII. Both instantiations are emitted at the end.
 */
#include "afxstr.h"

#include <algorithm>

#include "afxtext.h"

namespace {

template <typename Char>
Char AsciiLower(Char c) {
  // Only A to Z change; letters outside ASCII are left as they are.
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

template <typename Char>
Char AsciiUpper(Char c) {
  return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

template <typename Char>
bool IsWhiteSpace(Char c) {
  // Space plus the five controls from '\t' to '\r': tab, line feed, vertical tab, form feed and
  // carriage return.
  return c == Char(' ') || (c >= Char('\t') && c <= Char('\r'));
}

// Code units compare as unsigned values, as the C runtime's string compare does.
template <typename Char>
int CompareUnits(Char a, Char b) {
  using Unit = std::make_unsigned_t<Char>;
  // For char this puts byte 0xE9 after 'a', where a signed compare would put it first.
  const Unit ua = static_cast<Unit>(a);
  const Unit ub = static_cast<Unit>(b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

template <typename Char>
std::basic_string_view<Char> View(const Char* psz) {
  // A null pointer becomes an empty view, so every caller treats null as "".
  return psz ? std::basic_string_view<Char>(psz) : std::basic_string_view<Char>();
}

std::size_t Clamp(int value, std::size_t upper) {
  // Clamp(-3, 5) is 0 and Clamp(9, 5) is 5.
  return value <= 0 ? 0 : std::min(static_cast<std::size_t>(value), upper);
}

template <typename To, typename From>
std::basic_string<To> Convert(std::basic_string_view<From> text) {
  // Same width is copied; otherwise the text goes through the thread's ANSI code page.
  if constexpr (std::is_same_v<To, From>) return std::basic_string<To>(text);
  else if constexpr (std::is_same_v<To, wchar_t>) return afx::FromAnsi(text);
  else return afx::ToAnsi(text);
}

// A nonzero value with nothing above the low 16 bits, e.g. (LPCTSTR)101, is an ID, not an address.
bool IsResourceId(const void* psz) { return psz && (reinterpret_cast<ULONG_PTR>(psz) >> 16) == 0; }

}  // namespace

template <typename BaseType>
template <typename AnyChar>
void CStringT<BaseType>::AssignOrLoad(const AnyChar* psz) {
  // An ID loads from AfxGetResourceHandle; a failed load leaves the string empty.
  if (IsResourceId(psz)) LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psz)));
  else m_str = Convert<XCHAR>(View(psz));
}

template <typename BaseType>
CStringT<BaseType>::CStringT(PCXSTR psz) {
  AssignOrLoad(psz);
}

template <typename BaseType>
CStringT<BaseType>::CStringT(PCYSTR psz) {
  AssignOrLoad(psz);
}

template <typename BaseType>
CStringT<BaseType>::CStringT(PCXSTR pch, int nLength) {
  // A null pointer or a count of zero or less gives an empty string.
  if (pch && nLength > 0) m_str.assign(pch, static_cast<std::size_t>(nLength));
}

template <typename BaseType>
CStringT<BaseType>::CStringT(PCYSTR pch, int nLength) {
  if (pch && nLength > 0) m_str = Convert<XCHAR>(std::basic_string_view<YCHAR>(pch, static_cast<std::size_t>(nLength)));
}

template <typename BaseType>
CStringT<BaseType>::CStringT(XCHAR ch, int nRepeat) : m_str(Clamp(nRepeat, 0x7FFFFFFF), ch) {}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator=(PCXSTR psz) {
  // The text may be a part of this very string.
  if (IsResourceId(psz)) AssignOrLoad(psz);
  else SetString(psz);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator=(PCYSTR psz) {
  AssignOrLoad(psz);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator=(XCHAR ch) {
  m_str.assign(1, ch);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator+=(const CStringT& str) {
  m_str += str.m_str;
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator+=(PCXSTR psz) {
  Append(psz);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator+=(PCYSTR psz) {
  m_str += Convert<XCHAR>(View(psz));
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::operator+=(XCHAR ch) {
  m_str += ch;
  return *this;
}

template <typename BaseType>
void CStringT<BaseType>::SetString(PCXSTR psz) {
  // The text may be a part of this very string.
  m_str = std::basic_string<XCHAR>(View(psz));
}

template <typename BaseType>
void CStringT<BaseType>::SetString(PCXSTR pch, int nLength) {
  m_str = pch && nLength > 0 ? std::basic_string<XCHAR>(pch, static_cast<std::size_t>(nLength))
                             : std::basic_string<XCHAR>();
}

template <typename BaseType>
void CStringT<BaseType>::Append(PCXSTR psz) {
  m_str += std::basic_string<XCHAR>(View(psz));
}

template <typename BaseType>
void CStringT<BaseType>::Append(PCXSTR pch, int nLength) {
  if (pch && nLength > 0) m_str += std::basic_string<XCHAR>(pch, static_cast<std::size_t>(nLength));
}

template <typename BaseType>
typename CStringT<BaseType>::PXSTR CStringT<BaseType>::GetBuffer() {
  return m_str.data();
}

template <typename BaseType>
typename CStringT<BaseType>::PXSTR CStringT<BaseType>::GetBuffer(int nMinBufferLength) {
  // Only grows, never shrinks; added units are zero. The caller writes into the buffer and then
  // calls ReleaseBuffer.
  if (nMinBufferLength > GetLength()) m_str.resize(static_cast<std::size_t>(nMinBufferLength));
  return m_str.data();
}

template <typename BaseType>
typename CStringT<BaseType>::PXSTR CStringT<BaseType>::GetBufferSetLength(int nLength) {
  m_str.resize(Clamp(nLength, 0x7FFFFFFF));
  return m_str.data();
}

template <typename BaseType>
void CStringT<BaseType>::ReleaseBuffer(int nNewLength) {
  // -1 measures up to the first null, e.g. GetBuffer(260) filled with "abc" then ReleaseBuffer()
  // leaves length 3.
  if (nNewLength < 0) nNewLength = static_cast<int>(std::char_traits<XCHAR>::length(m_str.c_str()));
  Truncate(nNewLength);
}

template <typename BaseType>
void CStringT<BaseType>::ReleaseBufferSetLength(int nNewLength) {
  Truncate(nNewLength);
}

template <typename BaseType>
void CStringT<BaseType>::Truncate(int nNewLength) {
  // Only shortens: a length past the end changes nothing, a negative one empties the string.
  m_str.resize(Clamp(nNewLength, m_str.size()));
}

template <typename BaseType>
void CStringT<BaseType>::Preallocate(int nLength) {
  m_str.reserve(Clamp(nLength, 0x7FFFFFFF));
}

template <typename BaseType>
int CStringT<BaseType>::Compare(PCXSTR psz) const {
  const auto other = View(psz);
  const std::size_t n = std::min(m_str.size(), other.size());
  // The first differing unit decides; if none differs the shorter string sorts first, so "ab" is
  // below "abc".
  for (std::size_t i = 0; i < n; ++i)
    if (int c = CompareUnits(m_str[i], other[i])) return c;
  return m_str.size() < other.size() ? -1 : (m_str.size() > other.size() ? 1 : 0);
}

template <typename BaseType>
int CStringT<BaseType>::CompareNoCase(PCXSTR psz) const {
  const auto other = View(psz);
  const std::size_t n = std::min(m_str.size(), other.size());
  for (std::size_t i = 0; i < n; ++i)
    if (int c = CompareUnits(AsciiLower(m_str[i]), AsciiLower(other[i]))) return c;
  return m_str.size() < other.size() ? -1 : (m_str.size() > other.size() ? 1 : 0);
}

template <typename BaseType>
int CStringT<BaseType>::Find(XCHAR ch, int iStart) const {
  // A start equal to the length gives -1 here, while the substring Find below accepts it, where an
  // empty substring is found at the end.
  if (iStart < 0 || iStart >= GetLength()) return -1;
  const auto at = m_str.find(ch, static_cast<std::size_t>(iStart));
  return at == std::basic_string<XCHAR>::npos ? -1 : static_cast<int>(at);
}

template <typename BaseType>
int CStringT<BaseType>::Find(PCXSTR pszSub, int iStart) const {
  if (iStart < 0 || iStart > GetLength()) return -1;
  const auto at = m_str.find(View(pszSub), static_cast<std::size_t>(iStart));
  return at == std::basic_string<XCHAR>::npos ? -1 : static_cast<int>(at);
}

template <typename BaseType>
int CStringT<BaseType>::ReverseFind(XCHAR ch) const {
  const auto at = m_str.rfind(ch);
  return at == std::basic_string<XCHAR>::npos ? -1 : static_cast<int>(at);
}

template <typename BaseType>
int CStringT<BaseType>::FindOneOf(PCXSTR pszCharSet) const {
  const auto set = View(pszCharSet);
  // An empty or null set finds nothing.
  if (set.empty()) return -1;
  const auto at = m_str.find_first_of(set);
  return at == std::basic_string<XCHAR>::npos ? -1 : static_cast<int>(at);
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::Left(int nCount) const {
  CStringT out;
  out.m_str = m_str.substr(0, Clamp(nCount, m_str.size()));
  return out;
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::Right(int nCount) const {
  // n never exceeds the size, so the start offset never goes below 0.
  const std::size_t n = Clamp(nCount, m_str.size());
  CStringT out;
  out.m_str = m_str.substr(m_str.size() - n);
  return out;
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::Mid(int iFirst) const {
  // The count is clamped to what is left after iFirst, so this takes the rest.
  return Mid(iFirst, GetLength());
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::Mid(int iFirst, int nCount) const {
  // A start past the end gives an empty result.
  const std::size_t first = Clamp(iFirst, m_str.size());
  CStringT out;
  out.m_str = m_str.substr(first, Clamp(nCount, m_str.size() - first));
  return out;
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::SpanIncluding(PCXSTR pszCharSet) const {
  // The leading run made only of set members; an empty or null set gives an empty result.
  const auto end = m_str.find_first_not_of(View(pszCharSet));
  return Left(end == std::basic_string<XCHAR>::npos ? GetLength() : static_cast<int>(end));
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::SpanExcluding(PCXSTR pszCharSet) const {
  const auto set = View(pszCharSet);
  // An empty or null set takes the whole string.
  const auto end = set.empty() ? std::basic_string<XCHAR>::npos : m_str.find_first_of(set);
  return Left(end == std::basic_string<XCHAR>::npos ? GetLength() : static_cast<int>(end));
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::Tokenize(PCXSTR pszTokens, int& iStart) const {
  const auto tokens = View(pszTokens);
  if (iStart >= 0 && iStart < GetLength()) {
    if (tokens.empty()) return Mid(iStart);  // no delimiters: the rest, and iStart stays
    // Leading delimiters are skipped, and iStart moves one past the delimiter that ends the token:
    // "a,,b" with "," gives "a" (iStart 2), then "b" (iStart 5), then empty with iStart -1.
    const auto from = m_str.find_first_not_of(tokens, static_cast<std::size_t>(iStart));
    if (from != std::basic_string<XCHAR>::npos) {
      auto until = m_str.find_first_of(tokens, from);
      if (until == std::basic_string<XCHAR>::npos) until = m_str.size();
      iStart = static_cast<int>(until) + 1;
      CStringT out;
      out.m_str = m_str.substr(from, until - from);
      return out;
    }
  }
  iStart = -1;
  return CStringT();
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::MakeUpper() {
  for (auto& c : m_str) c = AsciiUpper(c);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::MakeLower() {
  for (auto& c : m_str) c = AsciiLower(c);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::MakeReverse() {
  std::reverse(m_str.begin(), m_str.end());
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::Trim() {
  // Right first, then left; the result is the same either way.
  return TrimRight().TrimLeft();
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::Trim(XCHAR chTarget) {
  return TrimRight(chTarget).TrimLeft(chTarget);
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::Trim(PCXSTR pszTargets) {
  return TrimRight(pszTargets).TrimLeft(pszTargets);
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::TrimLeft() {
  const auto first = std::find_if_not(m_str.begin(), m_str.end(), IsWhiteSpace<XCHAR>);
  m_str.erase(m_str.begin(), first);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::TrimLeft(XCHAR chTarget) {
  const auto first = std::find_if(m_str.begin(), m_str.end(), [chTarget](XCHAR c) { return c != chTarget; });
  m_str.erase(m_str.begin(), first);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::TrimLeft(PCXSTR pszTargets) {
  const auto targets = View(pszTargets);
  if (targets.empty()) return *this;
  const auto first = m_str.find_first_not_of(targets);
  // A string made only of targets is emptied.
  m_str.erase(0, first == std::basic_string<XCHAR>::npos ? m_str.size() : first);
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::TrimRight() {
  const auto last = std::find_if_not(m_str.rbegin(), m_str.rend(), IsWhiteSpace<XCHAR>);
  // The base of the reverse iterator points just after the last kept unit, so only the trailing
  // run is erased.
  m_str.erase(last.base(), m_str.end());
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::TrimRight(XCHAR chTarget) {
  const auto last = std::find_if(m_str.rbegin(), m_str.rend(), [chTarget](XCHAR c) { return c != chTarget; });
  m_str.erase(last.base(), m_str.end());
  return *this;
}

template <typename BaseType>
CStringT<BaseType>& CStringT<BaseType>::TrimRight(PCXSTR pszTargets) {
  const auto targets = View(pszTargets);
  if (targets.empty()) return *this;
  const auto last = m_str.find_last_not_of(targets);
  // npos means every unit is a target, so all are erased.
  m_str.erase(last == std::basic_string<XCHAR>::npos ? 0 : last + 1);
  return *this;
}

template <typename BaseType>
int CStringT<BaseType>::Replace(XCHAR chOld, XCHAR chNew) {
  int count = 0;
  for (auto& c : m_str) {
    if (c == chOld) {
      c = chNew;
      ++count;
    }
  }
  return count;
}

template <typename BaseType>
int CStringT<BaseType>::Replace(PCXSTR pszOld, PCXSTR pszNew) {
  // Copies are taken before m_str changes, so arguments that point into this string still work.
  const std::basic_string<XCHAR> from(View(pszOld));
  const std::basic_string<XCHAR> to(View(pszNew));
  // An empty or null old text replaces nothing and returns 0.
  if (from.empty()) return 0;
  int count = 0;
  std::basic_string<XCHAR> out;
  std::size_t at = 0;
  // Matches are taken left to right without overlap: "aaa" with "aa" to "b" gives "ba" and a count
  // of 1.
  for (std::size_t hit; (hit = m_str.find(from, at)) != std::basic_string<XCHAR>::npos; at = hit + from.size()) {
    out.append(m_str, at, hit - at);
    out += to;
    ++count;
  }
  out.append(m_str, at, std::basic_string<XCHAR>::npos);
  m_str = std::move(out);
  return count;
}

template <typename BaseType>
int CStringT<BaseType>::Remove(XCHAR chRemove) {
  // std::remove moves the kept units forward; the tail left behind holds exactly the removed
  // count.
  const auto kept = std::remove(m_str.begin(), m_str.end(), chRemove);
  const int count = static_cast<int>(m_str.end() - kept);
  m_str.erase(kept, m_str.end());
  return count;
}

template <typename BaseType>
int CStringT<BaseType>::Insert(int iIndex, XCHAR ch) {
  // An index past the end appends and a negative one inserts at the front; the new length is
  // returned.
  m_str.insert(Clamp(iIndex, m_str.size()), 1, ch);
  return GetLength();
}

template <typename BaseType>
int CStringT<BaseType>::Insert(int iIndex, PCXSTR psz) {
  m_str.insert(Clamp(iIndex, m_str.size()), std::basic_string<XCHAR>(View(psz)));
  return GetLength();
}

template <typename BaseType>
int CStringT<BaseType>::Delete(int iIndex, int nCount) {
  const std::size_t at = Clamp(iIndex, m_str.size());
  // The count is clamped to what lies after the index, so an oversized count deletes to the end.
  m_str.erase(at, Clamp(nCount, m_str.size() - at));
  return GetLength();
}

template <typename BaseType>
BOOL CStringT<BaseType>::LoadString(UINT nID) {
  return LoadString(AfxGetResourceHandle(), nID);
}

template <typename BaseType>
BOOL CStringT<BaseType>::LoadString(HINSTANCE hInstance, UINT nID) {
  // A buffer size of 0 answers a pointer to the resource's own text.
  const wchar_t* text = nullptr;
  // n is the text's length in wide characters and bounds the view; a failed load clears the string
  // and returns FALSE.
  const int n = ::LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) {
    m_str.clear();
    return FALSE;
  }
  m_str = Convert<XCHAR>(std::wstring_view(text, static_cast<std::size_t>(n)));
  return TRUE;
}

template <typename BaseType>
void CStringT<BaseType>::Format(PCXSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

template <typename BaseType>
void CStringT<BaseType>::FormatV(PCXSTR pszFormat, va_list args) {
  std::basic_string<XCHAR> out;
  // Formatting into a temporary lets the arguments point at this string's own text; m_str is
  // replaced only afterwards.
  afx::AppendFormatted(out, pszFormat, args);
  m_str = std::move(out);
}

template <typename BaseType>
void CStringT<BaseType>::AppendFormat(PCXSTR pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  AppendFormatV(pszFormat, args);
  va_end(args);
}

template <typename BaseType>
void CStringT<BaseType>::AppendFormatV(PCXSTR pszFormat, va_list args) {
  std::basic_string<XCHAR> out;
  afx::AppendFormatted(out, pszFormat, args);
  // The text is appended only after formatting ends, so an argument pointing at this string sees
  // its old contents.
  m_str += out;
}

template <typename BaseType>
CStringT<BaseType> CStringT<BaseType>::Concat(const std::basic_string<XCHAR>& a, const std::basic_string<XCHAR>& b) {
  CStringT out;
  out.m_str.reserve(a.size() + b.size());
  out.m_str = a;
  out.m_str += b;
  return out;
}

// Both instantiations are emitted here, so the member templates need not be visible in the header.
template class CStringT<wchar_t>;
template class CStringT<char>;
