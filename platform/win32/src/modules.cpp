// LoadLibrary and friends over the dynamic loader, with Windows' search order,
// reference counts and DllMain semantics.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "layer.h"
#include "module_glue.h"
#include "module_registry.h"

namespace {

// Recursive, as Windows' loader lock is: a module's DllMain or global
// destructors may load and free other modules while it is loaded or freed.
std::recursive_mutex g_loadMutex;
// Unset: Windows' default search. Never destroyed: a load on a thread still
// at work during the exit reads it.
std::optional<std::wstring>& g_dllDirectory = *new std::optional<std::wstring>;
thread_local std::vector<HMODULE> t_failedAttach;
thread_local bool t_unloading = false;

// The dynamic loader's unload of a module, which detaches it when this was
// its last reference. A module's globals may free another module as they go:
// the outer unload goes on after the inner one.
void Unload(void* dl) {
  const bool outer = std::exchange(t_unloading, true);
  dlclose(dl);
  t_unloading = outer;
}

// Once the process exits, FreeLibrary unloads nothing, as on Windows once
// ExitProcess has begun: the modules are detached by the exit itself. On
// Windows the other threads are gone by then; here they still run, and a
// thread that ends while a module's globals are destroyed (one freeing its
// module as it leaves, FreeLibraryAndExitThread) must not unload the code
// the exiting thread is in.
//
// Nor does LoadLibrary map a module not yet in the process: on Windows no
// thread but the exiting one is left to ask, and here a new module would find
// the layer's and its other dependencies' globals destroyed, or have the
// dynamic loader run their initialisers a second time. The mark waits for a
// load under way, so that every later one sees it.
std::atomic<bool> g_processExiting{false};

bool IsFile(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasDirectory(std::wstring_view name) {
  return name.find_first_of(L"\\/:") != std::wstring_view::npos;
}

bool IsAbsolute(std::wstring_view name) {
  return (name.size() >= 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/')) ||
         name.starts_with(L"\\") || name.starts_with(L"/");
}

// Windows appends ".dll" to a name whose last component has no extension;
// a trailing dot means "no extension" and is dropped.
std::wstring WithDefaultExtension(std::wstring name) {
  const auto sep = name.find_last_of(L"\\/");
  const auto leaf = sep == std::wstring::npos ? 0 : sep + 1;
  if (!name.empty() && name.back() == L'.') {
    name.pop_back();
  } else if (name.find(L'.', leaf) == std::wstring::npos) {
    name += L".dll";
  }
  return name;
}

std::wstring Directory(std::wstring path) {
  const auto sep = path.find_last_of(L"\\/");
  return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep);
}

// Windows' system folders come after the program's folder and the DLL
// directory and before the current directory. This machine has none; the
// simulated PC's may be named, so that its drivers can live there.
std::optional<std::wstring> SystemFolder() {
  const char* folder = std::getenv("SIMPC_SYSTEM_FOLDER");
  if (!folder || !*folder) return std::nullopt;
  return winapi::Widen(folder);
}

std::vector<std::wstring> SearchDirectories() {
  std::vector<std::wstring> dirs;
  if (auto program = winapi::ModulePathOf(winapi::MainProgram()))
    dirs.push_back(Directory(winapi::WindowsPathOf(*program)));
  if (g_dllDirectory && !g_dllDirectory->empty()) dirs.push_back(*g_dllDirectory);
  if (auto system = SystemFolder()) dirs.push_back(*system);
  if (!g_dllDirectory) dirs.push_back(L".");  // the current directory, unless SetDllDirectory took its place
  return dirs;
}

HMODULE OpenModule(const std::string& hostPath) {
  void* dl = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL | (g_processExiting ? RTLD_NOLOAD : 0));
  if (!dl && g_processExiting) {
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  if (!dl) {
    // A module that is there but cannot be mapped is a bad image; one whose
    // dependency is missing is, for Windows, a module not found.
    const char* why = dlerror();
    const bool missingDependency = why && std::strstr(why, "cannot open shared object file");
    SetLastError(missingDependency ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  HMODULE base = winapi::FindLoadedModule(hostPath, false);
  auto failed = std::find(t_failedAttach.begin(), t_failedAttach.end(), base);
  if (failed != t_failedAttach.end()) {
    t_failedAttach.erase(failed);
    Unload(dl);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return base;
}

}  // namespace

extern "C" void WinapiModuleAttached(HMODULE base, BOOL attachResult) {
  if (!attachResult) t_failedAttach.push_back(base);
}

// The exit's handlers destroy the globals of a module loaded after the
// program started before the loader finalises anything; the loader finalises
// a module as something unloads it, and at the exit's last pass the modules
// the program came with, which nothing else unloads. A module finalised
// otherwise is freed by its host (a JVM unloading the library of a class
// loader it collected), not gone with the exit.
extern "C" BOOL WinapiModuleFreed(HMODULE base, BOOL finalised) {
  if (t_unloading) return TRUE;
  if (finalised && !g_processExiting && !winapi::CameWithTheProgram(base)) return TRUE;
  winapi::MarkProcessExiting();
  return FALSE;
}

void winapi::MarkProcessExiting() {
  std::lock_guard lock(g_loadMutex);
  g_processExiting = true;
}

extern "C" HMODULE WINAPI LoadLibraryExW(LPCWSTR rawName, HANDLE, DWORD) {
  if (!rawName || !*rawName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard lock(g_loadMutex);
  const std::wstring name = WithDefaultExtension(rawName);

  // The first candidate that is a file is the one loaded; the later ones are
  // not even resolved, since resolving a path looks at every folder on it.
  const auto found = [](const std::string& candidate) { return !candidate.empty() && IsFile(candidate); };
  if (IsAbsolute(name)) {
    if (std::string path = winapi::HostPathOf(name); found(path)) return OpenModule(path);
  } else {
    if (!HasDirectory(name)) {
      // A module of that name already in the process is the one you get.
      if (HMODULE loaded = winapi::FindLoadedModule(winapi::Narrow(name), true))
        if (auto path = winapi::ModulePathOf(loaded); path && found(*path)) return OpenModule(*path);
    }
    for (const auto& dir : SearchDirectories())
      if (std::string path = winapi::HostPathOf(dir + L"\\" + name); found(path)) return OpenModule(path);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

extern "C" HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags) {
  if (!name) return LoadLibraryExW(nullptr, reserved, flags);
  return LoadLibraryExW(winapi::Widen(name).c_str(), reserved, flags);
}

extern "C" HMODULE WINAPI LoadLibraryA(LPCSTR name) { return LoadLibraryExA(name, nullptr, 0); }

extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
  std::lock_guard lock(g_loadMutex);
  const auto path = module ? winapi::ModulePathOf(module) : std::nullopt;
  void* dl = path ? dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
  if (!dl) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dlclose(dl);  // the look-up's own reference
  if (!g_processExiting) Unload(dl);  // the caller's
  return TRUE;
}

extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  const char* path = winapi::LoadedModulePath(module);
  if (!path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Ordinals are not exported by the suite's modules.
  if (!name || reinterpret_cast<UINT_PTR>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const bool isProgram = module == winapi::MainProgram();
  void* dl = dlopen(isProgram ? nullptr : path, RTLD_NOW | RTLD_NOLOAD);
  void* symbol = dl ? dlsym(dl, name) : nullptr;
  if (dl) dlclose(dl);
  // dlsym also searches the module's dependencies; Windows looks only at the
  // module's own export table.
  if (!symbol || winapi::ModuleContaining(symbol) != module) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  if (!name) return winapi::MainProgram();
  const std::wstring wanted = WithDefaultExtension(name);
  HMODULE found = HasDirectory(wanted) ? winapi::FindLoadedModule(winapi::HostPathOf(wanted), false)
                                       : winapi::FindLoadedModule(winapi::Narrow(wanted), true);
  if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
  return found;
}

extern "C" HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  return name ? GetModuleHandleW(winapi::Widen(name).c_str()) : winapi::MainProgram();
}

extern "C" BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) ? winapi::ModuleContaining(name)
                                                             : GetModuleHandleW(name);
  if (!*module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && *module != winapi::MainProgram()) {
    if (auto path = winapi::ModulePathOf(*module)) dlopen(path->c_str(), RTLD_NOW | RTLD_NOLOAD);
  }
  return TRUE;
}

namespace {
// Windows copies what fits, always ends with a NUL, and answers the buffer
// size with ERROR_INSUFFICIENT_BUFFER when the name was cut.
template <typename Char>
DWORD CopyTruncated(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (text.size() < size) {
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
  }
  std::copy(text.begin(), text.begin() + (size - 1), buffer);
  buffer[size - 1] = 0;
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

std::optional<std::wstring> ModuleFileName(HMODULE module) {
  auto path = winapi::ModulePathOf(module ? module : winapi::MainProgram());
  if (!path) return std::nullopt;
  return winapi::WindowsPathOf(*path);
}
}  // namespace

extern "C" DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  const auto name = ModuleFileName(module);
  if (!name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyTruncated(*name, buffer, size);
}

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  const auto name = ModuleFileName(module);
  if (!name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyTruncated(winapi::Narrow(*name), buffer, size);
}

extern "C" BOOL WINAPI SetDllDirectoryW(LPCWSTR path) {
  std::lock_guard lock(g_loadMutex);
  if (path) {
    g_dllDirectory = path;
  } else {
    g_dllDirectory.reset();
  }
  return TRUE;
}

extern "C" BOOL WINAPI SetDllDirectoryA(LPCSTR path) {
  return path ? SetDllDirectoryW(winapi::Widen(path).c_str()) : SetDllDirectoryW(nullptr);
}

// Nothing set answers an empty text, as does a directory set empty.
extern "C" DWORD WINAPI GetDllDirectoryW(DWORD size, LPWSTR buffer) {
  std::lock_guard lock(g_loadMutex);
  return winapi::CopyOrSizeNeeded<wchar_t>(g_dllDirectory.value_or(std::wstring()), buffer, size);
}
