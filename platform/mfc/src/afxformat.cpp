// printf as the Windows C runtime reads a format, for CString::Format in both
// builds. Integers are written here; floating-point values go through the C
// runtime's snprintf.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "afxtext.h"
#include "platform/code_page_text.h"

namespace afx {

namespace {

// The size a length modifier names, read from the text between the flags and the conversion
// letter.
enum class Length { None, Char, Short, Long, LongLong, Pointer, LongDouble, Wide };

// One parsed conversion: the flag characters, the width, and a precision where -1 means none was
// given.
struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  int precision = -1;  // none
  Length length = Length::None;
};

// Writes a format into `out_`, one character or conversion at a time, taking arguments from its
// own copy of the caller's va_list in format order.
template <typename Char>
class Formatter {
 public:
  // The copy is ended in the destructor, so the caller still ends its own list.
  Formatter(std::basic_string<Char>& out, va_list args) : out_(out) { va_copy(args_, args); }
  ~Formatter() { va_end(args_); }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;

  void Run(const Char* p) {
    while (*p) {
      if (*p != Char('%')) {
        out_ += *p++;
        continue;
      }
      const Char* start = p++;
      // "%%" writes a single '%' and takes no argument.
      if (*p == Char('%')) {
        out_ += *p++;
        continue;
      }
      Spec spec;
      p = ParseSpec(p, spec);
      if (!*p || !Convert(Ascii(*p), spec)) {
        // For "%5y" the text "%5y" is copied as is; a '%' at the very end copies what was parsed.
        // A '*' width already taken stays taken.
        out_.append(start, *p ? p + 1 : p);  // not a conversion we know: kept as written
        if (*p) ++p;
        continue;
      }
      ++p;
    }
  }

 private:
  static constexpr bool kWide = std::is_same_v<Char, wchar_t>;

  const Char* ParseSpec(const Char* p, Spec& spec) {
    for (;; ++p) {
      // Flags may come in any order and repeat, e.g. "%-0+5d" sets left, zero and plus.
      if (*p == Char('-')) spec.left = true;
      else if (*p == Char('+')) spec.plus = true;
      else if (*p == Char(' ')) spec.space = true;
      else if (*p == Char('#')) spec.alternate = true;
      else if (*p == Char('0')) spec.zero = true;
      else break;
    }
    if (*p == Char('*')) {
      spec.width = va_arg(args_, int);
      // A negative '*' width means left-justified, e.g. -6 becomes width 6 with '-'.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++p;
    } else {
      p = ParseNumber(p, spec.width);
    }
    if (*p == Char('.')) {
      ++p;
      if (*p == Char('*')) {
        spec.precision = va_arg(args_, int);
        // A negative '*' precision counts as no precision at all.
        if (spec.precision < 0) spec.precision = -1;
        ++p;
      } else {
        // A '.' with no digits, as in "%.d", means precision 0.
        spec.precision = 0;
        p = ParseNumber(p, spec.precision);
      }
    }
    switch (*p) {
      case Char('h'):
        spec.length = p[1] == Char('h') ? (++p, Length::Char) : Length::Short;
        ++p;
        break;
      case Char('l'):
        spec.length = p[1] == Char('l') ? (++p, Length::LongLong) : Length::Long;
        ++p;
        break;
      case Char('q'):
      case Char('j'):
        spec.length = Length::LongLong;
        ++p;
        break;
      case Char('L'):
        spec.length = Length::LongDouble;
        ++p;
        break;
      case Char('z'):
      case Char('t'):
        spec.length = Length::Pointer;
        ++p;
        break;
      case Char('w'):
        spec.length = Length::Wide;
        ++p;
        break;
      case Char('I'):
        // "I64" names 64 bits and "I32" the default size; a bare 'I' names the pointer size, so
        // "%Iu" reads a uintptr_t.
        if (p[1] == Char('6') && p[2] == Char('4')) {
          spec.length = Length::LongLong;
          p += 3;
        } else if (p[1] == Char('3') && p[2] == Char('2')) {
          spec.length = Length::None;
          p += 3;
        } else {
          spec.length = Length::Pointer;
          ++p;
        }
        break;
      default:
        break;
    }
    return p;
  }

  // Any unit outside ASCII becomes '\0', which Convert rejects, so the spec is copied as written.
  static char Ascii(Char c) { return c > 0 && c < 0x80 ? static_cast<char>(c) : '\0'; }

  static const Char* ParseNumber(const Char* p, int& value) {
    while (*p >= Char('0') && *p <= Char('9')) {
      // Values cap at 100000, so "%999999d" pads to 100000 units and the multiply cannot overflow
      // int.
      value = std::min(value * 10 + static_cast<int>(*p - Char('0')), 100000);
      ++p;
    }
    return p;
  }

  bool Convert(char conversion, const Spec& spec) {
    switch (conversion) {
      case 'd':
      case 'i': {
        const long long v = FetchSigned(spec.length);
        // Negating in unsigned arithmetic keeps LLONG_MIN exact: its magnitude is
        // 9223372036854775808.
        const unsigned long long magnitude =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        Integer(spec, magnitude, v < 0, 10, false, true);
        return true;
      }
      case 'u':
        Integer(spec, FetchUnsigned(spec.length), false, 10, false, false);
        return true;
      case 'o':
        Integer(spec, FetchUnsigned(spec.length), false, 8, false, false);
        return true;
      case 'x':
      case 'X':
        Integer(spec, FetchUnsigned(spec.length), false, 16, conversion == 'X', false);
        return true;
      case 'p':
        Pointer(spec, reinterpret_cast<std::uintptr_t>(va_arg(args_, void*)));
        return true;
      case 'n':
        (void)va_arg(args_, void*);  // never written through, as the runtime refuses it by default
        return true;
      case 'c':
      case 'C':
        Character(spec, IsWideArgument(conversion, spec.length));
        return true;
      case 's':
      case 'S':
        String(spec, IsWideArgument(conversion, spec.length));
        return true;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        Floating(spec, conversion);
        return true;
      default:
        return false;
    }
  }

  // Lower-case s and c take the format's own width, upper-case the other one.
  static bool IsWideArgument(char conversion, Length length) {
    // h forces a narrow argument and l or w a wide one; otherwise, in a narrow build %S is wide
    // and %s narrow, and the reverse in a wide build.
    if (length == Length::Short) return false;
    if (length == Length::Long || length == Length::Wide) return true;
    const bool ownWidth = conversion == 's' || conversion == 'c';
    return ownWidth == kWide;
  }

  long long FetchSigned(Length length) {
    switch (length) {
      // Arguments narrower than int arrive promoted, so they are read as int and then cut down,
      // e.g. "%hhd" with 300 gives 44.
      case Length::Char: return static_cast<signed char>(va_arg(args_, int));
      case Length::Short: return static_cast<short>(va_arg(args_, int));
      case Length::LongLong:
      // 'L' on an integer conversion reads 64 bits.
      case Length::LongDouble: return va_arg(args_, long long);
      case Length::Pointer: return va_arg(args_, std::intptr_t);
      default: return va_arg(args_, int);
    }
  }

  unsigned long long FetchUnsigned(Length length) {
    switch (length) {
      case Length::Char: return static_cast<unsigned char>(va_arg(args_, unsigned));
      case Length::Short: return static_cast<unsigned short>(va_arg(args_, unsigned));
      case Length::LongLong:
      case Length::LongDouble: return va_arg(args_, unsigned long long);
      case Length::Pointer: return va_arg(args_, std::uintptr_t);
      default: return va_arg(args_, unsigned);
    }
  }

  void Integer(const Spec& spec, unsigned long long magnitude, bool negative, unsigned base, bool upper,
               bool isSigned) {
    const char* digitSet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    // Digits come out least significant first and are reversed below.
    for (unsigned long long v = magnitude; v != 0; v /= base) digits += digitSet[v % base];
    // Zero with precision 0 gives no digits at all, so "%.0d" with 0 writes only the padding.
    if (magnitude == 0 && spec.precision != 0) digits = "0";
    std::reverse(digits.begin(), digits.end());
    // Precision is a minimum digit count: "%.5d" with 42 gives "00042".
    if (spec.precision > static_cast<int>(digits.size()))
      digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');

    std::string prefix;
    // Sign characters only go to d and i; '+' outranks ' '.
    if (isSigned) {
      if (negative) prefix = "-";
      else if (spec.plus) prefix = "+";
      else if (spec.space) prefix = " ";
    }
    // '#' in octal adds a leading 0 unless precision already gave one; in hex it adds 0x only for
    // nonzero values.
    if (spec.alternate && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
    if (spec.alternate && base == 16 && magnitude != 0) prefix = upper ? "0X" : "0x";
    // The '0' flag is dropped once a precision is given, as in "%08.3d".
    Pad(spec, prefix, digits, spec.zero && spec.precision < 0);
  }

  void Pointer(const Spec& spec, std::uintptr_t value) {
    // Always the full pointer width in upper-case hex: 0x1234 on a 64-bit build gives
    // "0000000000001234".
    std::string digits(sizeof(void*) * 2, '0');
    for (std::size_t i = digits.size(); i-- > 0; value >>= 4) digits[i] = "0123456789ABCDEF"[value & 0xF];
    Pad(spec, "", digits, false);
  }

  void Floating(const Spec& spec, char conversion) {
    // A long double is narrowed to double, so the rebuilt format carries no length modifier.
    const double value = spec.length == Length::LongDouble ? static_cast<double>(va_arg(args_, long double))
                                                           : va_arg(args_, double);
    std::string format = "%";
    if (spec.left) format += '-';
    if (spec.plus) format += '+';
    if (spec.space) format += ' ';
    if (spec.alternate) format += '#';
    if (spec.zero) format += '0';
    if (spec.width) format += std::to_string(spec.width);
    if (spec.precision >= 0) format += "." + std::to_string(spec.precision);
    format += conversion;
    // The first call only measures; the second writes into a buffer one larger for snprintf's
    // terminator, which resize then drops. A failed or empty result appends nothing.
    const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
    if (needed <= 0) return;
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.resize(static_cast<std::size_t>(needed));
    AppendAscii(text);
  }

  void Character(const Spec& spec, bool wideArgument) {
    std::basic_string<Char> text;
    if (wideArgument) {
      // Characters arrive promoted to int, whichever width is meant.
      const wchar_t c = static_cast<wchar_t>(va_arg(args_, int));
      text = Own(std::wstring_view(&c, 1));
    } else {
      const char c = static_cast<char>(va_arg(args_, int));
      text = Own(std::string_view(&c, 1));
    }
    PadText(spec, text);
  }

  void String(const Spec& spec, bool wideArgument) {
    const void* pointer = va_arg(args_, const void*);
    std::basic_string<Char> text;
    // A null string pointer prints as "(null)".
    if (!pointer) {
      text = Own(std::string_view("(null)"));
    } else if (wideArgument) {
      const auto* s = static_cast<const wchar_t*>(pointer);
      // Bounded reads no unit past the precision, so the source need not be terminated within it.
      text = Own(std::wstring_view(s, Bounded(s, spec.precision)));
    } else {
      const auto* s = static_cast<const char*>(pointer);
      text = Own(std::string_view(s, Bounded(s, spec.precision)));
    }
    // The cut is made again on the converted text, since conversion between code page and wide
    // text can change the unit count.
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
      text.resize(static_cast<std::size_t>(spec.precision));
    PadText(spec, text);
  }

  template <typename Any>
  static std::size_t Bounded(const Any* s, int precision) {
    std::size_t n = 0;
    while ((precision < 0 || n < static_cast<std::size_t>(precision)) && s[n]) ++n;
    return n;
  }

  static std::basic_string<Char> Own(std::wstring_view text) {
    if constexpr (kWide) return std::wstring(text);
    else return ToAnsi(text);
  }
  static std::basic_string<Char> Own(std::string_view text) {
    if constexpr (kWide) return FromAnsi(text);
    else return std::string(text);
  }

  void PadText(const Spec& spec, const std::basic_string<Char>& text) {
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const std::size_t fill = width > text.size() ? width - text.size() : 0;
    if (spec.left) {
      out_ += text;
      out_.append(fill, Char(' '));
    } else {
      // The '0' flag also fills strings and characters when right-justified.
      out_.append(fill, Char(spec.zero ? '0' : ' '));
      out_ += text;
    }
  }

  void Pad(const Spec& spec, const std::string& prefix, const std::string& body, bool zeroFill) {
    const std::size_t width = static_cast<std::size_t>(spec.width);
    const std::size_t length = prefix.size() + body.size();
    const std::size_t fill = width > length ? width - length : 0;
    if (spec.left) {
      AppendAscii(prefix);
      AppendAscii(body);
      out_.append(fill, Char(' '));
    } else if (zeroFill) {
      AppendAscii(prefix);
      out_.append(fill, Char('0'));
      AppendAscii(body);
    } else {
      out_.append(fill, Char(' '));
      AppendAscii(prefix);
      AppendAscii(body);
    }
  }

  void AppendAscii(const std::string& text) {
    // Each byte is widened through unsigned char, which keeps ASCII unchanged in both builds.
    for (char c : text) out_ += static_cast<Char>(static_cast<unsigned char>(c));
  }

  std::basic_string<Char>& out_;
  va_list args_;
};

}  // namespace

void AppendFormatted(std::wstring& out, const wchar_t* format, va_list args) {
  // A null format appends nothing and takes no arguments.
  if (format) Formatter<wchar_t>(out, args).Run(format);
}

void AppendFormatted(std::string& out, const char* format, va_list args) {
  if (format) Formatter<char>(out, args).Run(format);
}

// Both directions go through the code page of the calling thread, CP_THREAD_ACP.
std::wstring FromAnsi(std::string_view text) { return platform::ToWide(text, CP_THREAD_ACP); }

std::string ToAnsi(std::wstring_view text) { return platform::ToNarrow(text, CP_THREAD_ACP); }

}  // namespace afx
