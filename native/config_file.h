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

// The file is opened by its wide name, which reaches it whatever the ANSI
// code page can spell.
ConfigFileContent ReadConfigFile(const std::wstring& path);

// Replaces the whole file with the compact text of `document`; false when it
// cannot be written, with the file as it was. The text goes whole into a
// temporary of the save's own beside the file, which then takes the file's
// place with the file's security and attributes (ReplaceFileW), so the file
// is always the old text or the new one, never a part. Where no temporary
// can be made beside it for want of rights (a folder the user may not create
// files in), or the replace is refused or another process keeps the file
// from being replaced for longer than a moment, the file is written in
// place, its room made before the first byte changes.
bool WriteConfigFile(const std::wstring& path, const nlohmann::json& document);

// Keeps a copy of a file that could not be read as a settings document beside
// it, under the name this gives, before a later write replaces it.
std::wstring ConfigBackupPath(const std::wstring& path);
bool BackUpConfigFile(const std::wstring& path);

// Compact JSON, members in ascending byte order of their keys, non-ASCII text
// as UTF-8; a text that is not valid UTF-8 has U+FFFD in place of each bad
// sequence instead of failing.
std::string CompactJson(const nlohmann::json& value);
