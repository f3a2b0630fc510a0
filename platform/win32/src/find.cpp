// FindFirstFile / FindNextFile: the entries of one folder whose names match a
// pattern with * and ?, compared without regard to case as on Windows.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "file_info.h"
#include "handle_table.h"

namespace {

using winapi::Fail;

// One listed name with the stat of what it names, taken when the search starts, so later FindNext
// calls read no folder.
struct FoundEntry {
  std::string name;
  struct stat st;
  bool symbolicLink = false;  // a reparse point to Windows (a junction or a symbolic link)
};

// Holds the sorted entries of one search. Next hands each out once, in order, then nullptr for
// good; the vector never changes, so a returned pointer stays valid while the object lives.
class FindObject : public winapi::KernelObject {
 public:
  explicit FindObject(std::vector<FoundEntry> entries) : entries_(std::move(entries)) {}
  const FoundEntry* Next() { return next_ < entries_.size() ? &entries_[next_++] : nullptr; }

 private:
  std::vector<FoundEntry> entries_;
  std::size_t next_ = 0;
};

// '*' matches any run of characters, '?' exactly one.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
  // starAt is the last '*' seen, and resumeAt is how far into the name it reaches. On a mismatch
  // that star takes one more character and matching resumes after it. For "a*c" against "abc": 'a'
  // matches, '*' sets starAt 1, 'c' fails on 'b', the star takes 'b', and 'c' matches.
  std::size_t p = 0, n = 0, starAt = std::wstring_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == L'?' || winapi::UpperCase(pattern[p]) == winapi::UpperCase(name[n]))) {
      ++p, ++n;
    } else if (starAt != std::wstring_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // Trailing stars may match nothing. Only a fully used pattern matches, so an empty name matches
  // only a pattern that is all stars.
  return p == pattern.size();
}

// Names sort as Windows lists a folder: "." and ".." first, then by their
// upper-case forms.
bool ListedBefore(const FoundEntry& a, const FoundEntry& b) {
  const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
  if (rank(a.name) != rank(b.name)) return rank(a.name) < rank(b.name);
  // The upper-cased wide characters are compared, so "a.txt" comes before "B.txt".
  const std::wstring x = winapi::Widen(a.name), y = winapi::Widen(b.name);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](wchar_t l, wchar_t r) {
    return winapi::UpperCase(l) < winapi::UpperCase(r);
  });
}

template <typename FindData>
void Fill(const FoundEntry& entry, FindData* data) {
  // Zeroing leaves every unset field empty and ends the copied name with a zero, since it is cut
  // to MAX_PATH - 1.
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = winapi::AttributesOf(entry.st, entry.name) | (entry.symbolicLink ? FILE_ATTRIBUTE_REPARSE_POINT : 0);
  data->ftCreationTime = winapi::FileTimeOf(entry.st.st_ctim);
  data->ftLastAccessTime = winapi::FileTimeOf(entry.st.st_atim);
  data->ftLastWriteTime = winapi::FileTimeOf(entry.st.st_mtim);
  const auto size = S_ISDIR(entry.st.st_mode) ? 0 : static_cast<ULONGLONG>(entry.st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  // The element size of cFileName picks the wide or narrow copy for the W and A structures.
  if constexpr (sizeof data->cFileName[0] == sizeof(wchar_t)) {
    const std::wstring name = winapi::Widen(entry.name).substr(0, MAX_PATH - 1);
    std::copy(name.begin(), name.end(), data->cFileName);
  } else {
    const std::string name = entry.name.substr(0, MAX_PATH - 1);
    std::copy(name.begin(), name.end(), data->cFileName);
  }
}

template <typename FindData>
HANDLE FindFirst(LPCWSTR fileName, FindData* data) {
  if (!fileName || !data) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
  std::wstring path(fileName);
  // Forward slashes work as separators.
  std::replace(path.begin(), path.end(), L'/', L'\\');
  // The folder part names the folder to list; the last part is the pattern.
  const auto slash = path.find_last_of(L'\\');
  std::wstring folder, pattern;
  if (slash != std::wstring::npos) {
    folder = slash == 0 ? L"\\" : path.substr(0, slash + 1);
    pattern = path.substr(slash + 1);
  } else if (path.size() >= 2 && path[1] == L':') {
    folder = path.substr(0, 2);
    pattern = path.substr(2);
  } else {
    folder = L".";
    pattern = path;
  }
  // A name ending in a separator leaves no pattern and finds nothing.
  if (pattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  if (pattern == L"*.*") pattern = L"*";  // also names without a dot, as on Windows

  const std::string host = winapi::HostPathOf(folder);
  // An empty host path counts as no folder.
  DIR* dir = host.empty() ? nullptr : opendir(host.c_str());
  if (!dir) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
  std::vector<FoundEntry> entries;
  // readdir yields "." and "..", so a pattern such as "*" lists them too.
  while (dirent* e = readdir(dir)) {
    if (!Matches(pattern, winapi::Widen(e->d_name))) continue;
    FoundEntry entry{e->d_name, {}};
    const std::string full = (host == "/" ? "" : host) + "/" + e->d_name;
    // A link is described by its target. A dangling link falls back to the link itself, and a name
    // that fails both calls is dropped.
    if (stat(full.c_str(), &entry.st) != 0 && lstat(full.c_str(), &entry.st) != 0) continue;
    struct stat link;
    entry.symbolicLink = lstat(full.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  // No matching name gives no handle.
  if (entries.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
  std::sort(entries.begin(), entries.end(), ListedBefore);

  auto search = std::make_shared<FindObject>(std::move(entries));
  // The list is not empty here, so Next returns an entry. FindFirst hands out the first entry and
  // FindNext the rest.
  Fill(*search->Next(), data);
  SetLastError(ERROR_SUCCESS);
  return winapi::AddHandle(std::move(search));
}

template <typename FindData>
BOOL FindNext(HANDLE find, FindData* data) {
  const auto search = winapi::HandleAs<FindObject>(find);
  if (!search) return FALSE;
  if (!data) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const FoundEntry* entry = search->Next();
  // Every call after the last entry fails this way.
  if (!entry) return Fail(ERROR_NO_MORE_FILES, FALSE);
  Fill(*entry, data);
  return TRUE;
}

}  // namespace

extern "C" HANDLE WINAPI FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  return FindFirst(fileName, findData);
}

extern "C" HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  return FindFirst(winapi::WideArg(fileName).get(), findData);
}

extern "C" BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) { return FindNext(find, findData); }

extern "C" BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData) { return FindNext(find, findData); }

extern "C" BOOL WINAPI FindClose(HANDLE find) {
  // Only a search handle is closed here. Any other kind of handle makes FindClose return FALSE.
  if (!winapi::HandleAs<FindObject>(find)) return FALSE;
  return CloseHandle(find);
}
