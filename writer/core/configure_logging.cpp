/*
 * Applies the LOGGING keys FilePath, MaxFileSize, MaxFiles, Enabled and Level to the process-wide
 * Logger, each with its own default. Level and Enabled are applied only after Initialize succeeds,
 * because Initialize switches logging on and builds the logger with the level it held before.
 */
#include "writer/core/config_provider.h"
#include "writer/core/logger.h"

namespace writer::core {

bool ConfigureLogging(const IConfigProvider& config) {
  constexpr const char* kSection = "LOGGING";
  const std::string filePath = config.GetString(kSection, "FilePath", "writer.log");
  // 5242880 bytes is 5 × 1024 × 1024.
  const std::int32_t maxFileSize = config.GetInt(kSection, "MaxFileSize", 5242880);
  const std::int32_t maxFiles = config.GetInt(kSection, "MaxFiles", 3);
  const bool enabled = config.GetBool(kSection, "Enabled", true);
  const LogLevel level = LogLevelFromName(config.GetString(kSection, "Level", "INFO"));

  Logger& logger = Logger::Instance();
  // Read as the 32-bit library reads them: a negative number is a very large one.
  if (!logger.Initialize(filePath, static_cast<std::size_t>(static_cast<std::uint32_t>(maxFileSize)),
                         static_cast<std::size_t>(static_cast<std::uint32_t>(maxFiles))))
    return false;
  logger.SetLevel(level);
  logger.SetEnabled(enabled);
  return true;
}

}  // namespace writer::core
