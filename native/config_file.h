// config.json: where it lies, how it is created, read and written.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Creates the file with the content "{}" when nothing is at `path`, or a
// folder is; a failure shows only when the file is opened later.
void CreateConfigFileIfMissing(const std::wstring& path);

struct ConfigFileContent {
  bool opened = false;
  // The document when the file holds a JSON object; empty when it holds
  // anything else (no JSON, text that is not UTF-8, another JSON value).
  std::optional<nlohmann::json> document;
};

ConfigFileContent ReadConfigFile(const std::string& ansiPath);

// Rewrites the whole file with the compact text of `document`; false when the
// file cannot be opened for writing. The text is made before the file is
// truncated, so a document that cannot be written leaves the file as it was.
bool WriteConfigFile(const std::string& ansiPath, const nlohmann::json& document);

// Compact JSON, members in ascending byte order of their keys, non-ASCII text
// as UTF-8; a text that is not valid UTF-8 has U+FFFD in place of each bad
// sequence instead of failing.
std::string CompactJson(const nlohmann::json& value);
