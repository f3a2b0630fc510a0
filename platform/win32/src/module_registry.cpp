#include "module_registry.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <vector>

namespace winapi {

namespace {

// Fixed for the life of the process, and asked for on every module look-up:
// also by a load on a thread still at work while the process exits, so the
// exit never destroys it.
const std::string& ProgramPath() {
  static const std::string& path = *new std::string([] {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
  }());
  return path;
}

// The base of the first loaded module, the program first, whose host path
// `found` takes. Nothing is copied: LoadLibrary looks modules up by name on
// every call.
template <typename Found>
HMODULE FindModule(Found found) {
  struct Walk {
    Found& found;
    bool first = true;
    HMODULE base = nullptr;
  } walk{found};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& walk = *static_cast<Walk*>(data);
        const bool isProgram = walk.first;
        walk.first = false;
        const std::string_view path = isProgram ? std::string_view(ProgramPath())
                                                : std::string_view(info->dlpi_name ? info->dlpi_name : "");
        if (path.empty() || !walk.found(path)) return 0;  // the vDSO has no path
        ElfW(Addr) lowest = ~ElfW(Addr){0};
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
        if (lowest == ~ElfW(Addr){0}) return 0;
        walk.base = reinterpret_cast<HMODULE>(info->dlpi_addr + lowest);
        return 1;
      },
      &walk);
  return walk.base;
}

std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> ModulePathOf(HMODULE base) {
  const char* path = LoadedModulePath(base);
  return path ? std::optional<std::string>(path) : std::nullopt;
}

// The loader finds the module of an address without walking them all.
const char* LoadedModulePath(HMODULE base) {
  if (!base) return nullptr;
  if (base == MainProgram()) return ProgramPath().empty() ? nullptr : ProgramPath().c_str();
  dl_find_object found;
  if (_dl_find_object(base, &found) != 0 || found.dlfo_map_start != base) return nullptr;
  const char* path = found.dlfo_link_map->l_name;
  return path && *path ? path : nullptr;  // the vDSO has none
}

HMODULE FindLoadedModule(std::string_view wanted, bool fileNameOnly) {
  return FindModule([&](std::string_view path) {
    const std::string_view have = fileNameOnly ? FileName(path) : path;
    return have.size() == wanted.size() && strncasecmp(have.data(), wanted.data(), have.size()) == 0;
  });
}

HMODULE ModuleContaining(const void* address) {
  dl_find_object found;
  if (_dl_find_object(const_cast<void*>(address), &found) != 0) return nullptr;
  return static_cast<HMODULE>(found.dlfo_map_start);
}

HMODULE MainProgram() {
  static const HMODULE program = FindModule([](std::string_view) { return true; });
  return program;
}

}  // namespace winapi
