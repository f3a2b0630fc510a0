// Numbers in log texts: after "0x" in lower-case hexadecimal, optionally with a
// fixed number of digits ("0x" + Hex(id, 6) gives "0xef4018").
#pragma once

#include <cstdint>
#include <string>

namespace writer::core {

std::string Hex(std::uint64_t value, int minDigits = 0);

}  // namespace writer::core
