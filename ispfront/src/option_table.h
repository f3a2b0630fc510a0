// The command line's long options, in the parser's table order, with what
// each one brings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cmd_line_parse.h"
#include "raw_options.h"

namespace ispfront {

enum class OptionKind {
  kCommand,          // a command word: its bit into the command mask
  kSignType,         // sw, hw
  kVersionLocation,  // reg ... foreground (userdefined takes the mode text)
  kReadWrite,        // read, write (write takes the merge write data)
  kSwitch,           // sets a value
  kText,             // a text kept for validation
  kFwFile,           // fw, fw1 to fw9
  kBank,             // bank, bank1 to bank9
  kSearchFw,
  kEnum,     // one of a few exact words
  kSetTime,  // udsettime
};

struct EnumValue {
  const char* text;
  std::int32_t value;
};

struct OptionSpec {
  const char* name;
  OptionKind kind;
  std::int32_t value = 0;  // the bit, switch value or firmware index
  std::string RawOptionValues::*text = nullptr;
  std::int32_t RawOptionValues::*number = nullptr;
  std::span<const EnumValue> values = {};
  const char* refusal = nullptr;  // message for any other enumerated value
};

// The 114 entries, in table order.
std::span<const OptionSpec> OptionTable();

// The parser's entries for the table: flag entries store through the flag
// variables of `raw`, every other entry returns kOptionCodeBase + its index.
inline constexpr std::int32_t kOptionCodeBase = 0x100;
std::vector<LongOption> LongOptionsFor(RawOptionValues& raw);

}  // namespace ispfront
