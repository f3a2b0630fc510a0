/*
 * Converts text between wide strings and code pages through platform helpers, escapes UTF-8 bytes
 * for JSON strings, and builds the display and matching forms of monitor names. JsonEscape
 * converts to UTF-8 and then hands the bytes to JsonEscapeUtf8, so wide and narrow values get the
 * same escaping. None of the functions keep state between calls.
 */
#include "bridge_text.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>

#include "platform/code_page_text.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::wstring Utf8ToWide(const char* text) {
  if (!text) return {};
  std::wstring wide = platform::ToWide(text, CP_UTF8);
  // The ANSI attempt runs only when UTF-8 yields nothing, so a UTF-8 result that holds replacement
  // characters is kept.
  if (wide.empty()) wide = platform::ToWide(text, CP_ACP);
  return wide;
}

std::string WideToNarrow(std::wstring_view text, unsigned codePage) { return platform::ToNarrow(text, codePage); }

std::optional<std::string> AnsiPathOf(std::wstring_view path) {
  std::string ansi = WideToNarrow(path, CP_ACP);
  // An empty path and a failed conversion both end here.
  if (ansi.empty()) return std::nullopt;
  // A character that did not survive shows in the way back.
  if (platform::ToWide(ansi, CP_ACP) != path) return std::nullopt;
  return ansi;
}

std::string IntToString(std::int32_t value) { return std::to_string(value); }

std::string JsonEscape(std::wstring_view text) { return JsonEscapeUtf8(WideToNarrow(text, CP_UTF8)); }

std::string JsonEscapeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  for (const char c : utf8) {
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        // The cast matters where char is signed: a UTF-8 lead byte such as 0xC3 would otherwise be
        // negative and get escaped. Bytes of 0x7F and above pass through, so multibyte sequences
        // stay whole.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::wstring CleanDisplayName(std::wstring_view name) {
  std::wstring clean(name);
  for (auto& c : clean)
    if (c == L'\r' || c == L'\n') c = L' ';
  std::size_t first = 0;
  std::size_t last = clean.size();
  while (first < last && IsBlank(clean[first])) ++first;
  while (last > first && IsBlank(clean[last - 1])) --last;
  clean = clean.substr(first, last - first);
  return clean.empty() ? L"<empty>" : clean;
}

std::wstring NormalizeName(std::wstring_view name) {
  std::wstring normal;
  for (const wchar_t c : name)
    if (std::iswalnum(static_cast<wint_t>(c))) normal += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return normal;
}

bool ContainsText(std::wstring_view text, std::wstring_view part) {
  // An empty part counts as found in any text.
  return part.empty() || text.find(part) != std::wstring_view::npos;
}

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}
