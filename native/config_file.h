// config.json: where it lies, how it is created, read and written.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Makes the file with the content "{}" when nothing is at `path` (or a
// folder is, which then stays): a temporary with the text takes the free
// name, replacing nothing, or where no temporary can be made for want of
// rights or length, a new file is made (CREATE_NEW); either way a file that
// another process or object made meanwhile is left as it is. A symbolic link
// answers for itself: a dangling one's file is made through it (OPEN_ALWAYS),
// one whose file is there is left as it is. A failure shows only when the
// file is read.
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
// code page can spell, sharing reading, writing and deleting, so that no
// read holds a save back. A read that meets another's rewrite (bytes that
// are no document, an open refused for sharing) is made again every 10 ms
// for up to half a second; only the same bytes twice in a row, a pause
// apart, are taken for a file that holds no document. The backup's copy
// reads the same way.
ConfigFileContent ReadConfigFile(const std::wstring& path);

// Replaces the whole file with the compact text of `document`, through a
// new temporary of the process's own beside it (what held its name removed,
// never opened) that takes the file's security and attributes and then its
// name in one rename: the name always holds the old text or the new, and
// another hard link to the old file keeps the old text. Where the rename is
// held back past half a second, or no temporary can be made beside the file
// (for want of rights, its name too long or taken), the file is written in
// place so that it reads as the old document or the new at every moment
// (a read during the one write may meet part of each, and reads again);
// another open that writes it is waited for as a held rename is. False when
// the text is not saved (also a full disk, even for a shorter text); the
// file is then as it was, but for an in-place write that failed once begun,
// whose text stays whole in the temporary.
bool WriteConfigFile(const std::wstring& path, const nlohmann::json& document);

// Keeps a copy of a file that could not be read as a settings document beside
// it, under the name this gives, before a later write replaces it; saved as
// the file is.
std::wstring ConfigBackupPath(const std::wstring& path);
bool BackUpConfigFile(const std::wstring& path);

// Compact JSON, members in ascending byte order of their keys, non-ASCII text
// as UTF-8; a text that is not valid UTF-8 has U+FFFD in place of each bad
// sequence instead of failing.
std::string CompactJson(const nlohmann::json& value);
