// Private-profile (ini) files, read and written in the ANSI code page (UTF-8
// here; a UTF-8 byte-order mark is kept). The file is looked at on every
// call, so a change made by another program shows at once. A file name without a
// folder is taken from the current directory (Windows would use its own
// folder, which this layer does not have).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>

#include "file_info.h"
#include "host_io.h"
#include "ini_document.h"

namespace {

using winapi::Fail;
using winapi::IniDocument;
using winapi::WideArg;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::mutex g_profileMutex;  // one read-change-write at a time; guards the cache

struct ProfileFile {
  IniDocument document;
  bool marked = false;  // began with a byte-order mark
};

// What tells one content of a file from another: a write moves the file's
// times on, or it is another file.
struct Stamp {
  dev_t device;
  ino_t inode;
  off_t size;
  struct timespec modified, changed;
  bool operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

Stamp StampOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// The host stamps files with a coarse clock: two writes this close together
// may carry one time, so a stamp that recent does not tell them apart.
constexpr long long kStampResolutionNs = 20'000'000;

bool LongEnoughAgo(const struct timespec& modified) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (now.tv_sec - modified.tv_sec) * 1'000'000'000LL + (now.tv_nsec - modified.tv_nsec) >= kStampResolutionNs;
}

// The last file read, parsed: a program reads many keys of one file in a
// row, and parsing a large file for each would make reading it quadratic.
// The file is still looked at on every call, so a change made by another
// program shows at once: its stamp differs, or, while the stamp is too
// recent to tell, its bytes do.
struct CachedProfile {
  std::string host;
  Stamp stamp{};
  bool settled = false;  // the stamp alone tells whether the file changed
  std::string bytes;     // the file as the cache knows it
  ProfileFile file;

  void Restamp(const struct stat& st) {
    stamp = StampOf(st);
    settled = LongEnoughAgo(st.st_mtim);
  }
};
std::optional<CachedProfile> g_cache;

// The file's content, or null with the last error set. Valid while
// g_profileMutex is held.
CachedProfile* Load(const std::string& host) {
  CachedProfile* cached = g_cache && g_cache->host == host ? &*g_cache : nullptr;
  struct stat st;
  // A settled file whose stamp has not moved is what the cache holds: its
  // rights too, since a change of them moves the stamp.
  if (cached && cached->settled && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      cached->stamp == StampOf(st))
    return cached;
  CachedProfile now{host};
  // Without waiting, and only a file: a FIFO would block the read.
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(fd < 0 ? winapi::ErrorFromErrno(errno, host) : ERROR_ACCESS_DENIED);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  now.Restamp(st);
  auto content = winapi::ReadAll(fd);
  const int readError = errno;
  // Stamped after the read, so a write during it is not taken for this content.
  const bool stamped = fstat(fd, &st) == 0;
  close(fd);
  if (!content) {
    SetLastError(winapi::ErrorFromErrno(readError, host));
    return nullptr;
  }
  if (cached && *content == cached->bytes) {
    cached->Restamp(st);
    cached->settled = cached->settled && stamped;
    return cached;
  }
  now.bytes = std::move(*content);
  now.Restamp(st);
  now.settled = now.settled && stamped;
  std::string_view text = now.bytes;
  now.file.marked = text.starts_with(kUtf8Mark);
  if (now.file.marked) text.remove_prefix(kUtf8Mark.size());
  now.file.document = IniDocument::Parse(winapi::Widen(text));
  g_cache = std::move(now);
  return &*g_cache;
}

// Writes what changed: the lines before the first edit are on disk as the
// cache holds them (it was checked against the file under the same lock), so
// only the rest is written over and the file cut to its new end.
bool Save(CachedProfile& cache) {
  const std::string& host = cache.host;
  ProfileFile& file = cache.file;
  struct stat st;
  if (stat(host.c_str(), &st) == 0 && winapi::IsReadOnly(st)) return Fail(ERROR_ACCESS_DENIED, false);
  const auto tail = file.document.ChangedTail();
  const std::size_t mark = file.marked ? kUtf8Mark.size() : 0;
  const std::size_t offset = tail.unchangedBytes == 0 ? 0 : mark + tail.unchangedBytes;
  const std::string bytes =
      (offset == 0 && file.marked ? std::string(kUtf8Mark) : std::string()) + winapi::Narrow(tail.text);
  const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(winapi::ErrorFromErrno(errno, host), false);
  const auto end = static_cast<off_t>(offset + bytes.size());
  const bool written = lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
                       winapi::WriteAll(fd, bytes.data(), bytes.size()) && ftruncate(fd, end) == 0;
  if (!written) SetLastError(winapi::ErrorFromErrno(errno, host));
  const bool stamped = written && fstat(fd, &st) == 0;
  close(fd);
  if (!written) return false;
  cache.bytes.resize(offset);
  cache.bytes += bytes;
  file.document.MarkSaved();
  if (stamped) cache.Restamp(st);
  else cache.settled = false;
  return true;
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
  const CachedProfile* file = host ? Load(*host) : nullptr;
  if (!file) return byDefault;
  const IniDocument& doc = file->file.document;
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
    const DWORD n = winapi::CopyCut<Char>(text, buffer, size);
    if (n < text.size()) SetLastError(ERROR_MORE_DATA);
    return n;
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
  CachedProfile* file = Load(*host);
  if (!file) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND) return FALSE;  // there, but not readable
    g_cache = CachedProfile{*host};
    file = &*g_cache;
  }
  IniDocument& doc = file->file.document;
  const bool changed = !key     ? doc.RemoveSection(section)
                       : !value ? doc.RemoveKey(section, key)
                                : doc.Set(section, key, value);
  if (changed && !Save(*file)) {
    g_cache.reset();  // the file holds what it held, or nothing known
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  return WritePrivateProfileStringW(WideArg(section).get(), WideArg(key).get(), WideArg(value).get(),
                                    WideArg(fileName).get());
}
