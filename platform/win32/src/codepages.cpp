// MultiByteToWideChar / WideCharToMultiByte. The code pages here are UTF-8
// (CP_UTF8) and the ANSI and OEM pages, which are UTF-8 too for valid text;
// the ANSI pages read the bytes of an ill-formed sequence losslessly (see
// Widen), and accept the flags and default-character arguments Windows allows
// for them, though UTF-8 never needs a default character.
#include <cstring>
#include <cwchar>

#include "layer.h"

namespace {

using winapi::Fail;

constexpr char32_t kReplacement = 0xFFFD;

enum class Page { Utf8, Ansi, Unknown };

Page PageOf(UINT codePage) {
  switch (codePage) {
    case CP_UTF8: return Page::Utf8;
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP: return Page::Ansi;
    default: return Page::Unknown;
  }
}

// Whole result or nothing: Windows answers 0 with ERROR_INSUFFICIENT_BUFFER
// when the output does not fit.
template <typename Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int outCount) {
  if (outCount == 0) return static_cast<int>(text.size());
  if (text.size() > static_cast<std::size_t>(outCount)) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  std::memcpy(out, text.data(), text.size() * sizeof(Char));
  return static_cast<int>(text.size());
}

}  // namespace

extern "C" int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte, int multiByteCount,
                                          LPWSTR wide, int wideCount) {
  if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 || (wideCount && !wide))
    return Fail(ERROR_INVALID_PARAMETER, 0);
  const Page page = PageOf(codePage);
  if (page == Page::Unknown) return Fail(ERROR_INVALID_PARAMETER, 0);
  const DWORD allowed = page == Page::Utf8 ? MB_ERR_INVALID_CHARS
                                           : MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS, 0);

  // -1: the text runs to its NUL, which is converted too.
  const std::string_view in(multiByte, multiByteCount == -1 ? std::strlen(multiByte) + 1
                                                            : static_cast<std::size_t>(multiByteCount));
  // The ANSI pages map every byte, as Windows' single-byte pages do.
  if (page == Page::Ansi) return Deliver(winapi::Widen(in), wide, wideCount);
  std::wstring out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto cp = winapi::DecodeUtf8(in, i);
    if (!cp && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    out += static_cast<wchar_t>(cp.value_or(kReplacement));
  }
  return Deliver(out, wide, wideCount);
}

extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideCount, LPSTR multiByte,
                                          int multiByteCount, LPCCH defaultChar, LPBOOL usedDefaultChar) {
  if (!wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 || (multiByteCount && !multiByte))
    return Fail(ERROR_INVALID_PARAMETER, 0);
  const Page page = PageOf(codePage);
  if (page == Page::Unknown) return Fail(ERROR_INVALID_PARAMETER, 0);
  const DWORD allowed = page == Page::Utf8 ? WC_ERR_INVALID_CHARS
                                           : WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                                 WC_NO_BEST_FIT_CHARS | WC_ERR_INVALID_CHARS;
  if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS, 0);
  // UTF-8 has no default character: Windows refuses both arguments for it.
  if (page == Page::Utf8 && (defaultChar || usedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER, 0);

  const std::wstring_view in(wide, wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<std::size_t>(wideCount));
  std::string out;
  out.reserve(in.size());
  bool replaced = false;
  for (wchar_t c : in) {
    if (const auto byte = page == Page::Ansi ? winapi::UnescapedByte(c) : std::nullopt) {
      out += *byte;
      continue;
    }
    if (winapi::IsScalarValue(c)) {
      winapi::AppendUtf8(out, static_cast<char32_t>(c));
      continue;
    }
    if (flags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    winapi::AppendUtf8(out, kReplacement);
    replaced = true;
  }
  if (usedDefaultChar) *usedDefaultChar = replaced;
  return Deliver(out, multiByte, multiByteCount);
}

extern "C" UINT WINAPI GetACP() { return CP_UTF8; }
extern "C" UINT WINAPI GetOEMCP() { return CP_UTF8; }
