/*
 * Parses an INI file line by line into a map of sections, each holding a map of keys to values,
 * and answers typed lookups from it. Load trims each line, skips blank lines and those starting
 * with ';' or '#', opens a section on a bracketed line, and stores key=value pairs with both sides
 * trimmed. A repeated key overwrites the earlier value. GetInt and GetBool read through GetString
 * and fall back to the default on any text they cannot read.
 */
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string_view>

#include "platform/host_path.h"
#include "platform/input_file.h"
#include "writer/core/config_provider.h"

namespace writer::core {

namespace {

// An all-blank line gives an empty view, and "  a b \r" gives "a b".
std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

ErrorCode IniConfigProvider::Load(const std::string& path) {
  // Only a file: a FIFO would hold the open, and the library, for ever.
  std::ifstream in = platform::OpenInputFile(platform::HostPath(path));
  // On failure the previous path_ and sections_ are kept.
  if (!in.is_open()) return ErrorCode::FileNotFound;

  path_ = path;
  sections_.clear();
  std::map<std::string, std::string>* current = nullptr;
  std::string raw;
  while (std::getline(in, raw)) {
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string name(Trim(line.substr(1, line.size() - 2)));
      // A section is made at once, even an empty name's, whose pairs are
      // then dropped like those before any section.
      auto& section = sections_[name];
      current = name.empty() ? nullptr : &section;
      continue;
    }
    const auto equals = line.find('=');
    // A line with no '=', or one outside any usable section, is dropped. "=x" stores x under an
    // empty key.
    if (equals == std::string_view::npos || !current) continue;
    (*current)[std::string(Trim(line.substr(0, equals)))] = std::string(Trim(line.substr(equals + 1)));
  }
  return ErrorCode::Success;
}

std::string IniConfigProvider::GetString(const std::string& section, const std::string& key,
                                         const std::string& defaultValue) const {
  const auto s = sections_.find(section);
  if (s == sections_.end()) return defaultValue;
  const auto k = s->second.find(key);
  return k == s->second.end() ? defaultValue : k->second;
}

std::int32_t IniConfigProvider::GetInt(const std::string& section, const std::string& key,
                                       std::int32_t defaultValue) const {
  // Base 10 with an optional sign. "12abc" gives 12, "abc" gives the default, and "3000000000"
  // exceeds int32 and gives the default.
  const std::string text = GetString(section, key, "");
  if (text.empty()) return defaultValue;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    return defaultValue;
  return static_cast<std::int32_t>(value);
}

bool IniConfigProvider::GetBool(const std::string& section, const std::string& key, bool defaultValue) const {
  std::string text = GetString(section, key, "");
  // Lower-cased first, so "TRUE" and "Yes" count as true. Any other text gives the default.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (text == "1" || text == "true" || text == "yes") return true;
  if (text == "0" || text == "false" || text == "no") return false;
  return defaultValue;
}

bool IniConfigProvider::HasSection(const std::string& section) const { return sections_.contains(section); }

bool IniConfigProvider::HasKey(const std::string& section, const std::string& key) const {
  const auto s = sections_.find(section);
  return s != sections_.end() && s->second.contains(key);
}

// Before any successful Load there is no path, and the answer is FileNotFound.
ErrorCode IniConfigProvider::Reload() { return path_.empty() ? ErrorCode::FileNotFound : Load(path_); }

}  // namespace writer::core
