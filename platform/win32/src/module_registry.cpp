#include "module_registry.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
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
HMODULE BaseOf(const dl_phdr_info& info) {
  ElfW(Addr) lowest = ~ElfW(Addr){0};
  for (int i = 0; i < info.dlpi_phnum; ++i)
    if (info.dlpi_phdr[i].p_type == PT_LOAD && info.dlpi_phdr[i].p_vaddr < lowest) lowest = info.dlpi_phdr[i].p_vaddr;
  return lowest == ~ElfW(Addr){0} ? nullptr : reinterpret_cast<HMODULE>(info.dlpi_addr + lowest);
}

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
        walk.base = BaseOf(*info);
        return walk.base ? 1 : 0;
      },
      &walk);
  return walk.base;
}

std::string_view FileName(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// An object as its dynamic section names it: its own name, if it gives one,
// and the names of the objects it needs.
struct NamedObject {
  HMODULE base;
  std::string_view path;
  std::string_view soname;
  std::vector<std::string_view> needed;
};

NamedObject ReadNames(const dl_phdr_info& info, std::string_view path) {
  NamedObject object{BaseOf(info), path, {}, {}};
  const ElfW(Dyn)* dynamic = nullptr;
  for (int i = 0; i < info.dlpi_phnum; ++i)
    if (info.dlpi_phdr[i].p_type == PT_DYNAMIC)
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
  if (!dynamic) return object;
  ElfW(Addr) strings = 0;
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry)
    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
  if (!strings) return object;
  // The loader has made the address absolute where the section is writable.
  if (strings < info.dlpi_addr) strings += info.dlpi_addr;
  const char* text = reinterpret_cast<const char*>(strings);
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_NEEDED) object.needed.emplace_back(text + entry->d_un.d_val);
    if (entry->d_tag == DT_SONAME) object.soname = text + entry->d_un.d_val;
  }
  return object;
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

// The loader lists the objects in the order it loaded them, the program
// first; each object the program came with after one that needs it.
bool CameWithTheProgram(HMODULE base) {
  std::vector<NamedObject> objects;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto& objects = *static_cast<std::vector<NamedObject>*>(data);
        objects.push_back(ReadNames(*info, objects.empty() ? std::string_view(ProgramPath())
                                                           : std::string_view(info->dlpi_name ? info->dlpi_name : "")));
        return 0;
      },
      &objects);
  std::vector<const NamedObject*> withProgram;
  for (const NamedObject& object : objects) {
    const auto needs = [&](const NamedObject* by) {
      return std::ranges::any_of(by->needed, [&](std::string_view name) {
        return name == object.soname || FileName(name) == FileName(object.path);
      });
    };
    if (withProgram.empty() || std::ranges::any_of(withProgram, needs)) withProgram.push_back(&object);
  }
  return std::ranges::any_of(withProgram, [&](const NamedObject* object) { return object->base == base; });
}

HMODULE MainProgram() {
  static const HMODULE program = FindModule([](std::string_view) { return true; });
  return program;
}

}  // namespace winapi
