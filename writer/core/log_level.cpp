/*
 * Converts raw numbers and names into LogLevel. NormalizeLogLevel keeps the logger's cast to
 * spdlog's levels within 0 to 6. LogLevelFromName compares exactly, so a lower-case "debug" falls
 * through to Info.
 */
#include "writer/core/log_level.h"

#include <array>
#include <utility>

namespace writer::core {

LogLevel NormalizeLogLevel(LogLevel level) {
  const auto value = static_cast<std::int32_t>(level);
  return value >= 0 && value <= 6 ? level : LogLevel::Info;
}

LogLevel LogLevelFromName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, LogLevel>, 7> kNames{{
      {"TRACE", LogLevel::Trace},
      {"DEBUG", LogLevel::Debug},
      {"INFO", LogLevel::Info},
      {"WARNING", LogLevel::Warning},
      {"ERROR", LogLevel::Error},
      {"CRITICAL", LogLevel::Critical},
      {"OFF", LogLevel::Off},
  }};
  for (const auto& [text, level] : kNames)
    if (text == name) return level;
  return LogLevel::Info;
}

}  // namespace writer::core
