/*
 * Reads one value from an INI-style file a line at a time: each line has a trailing CR dropped, is
 * turned from the locale's narrow text into wide text and trimmed, and is compared with
 * "[section]" until that header is seen. From then on, every line with an "=" is split and its
 * trimmed name is compared with the key.
 */
#include "ini_reader.h"

#include <sstream>

#include "paths.h"
#include "platform/host_path.h"
#include "platform/input_file.h"
#include "transform.h"

namespace ispfront {

void TrimSpaces(std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) {
    text.clear();
    return;
  }
  // Trimming the end first keeps `first` pointing at the same character for the erase below.
  text.erase(text.find_last_not_of(L' ') + 1);
  text.erase(0, first);
}

bool ReadIniValue(const std::wstring& section, const std::wstring& key, std::wstring& value, const std::wstring& path) {
  std::ifstream in = platform::OpenInputFile(platform::HostPath(path), std::ios::binary);
  if (!in.is_open()) return false;

  const std::wstring header = L"[" + section + L"]";
  bool inSection = false;
  std::string raw;
  while (std::getline(in, raw)) {
    // Read as a text stream: a line ends in LF or CR LF.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::wstring line = LocaleToWide(raw);
    TrimSpaces(line);
    if (!inSection) {
      inSection = line == header;
      continue;
    }
    // The split is at the first "=", so "a=b=c" gives the name "a" and the value "b=c".
    const std::size_t equals = line.find(L'=');
    if (equals == std::wstring::npos) continue;
    std::wstring name = line.substr(0, equals);
    TrimSpaces(name);
    if (name != key) continue;
    value = line.substr(equals + 1);
    TrimSpaces(value);
    return true;
  }
  return false;
}

}  // namespace ispfront
