// _fullpath and the directory search of the Windows C runtime, over the
// layer's Win32 file functions.
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// The attribute bits outside the five the runtime knows are dropped. FILETIME counts
// 100-nanosecond ticks since 1601, so dividing by 10,000,000 gives seconds, and subtracting
// 11644473600 moves the origin to 1970. For example, 116444736000000000 ticks gives 0. A zero
// FILETIME becomes -1. Only the low 32 bits of the size are kept. The name is cut to MAX_PATH - 1
// characters and always terminated.
void Fill(const WIN32_FIND_DATAA& found, _finddata_t* data) {
  data->attrib = found.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH);
  auto toTime = [](const FILETIME& t) -> std::int64_t {
    const std::int64_t ticks = (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return ticks == 0 ? -1 : ticks / 10000000 - 11644473600LL;
  };
  data->time_create = toTime(found.ftCreationTime);
  data->time_access = toTime(found.ftLastAccessTime);
  data->time_write = toTime(found.ftLastWriteTime);
  data->size = found.nFileSizeLow;
  std::strncpy(data->name, found.cFileName, MAX_PATH - 1);
  data->name[MAX_PATH - 1] = '\0';
}
}  // namespace

extern "C" char* _fullpath(char* absolute, const char* relative, std::size_t maxLength) {
  if (!relative || !*relative) relative = ".";
  // With no buffer, GetFullPathNameA answers the size the path needs, terminator included. A
  // failure there is reported as EINVAL.
  const DWORD needed = GetFullPathNameA(relative, 0, nullptr, nullptr);
  if (needed == 0) {
    errno = EINVAL;
    return nullptr;
  }
  const bool allocate = absolute == nullptr;
  if (allocate) {
    // The buffer it allocates is never smaller than MAX_PATH, nor than the path needs, so the size
    // check below cannot fail for it.
    maxLength = needed > MAX_PATH ? needed : MAX_PATH;
    absolute = static_cast<char*>(std::malloc(maxLength));
    if (!absolute) {
      errno = ENOMEM;
      return nullptr;
    }
  }
  // A caller's buffer that is too small gets ERANGE, and nothing is written to it.
  if (needed > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  GetFullPathNameA(relative, static_cast<DWORD>(maxLength), absolute, nullptr);
  return absolute;
}

extern "C" std::intptr_t _findfirst(const char* pattern, _finddata_t* data) {
  WIN32_FIND_DATAA found{};
  // A null pattern fails like a pattern that matches nothing, with ENOENT and -1.
  HANDLE handle = pattern ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return -1;
  }
  Fill(found, data);
  return reinterpret_cast<std::intptr_t>(handle);
}

extern "C" int _findnext(std::intptr_t handle, _finddata_t* data) {
  WIN32_FIND_DATAA found{};
  if (!FindNextFileA(reinterpret_cast<HANDLE>(handle), &found)) {
    errno = ENOENT;
    return -1;
  }
  Fill(found, data);
  return 0;
}

extern "C" int _findclose(std::intptr_t handle) {
  if (!FindClose(reinterpret_cast<HANDLE>(handle))) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}
