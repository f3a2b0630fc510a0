#pragma once

#include <cstdint>
#include <string_view>

namespace writer::core {

enum class LogLevel : std::int32_t {
  Trace = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Error = 4,
  Critical = 5,
  Off = 6,
};

// Any value outside 0..6 counts as Info.
LogLevel NormalizeLogLevel(LogLevel level);

// "TRACE" ... "OFF", exact upper case; any other text is Info.
LogLevel LogLevelFromName(std::string_view name);

}  // namespace writer::core
