// The one process-wide logger of Writer. Silent until ConfigureLogging sets it
// up from writer.ini; then it writes through the spdlog logger "writer" to a
// size-rotated file. Messages start with "Class::Method() - ".
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "writer/core/log_level.h"

namespace spdlog {
class logger;
}

namespace writer::core {

class ILogger {
 public:
  virtual ~ILogger() = default;
  virtual void Log(LogLevel level, const std::string& message) = 0;
  virtual void Trace(const std::string& message) = 0;
  virtual void Debug(const std::string& message) = 0;
  virtual void Info(const std::string& message) = 0;
  virtual void Warning(const std::string& message) = 0;
  virtual void Error(const std::string& message) = 0;
  virtual void Critical(const std::string& message) = 0;
  virtual void SetLevel(LogLevel level) = 0;
  virtual LogLevel GetLevel() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class Logger final : public ILogger {
 public:
  static Logger& Instance();

  void Log(LogLevel level, const std::string& message) override;
  void Trace(const std::string& message) override;
  void Debug(const std::string& message) override;
  void Info(const std::string& message) override;
  void Warning(const std::string& message) override;
  void Error(const std::string& message) override;
  void Critical(const std::string& message) override;
  void SetLevel(LogLevel level) override;
  LogLevel GetLevel() const override;
  bool IsEnabled() const override;
  void SetEnabled(bool enabled) override;

  bool Initialize(const std::string& filePath, std::size_t maxFileSize, std::size_t maxFiles);
  void Shutdown();

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  Logger();
  ~Logger() override;

  std::shared_ptr<spdlog::logger> logger_;
  bool initialized_ = false;
  bool enabled_ = false;
  LogLevel level_ = LogLevel::Info;
};

// Short forms for the writer's components: Log().Debug("X::Y() - ...").
inline ILogger& Log() { return Logger::Instance(); }

}  // namespace writer::core
