#include "module_registry.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <vector>

namespace winapi {

namespace {

struct LoadedModule {
  HMODULE base;
  std::string path;
};

std::string ProgramPath() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

std::vector<LoadedModule> LoadedModules() {
  std::vector<LoadedModule> out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        ElfW(Addr) lowest = ~ElfW(Addr){0};
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
        if (lowest == ~ElfW(Addr){0}) return 0;
        auto* list = static_cast<std::vector<LoadedModule>*>(data);
        const bool isProgram = list->empty();
        std::string path = isProgram ? ProgramPath() : std::string(info->dlpi_name ? info->dlpi_name : "");
        if (path.empty()) return 0;  // the vDSO
        list->push_back({reinterpret_cast<HMODULE>(info->dlpi_addr + lowest), path});
        return 0;
      },
      &out);
  return out;
}

std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> ModulePathOf(HMODULE base) {
  for (const auto& m : LoadedModules())
    if (m.base == base) return m.path;
  return std::nullopt;
}

HMODULE FindLoadedModule(std::string_view wanted, bool fileNameOnly) {
  for (const auto& m : LoadedModules()) {
    const std::string_view have = fileNameOnly ? FileName(m.path) : std::string_view(m.path);
    if (have.size() == wanted.size() && strncasecmp(have.data(), wanted.data(), have.size()) == 0)
      return m.base;
  }
  return nullptr;
}

HMODULE ModuleContaining(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE MainProgram() {
  const auto modules = LoadedModules();
  return modules.empty() ? nullptr : modules.front().base;
}

}  // namespace winapi
