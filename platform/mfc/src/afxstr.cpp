#include "afxstr.h"

#include <cstdio>
#include <vector>

namespace afx_detail {

std::wstring Widen(const char* text, int length) {
  if (!text || length <= 0) return {};
  const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, out.data(), n);
  return out;
}

std::string Narrow(const wchar_t* text, int length) {
  if (!text || length <= 0) return {};
  const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

void AppendFormatV(std::string& out, const char* format, va_list args) {
  if (!format) return;
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (n <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(n) + 1);
  std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, args);
  out.resize(at + static_cast<std::size_t>(n));
}

void AppendFormatV(std::wstring& out, const wchar_t* format, va_list args) {
  if (!format) return;
  // vswprintf does not tell the length it needs: grow until the text fits.
  for (std::size_t capacity = 256; capacity <= (std::size_t{1} << 26); capacity *= 2) {
    std::vector<wchar_t> buffer(capacity);
    va_list again;
    va_copy(again, args);
    const int n = std::vswprintf(buffer.data(), capacity, format, again);
    va_end(again);
    if (n >= 0) {
      out.append(buffer.data(), static_cast<std::size_t>(n));
      return;
    }
  }
}

bool LoadStringResource(HINSTANCE module, UINT id, std::wstring& out) {
  // A buffer size of 0 answers a pointer to the resource's own text.
  const wchar_t* text = nullptr;
  const int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) {
    out.clear();
    return false;
  }
  out.assign(text, static_cast<std::size_t>(n));
  return true;
}

}  // namespace afx_detail
