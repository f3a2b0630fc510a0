// Private-profile (ini) files, read and written in the ANSI code page (UTF-8
// here; a UTF-8 byte-order mark is kept). The file is read on every call, so
// a change made by another program shows at once. A file name without a
// folder is taken from the current directory (Windows would use its own
// folder, which this layer does not have).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "file_info.h"
#include "host_io.h"
#include "ini_document.h"

namespace {

using winapi::Fail;
using winapi::IniDocument;
using winapi::WideArg;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::mutex g_profileMutex;  // one read-change-write at a time

struct ProfileFile {
  IniDocument document;
  bool marked = false;  // began with a byte-order mark
};

// The file's content, or nullopt with the last error set.
std::optional<ProfileFile> Load(const std::string& host) {
  // Without waiting, and only a file: a FIFO would block the read.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(fd < 0 ? winapi::ErrorFromErrno(errno, host) : ERROR_ACCESS_DENIED);
    if (fd >= 0) close(fd);
    return std::nullopt;
  }
  auto content = winapi::ReadAll(fd);
  const int readError = errno;
  close(fd);
  if (!content) {
    SetLastError(winapi::ErrorFromErrno(readError, host));
    return std::nullopt;
  }
  std::string& bytes = *content;
  ProfileFile file;
  file.marked = bytes.starts_with(kUtf8Mark);
  if (file.marked) bytes.erase(0, kUtf8Mark.size());
  file.document = IniDocument::Parse(winapi::Widen(bytes));
  return file;
}

bool Save(const std::string& host, const ProfileFile& file) {
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && winapi::IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED, false);
  const std::string bytes = (file.marked ? std::string(kUtf8Mark) : std::string()) + winapi::Narrow(file.document.Text());
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(winapi::ErrorFromErrno(errno, host), false);
  const bool written = winapi::WriteAll(fd, bytes.data(), bytes.size());
  if (!written) SetLastError(winapi::ErrorFromErrno(errno, host));
  close(fd);
  return written;
}

std::optional<std::string> ProfileHostPath(LPCWSTR fileName) {
  if (!fileName) return Fail(ERROR_FILE_NOT_FOUND, std::optional<std::string>());
  return winapi::HostFileName(fileName);
}

// What a read answers: one text, or a list (section or key names).
struct Answer {
  std::vector<std::wstring> items;
  bool isList = false;
};

std::wstring StripQuotes(std::wstring_view value) {
  // A value in matching quotes, single or double, is read without them.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::wstring(value);
}

Answer Query(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
  // Windows drops the blanks at the end of the default.
  std::wstring fallback = defaultValue ? defaultValue : L"";
  fallback.erase(fallback.find_last_not_of(L' ') + 1);
  const Answer byDefault{{fallback}, false};

  const auto host = ProfileHostPath(fileName);
  std::lock_guard lock(g_profileMutex);
  const auto file = host ? Load(*host) : std::nullopt;
  if (!file) return byDefault;
  const IniDocument& doc = file->document;
  if (!section) return {doc.SectionNames(), true};
  if (!key) {
    auto keys = doc.KeyNames(section);
    if (!keys || keys->empty()) return Fail(ERROR_FILE_NOT_FOUND, byDefault);
    return {std::move(*keys), true};
  }
  const auto value = doc.Value(section, key);
  if (!value) return Fail(ERROR_FILE_NOT_FOUND, byDefault);
  SetLastError(ERROR_SUCCESS);
  return {{StripQuotes(*value)}, false};
}

// The copy-out rules of GetPrivateProfileString: a text is cut to fit with
// its NUL and the count without the NUL is answered; a list is NUL-separated
// and ends with a second NUL, and when cut it still ends with two NULs and
// the answer is the buffer size less two. A list that fills the buffer
// exactly counts as cut.
template <typename Char>
DWORD CopyOut(const std::vector<std::basic_string<Char>>& items, bool isList, Char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (!isList) {
    const auto& text = items.front();
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    if (n < text.size()) SetLastError(ERROR_MORE_DATA);
    return static_cast<DWORD>(n);
  }
  if (size == 1) {
    buffer[0] = 0;
    return 0;
  }
  std::size_t at = 0;
  for (const auto& item : items) {
    if (at + item.size() + 2 >= size) {
      const std::size_t room = size - 2 - at;
      std::copy_n(item.begin(), room, buffer + at);
      buffer[size - 2] = 0;
      buffer[size - 1] = 0;
      SetLastError(ERROR_MORE_DATA);
      return size - 2;
    }
    std::copy(item.begin(), item.end(), buffer + at);
    at += item.size();
    buffer[at++] = 0;
  }
  buffer[at] = 0;
  return static_cast<DWORD>(at);
}

std::vector<std::string> Narrowed(const std::vector<std::wstring>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(winapi::Narrow(item));
  return out;
}

// Digits as Windows reads them: blanks, a sign, an optional 0x / 0o / 0b
// base, then digits up to the first that is not one.
UINT ParseInteger(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] <= L' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  unsigned base = 10;
  if (i + 1 < text.size() && text[i] == L'0') {
    const wchar_t marker = static_cast<wchar_t>(text[i + 1] | 0x20);
    base = marker == L'x' ? 16 : marker == L'o' ? 8 : marker == L'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  UINT value = 0;
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    unsigned digit;
    if (c >= L'0' && c <= L'9') {
      digit = static_cast<unsigned>(c - L'0');
    } else if ((c | 0x20) >= L'a' && (c | 0x20) <= L'f') {
      digit = static_cast<unsigned>((c | 0x20) - L'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

}  // namespace

extern "C" DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                                                 DWORD size, LPCWSTR fileName) {
  const Answer answer = Query(section, key, defaultValue, fileName);
  return CopyOut(answer.items, answer.isList, buffer, size);
}

extern "C" DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                                 DWORD size, LPCSTR fileName) {
  const Answer answer =
      Query(WideArg(section).get(), WideArg(key).get(), WideArg(defaultValue).get(), WideArg(fileName).get());
  return CopyOut(Narrowed(answer.items), answer.isList, buffer, size);
}

extern "C" UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  if (!key) return static_cast<UINT>(defaultValue);
  const Answer answer = Query(section, key, L"", fileName);
  if (answer.items.front().empty()) return static_cast<UINT>(defaultValue);
  return ParseInteger(answer.items.front());
}

extern "C" UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  return GetPrivateProfileIntW(WideArg(section).get(), WideArg(key).get(), defaultValue, WideArg(fileName).get());
}

extern "C" BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  // All three null asks to flush a cache this layer does not keep; Windows
  // answers FALSE to it.
  if (!section && !key && !value) return FALSE;
  if (!section) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
  const auto host = ProfileHostPath(fileName);
  if (!host) return FALSE;
  std::lock_guard lock(g_profileMutex);
  ProfileFile file;
  if (auto loaded = Load(*host)) {
    file = std::move(*loaded);
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) {
    return FALSE;  // there, but not readable
  }
  const bool changed = !key     ? file.document.RemoveSection(section)
                       : !value ? file.document.RemoveKey(section, key)
                                : file.document.Set(section, key, value);
  if (changed && !Save(*host, file)) return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  return WritePrivateProfileStringW(WideArg(section).get(), WideArg(key).get(), WideArg(value).get(),
                                    WideArg(fileName).get());
}
