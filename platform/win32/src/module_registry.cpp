#include "module_registry.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <vector>

namespace winapi {

namespace {

// Fixed for the life of the process, and asked for on every module look-up.
const std::string& ProgramPath() {
  static const std::string path = [] {
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
  }();
  return path;
}

// Calls `found(base, host path)` for each loaded module, the program first,
// until it answers true. Nothing is copied: GetProcAddress and LoadLibrary
// look modules up on every call.
template <typename Found>
void FindModule(Found found) {
  struct Walk {
    Found& found;
    bool first = true;
  } walk{found};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        ElfW(Addr) lowest = ~ElfW(Addr){0};
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
        if (lowest == ~ElfW(Addr){0}) return 0;
        auto& walk = *static_cast<Walk*>(data);
        const bool isProgram = walk.first;
        walk.first = false;
        const std::string_view path = isProgram ? std::string_view(ProgramPath())
                                                : std::string_view(info->dlpi_name ? info->dlpi_name : "");
        if (path.empty()) return 0;  // the vDSO
        return walk.found(reinterpret_cast<HMODULE>(info->dlpi_addr + lowest), path) ? 1 : 0;
      },
      &walk);
}

std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The loader finds the module of an address without walking them all.
std::optional<std::string> ModulePathOf(HMODULE base) {
  if (!base) return std::nullopt;
  if (base == MainProgram()) return ProgramPath().empty() ? std::nullopt : std::optional(ProgramPath());
  dl_find_object found;
  if (_dl_find_object(base, &found) != 0 || found.dlfo_map_start != base) return std::nullopt;
  const char* path = found.dlfo_link_map->l_name;
  if (!path || !*path) return std::nullopt;  // the vDSO
  return path;
}

HMODULE FindLoadedModule(std::string_view wanted, bool fileNameOnly) {
  HMODULE out = nullptr;
  FindModule([&](HMODULE module, std::string_view path) {
    const std::string_view have = fileNameOnly ? FileName(path) : path;
    if (have.size() == wanted.size() && strncasecmp(have.data(), wanted.data(), have.size()) == 0) out = module;
    return out != nullptr;
  });
  return out;
}

HMODULE ModuleContaining(const void* address) {
  dl_find_object found;
  if (_dl_find_object(const_cast<void*>(address), &found) != 0) return nullptr;
  return static_cast<HMODULE>(found.dlfo_map_start);
}

HMODULE MainProgram() {
  static const HMODULE program = [] {
    HMODULE out = nullptr;
    FindModule([&](HMODULE module, std::string_view) {
      out = module;
      return true;
    });
    return out;
  }();
  return program;
}

}  // namespace winapi
