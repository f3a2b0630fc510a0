#include "writer/core/logger.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

#include "platform/host_path.h"

namespace writer::core {

namespace {

constexpr const char* kLoggerName = "writer";
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] %v";

spdlog::level::level_enum ToSpdlog(LogLevel level) {
  return static_cast<spdlog::level::level_enum>(NormalizeLogLevel(level));
}

}  // namespace

Logger& Logger::Instance() {
  static Logger instance;
  return instance;
}

// spdlog's registry is made first, so it outlives this logger at exit, when
// Shutdown still drops the name from it.
Logger::Logger() { spdlog::details::registry::instance(); }

Logger::~Logger() { Shutdown(); }

bool Logger::Initialize(const std::string& filePath, std::size_t maxFileSize, std::size_t maxFiles) {
  if (initialized_) Shutdown();
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(platform::HostNarrowPath(filePath),
                                                                       maxFileSize, maxFiles, false);
    auto logger = std::make_shared<spdlog::logger>(kLoggerName, std::move(sink));
    logger->set_pattern(kPattern);
    logger->set_level(ToSpdlog(level_));
    logger->flush_on(spdlog::level::err);
    spdlog::register_logger(logger);
    logger_ = std::move(logger);
  } catch (const std::exception&) {
    logger_.reset();
    initialized_ = false;
    enabled_ = false;
    return false;
  }
  initialized_ = true;
  enabled_ = true;
  return true;
}

void Logger::Shutdown() {
  if (logger_) {
    try {
      logger_->flush();
      spdlog::drop(kLoggerName);
    } catch (const std::exception&) {
      // A failed last flush must not stop the shutdown.
    }
    logger_.reset();
  }
  initialized_ = false;
  enabled_ = false;
  level_ = LogLevel::Info;
}

void Logger::Log(LogLevel level, const std::string& message) {
  if (!initialized_ || !enabled_ || !logger_) return;
  try {
    // Handed over as a plain text, never as a format string: paths may hold braces.
    logger_->log(ToSpdlog(level), spdlog::string_view_t(message));
  } catch (const std::exception&) {
    // A full disk must not stop a firmware update.
  }
}

void Logger::Trace(const std::string& message) { Log(LogLevel::Trace, message); }
void Logger::Debug(const std::string& message) { Log(LogLevel::Debug, message); }
void Logger::Info(const std::string& message) { Log(LogLevel::Info, message); }
void Logger::Warning(const std::string& message) { Log(LogLevel::Warning, message); }
void Logger::Error(const std::string& message) { Log(LogLevel::Error, message); }
void Logger::Critical(const std::string& message) { Log(LogLevel::Critical, message); }

void Logger::SetLevel(LogLevel level) {
  level_ = NormalizeLogLevel(level);
  if (logger_) logger_->set_level(ToSpdlog(level_));
}

LogLevel Logger::GetLevel() const { return level_; }
bool Logger::IsEnabled() const { return initialized_ && enabled_; }
void Logger::SetEnabled(bool enabled) { enabled_ = enabled; }

}  // namespace writer::core
