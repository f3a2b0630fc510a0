// config.json: where it lies, how it is created, read and written.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Creates the file with the content "{}" when nothing is at `path`, or a
// folder is; a failure shows only when the file is opened later.
void CreateConfigFileIfMissing(const std::wstring& path);

// Levels of nested objects and arrays a settings document may have, the root
// counted; a real one has three.
inline constexpr int kConfigMaxDepth = 64;

struct ConfigFileContent {
  bool opened = false;
  // The document when the file holds a JSON object; empty when it holds
  // anything else (no JSON, text that is not UTF-8, another JSON value, one
  // nested deeper than kConfigMaxDepth).
  std::optional<nlohmann::json> document;
};

ConfigFileContent ReadConfigFile(const std::string& ansiPath);

// Replaces the whole file with the compact text of `document`; false when it
// cannot be written. The text goes whole into a temporary beside the file,
// which is then renamed over it, so the file is always the old text or the
// new one, never a part (a process that dies in between leaves the old one).
bool WriteConfigFile(const std::string& ansiPath, const nlohmann::json& document);

// Keeps a copy of a file that could not be read as a settings document beside
// it, under the name this gives, before a later write replaces it.
std::string ConfigBackupPath(const std::string& ansiPath);
bool BackUpConfigFile(const std::string& ansiPath);

// Compact JSON, members in ascending byte order of their keys, non-ASCII text
// as UTF-8; a text that is not valid UTF-8 has U+FFFD in place of each bad
// sequence instead of failing.
std::string CompactJson(const nlohmann::json& value);
