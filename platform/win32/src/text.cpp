/*
 * Converts between 8-bit strings, read as UTF-8, and wide strings, and compares wide names without
 * regard to case. Widen turns each well-formed UTF-8 sequence into one wchar_t and each byte of an
 * ill-formed one into a code in U+DC80..U+DCFF; Narrow turns those codes back into their bytes and
 * encodes everything else as UTF-8. A byte string therefore comes back unchanged from Widen
 * followed by Narrow, since well-formed input never decodes to a surrogate. Wide characters that
 * are neither scalar values nor such escapes become U+FFFD.
 */
#include <locale.h>
#include <wctype.h>

#include "layer.h"

namespace winapi {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEscapeBase = 0xDC00;

bool InRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }
}  // namespace

// Decodes one sequence at i, which must be inside s, and moves i past the bytes it used; on
// failure i stays after the lead and any continuation bytes already accepted.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  // The well-formed ranges of the second byte, which rule out overlong forms,
  // surrogates and code points past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0, C1 and F5 and up fail as leads, as do lone continuation bytes 80..BF; E0 A0 80 decodes to
  // U+0800, while E0 9F BF fails at its second byte.
  if (InRange(lead, 0xC2, 0xDF)) {
    extra = 1, cp = lead & 0x1F;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    extra = 2, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    extra = 3, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  // Only the first continuation byte has a narrowed range; the loop's step restores 80..BF.
  for (int k = 0; k < extra; ++k, low = 0x80, high = 0xBF) {
    if (i >= s.size() || !InRange(static_cast<unsigned char>(s[i]), low, high)) return std::nullopt;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// Takes values up to U+10FFFF; Narrow passes only scalar values or U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsScalarValue(wchar_t c) {
  const auto cp = static_cast<char32_t>(c);
  return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

wchar_t EscapedByte(unsigned char byte) { return static_cast<wchar_t>(kEscapeBase + byte); }

std::optional<char> UnescapedByte(wchar_t c) {
  // Only bytes from 0x80 up are ever escaped: ASCII is always valid.
  const auto cp = static_cast<char32_t>(c);
  // Only U+DC80..U+DCFF count as escapes, matching the bytes Widen can escape.
  if (cp < kEscapeBase + 0x80 || cp > kEscapeBase + 0xFF) return std::nullopt;
  return static_cast<char>(cp - kEscapeBase);
}

std::wstring Widen(std::string_view ansi) {
  std::wstring out;
  out.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size();) {
    if (static_cast<unsigned char>(ansi[i]) < 0x80) {  // ASCII, the bulk of any text, first
      out += static_cast<wchar_t>(ansi[i++]);
      continue;
    }
    const std::size_t start = i;
    if (const auto cp = DecodeUtf8(ansi, i)) {
      out += static_cast<wchar_t>(*cp);
      continue;
    }
    // For C3 28, C3 is accepted as a lead and 28 fails, so only C3 becomes U+DCC3 and 28 is read
    // as ASCII on the next pass.
    for (std::size_t k = start; k < i; ++k) out += EscapedByte(static_cast<unsigned char>(ansi[k]));
  }
  return out;
}

std::string Narrow(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t c : wide) {
    if (c >= 0 && c < 0x80) {  // ASCII, the bulk of any text, first
      out += static_cast<char>(c);
    } else if (const auto byte = UnescapedByte(c))
      out += *byte;
    else
      AppendUtf8(out, IsScalarValue(c) ? static_cast<char32_t>(c) : kReplacement);
  }
  return out;
}

wchar_t UpperCase(wchar_t c) {
  // The "C" locale knows only ASCII case; names are Unicode.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return unicode ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), unicode))
                 : static_cast<wchar_t>(towupper(static_cast<wint_t>(c)));
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  // Lengths are compared first, and equal characters skip the case mapping.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](wchar_t x, wchar_t y) { return x == y || UpperCase(x) == UpperCase(y); });
}

}  // namespace winapi
