/*
 * Formats value as zero-padded lower-case hexadecimal through fmt.
 */
#include "writer/core/hex.h"

#include <fmt/format.h>

namespace writer::core {

std::string Hex(std::uint64_t value, int minDigits) { return fmt::format("{:0{}x}", value, minDigits); }

}  // namespace writer::core
