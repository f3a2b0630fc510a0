// A module file's bytes, read with bounds checks: a record or a text at a
// file offset, or nothing when it does not lie wholly inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::testing {

class ImageBytes {
 public:
  explicit ImageBytes(std::vector<char> bytes) : bytes_(std::move(bytes)) {}

  template <typename Record>
  std::optional<Record> At(std::uint64_t offset) const {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(Record)) return std::nullopt;
    Record record;
    std::memcpy(&record, bytes_.data() + offset, sizeof record);
    return record;
  }

  // The NUL-terminated text at `offset`; nothing when it runs past the end.
  std::optional<std::string> TextAt(std::uint64_t offset) const {
    if (offset >= bytes_.size()) return std::nullopt;
    const char* begin = bytes_.data() + offset;
    const void* end = std::memchr(begin, 0, bytes_.size() - offset);
    if (!end) return std::nullopt;
    return std::string(begin, static_cast<const char*>(end));
  }

 private:
  std::vector<char> bytes_;
};

// The exported names the image holds, in table order.
std::vector<std::string> ExportedNamesIn(const ImageBytes& image);

}  // namespace platform::testing
