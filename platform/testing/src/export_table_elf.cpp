// The ELF dynamic symbol table: the section of type SHT_DYNSYM and the
// string table it links to. A module's exports are its defined global
// symbols; weak ones are the C++ library's vague-linkage copies (type
// information and the like), which every module that uses them carries.
#include <elf.h>

#include "image_bytes.h"

namespace platform::testing {

std::vector<std::string> ExportedNamesIn(const ImageBytes& image) {
  const auto header = image.At<Elf64_Ehdr>(0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
      header->e_shentsize != sizeof(Elf64_Shdr))
    return {};
  const auto section = [&](std::uint64_t index) {
    return index < header->e_shnum ? image.At<Elf64_Shdr>(header->e_shoff + index * sizeof(Elf64_Shdr))
                                   : std::nullopt;
  };
  for (std::uint64_t i = 0; i < header->e_shnum; ++i) {
    const auto symbols = section(i);
    if (!symbols || symbols->sh_type != SHT_DYNSYM) continue;
    const auto strings = section(symbols->sh_link);
    if (!strings || symbols->sh_entsize != sizeof(Elf64_Sym)) return {};
    std::vector<std::string> names;
    for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols->sh_size; at += sizeof(Elf64_Sym)) {
      const auto symbol = image.At<Elf64_Sym>(symbols->sh_offset + at);
      if (!symbol) return {};
      if (symbol->st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol->st_info) != STB_GLOBAL) continue;
      if (symbol->st_name >= strings->sh_size) return {};
      const auto name = image.TextAt(strings->sh_offset + symbol->st_name);
      if (!name) return {};
      names.push_back(*name);
    }
    return names;
  }
  return {};
}

}  // namespace platform::testing
