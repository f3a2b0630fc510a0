// writer.ini: a small INI reader. Sections and keys are compared byte for
// byte; the only configuration Writer reads is its LOGGING section.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "writer/core/error_code.h"

namespace writer::core {

class IConfigProvider {
 public:
  virtual ~IConfigProvider() = default;
  virtual ErrorCode Load(const std::string& path) = 0;
  virtual std::string GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const = 0;
  virtual std::int32_t GetInt(const std::string& section, const std::string& key,
                              std::int32_t defaultValue) const = 0;
  virtual bool GetBool(const std::string& section, const std::string& key, bool defaultValue) const = 0;
  virtual bool HasSection(const std::string& section) const = 0;
  virtual bool HasKey(const std::string& section, const std::string& key) const = 0;
  virtual ErrorCode Reload() = 0;
};

class IniConfigProvider final : public IConfigProvider {
 public:
  ErrorCode Load(const std::string& path) override;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& defaultValue) const override;
  std::int32_t GetInt(const std::string& section, const std::string& key,
                      std::int32_t defaultValue) const override;
  bool GetBool(const std::string& section, const std::string& key, bool defaultValue) const override;
  bool HasSection(const std::string& section) const override;
  bool HasKey(const std::string& section, const std::string& key) const override;
  ErrorCode Reload() override;

 private:
  std::string path_;
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

// Sets up the logger from the LOGGING section; true when the log file opened.
bool ConfigureLogging(const IConfigProvider& config);

}  // namespace writer::core
