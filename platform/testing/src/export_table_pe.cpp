// The PE export directory: DOS header, NT headers, the export entry of the
// data directories, then the name table, each address turned into a file
// offset through the section table.
#include <windows.h>

#include <algorithm>

#include "image_bytes.h"

namespace platform::testing {

namespace {

// The data directories, wherever the optional header of a 32-bit or a
// 64-bit image keeps them.
template <typename OptionalHeader>
std::optional<IMAGE_DATA_DIRECTORY> ExportEntryOf(const ImageBytes& image, std::uint64_t optionalHeader) {
  // NumberOfRvaAndSizes bounds the DataDirectory array, so an image whose count does not reach the
  // export slot has no export entry.
  const auto header = image.At<OptionalHeader>(optionalHeader);
  if (!header || header->NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT) return std::nullopt;
  return header->DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
}

// Walks a PE image from the DOS header to the export name table. ExportedNames must run first,
// because it sets sections_ and sectionCount_, which FileOffset and At need to turn relative
// virtual addresses into file offsets.
class PeImage {
 public:
  explicit PeImage(const ImageBytes& image) : image_(image) {}

  std::vector<std::string> ExportedNames() {
    const auto dos = image_.At<IMAGE_DOS_HEADER>(0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return {};
    // e_lfanew is read as unsigned 32 bits, so a negative value becomes a large offset that
    // image_.At rejects.
    const std::uint64_t nt = static_cast<std::uint32_t>(dos->e_lfanew);
    const auto signature = image_.At<DWORD>(nt);
    const auto file = image_.At<IMAGE_FILE_HEADER>(nt + sizeof(DWORD));
    if (!signature || *signature != IMAGE_NT_SIGNATURE || !file) return {};
    const std::uint64_t optional = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    // The section table begins right after the optional header, at the size the file header
    // declares rather than at a fixed struct size.
    sections_ = optional + file->SizeOfOptionalHeader;
    sectionCount_ = file->NumberOfSections;

    const auto magic = image_.At<WORD>(optional);
    if (!magic) return {};
    // The magic picks the 64-bit or 32-bit layout. Any other magic gives no entry, and so an empty
    // list.
    const auto entry = *magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC ? ExportEntryOf<IMAGE_OPTIONAL_HEADER64>(image_, optional)
                       : *magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC ? ExportEntryOf<IMAGE_OPTIONAL_HEADER32>(image_, optional)
                                                                 : std::nullopt;
    // A zero directory address means the image exports nothing.
    if (!entry || !entry->VirtualAddress) return {};
    const auto directory = At<IMAGE_EXPORT_DIRECTORY>(entry->VirtualAddress);
    if (!directory) return {};

    std::vector<std::string> names;
    // An unreadable name pointer or name abandons the whole list and returns it empty, not
    // partial.
    for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
      const auto nameAddress = At<DWORD>(directory->AddressOfNames + std::uint64_t{i} * sizeof(DWORD));
      const auto offset = nameAddress ? FileOffset(*nameAddress) : std::nullopt;
      const auto name = offset ? image_.TextAt(*offset) : std::nullopt;
      if (!name) return {};
      names.push_back(*name);
    }
    return names;
  }

 private:
  // Uses the first section whose span holds the address. The span is the larger of the virtual and
  // raw sizes. For example, VirtualAddress 0x1000 and PointerToRawData 0x400 map address 0x1010 to
  // offset 0x410. An address in no section gives nothing.
  std::optional<std::uint64_t> FileOffset(std::uint64_t address) const {
    for (WORD i = 0; i < sectionCount_; ++i) {
      const auto section = image_.At<IMAGE_SECTION_HEADER>(sections_ + std::uint64_t{i} * sizeof(IMAGE_SECTION_HEADER));
      if (!section) return std::nullopt;
      const std::uint64_t size = std::max<DWORD>(section->Misc.VirtualSize, section->SizeOfRawData);
      if (address >= section->VirtualAddress && address < section->VirtualAddress + size)
        return address - section->VirtualAddress + section->PointerToRawData;
    }
    return std::nullopt;
  }

  // Reads a record at a relative virtual address. The read gives nothing when the address maps to
  // no section or the record runs past the file.
  template <typename Record>
  std::optional<Record> At(std::uint64_t address) const {
    const auto offset = FileOffset(address);
    return offset ? image_.At<Record>(*offset) : std::nullopt;
  }

  // Held by reference, so the ImageBytes must outlive the PeImage.
  const ImageBytes& image_;
  std::uint64_t sections_ = 0;
  WORD sectionCount_ = 0;
};

}  // namespace

std::vector<std::string> ExportedNamesIn(const ImageBytes& image) { return PeImage(image).ExportedNames(); }

}  // namespace platform::testing
