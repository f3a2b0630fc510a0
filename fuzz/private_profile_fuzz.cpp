// The private-profile (ini) reader of our Win32 layer: the input is the file.
// The sections, the keys of each and their values are read as callers read
// them, in full and into short buffers; a short answer is the full one cut,
// NUL-terminated, with the count the rules of the call give. Then a value is
// written and must read back.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "scratch.h"
#include "platform/code_page_text.h"

namespace {


struct Answer {
  std::wstring text;  // with the NULs of a list
};

Answer Read(const wchar_t* section, const wchar_t* key, const std::wstring& file, DWORD size) {
  std::vector<wchar_t> buffer(size + 1, L'\x7F7F');
  // An empty default: a section without keys answers it instead of a list.
  const DWORD count = GetPrivateProfileStringW(section, key, L"", buffer.data(), size, file.c_str());
  FUZZ_CHECK(buffer[size] == L'\x7F7F');  // nothing past the buffer
  FUZZ_CHECK(size == 0 || count < size);
  FUZZ_CHECK(size == 0 || buffer[count] == 0);
  // A list ends with two NULs: its last name's and one more, also when cut.
  const bool list = !section || !key;
  if (list && count > 0) FUZZ_CHECK(buffer[count - 1] == 0 || (count == size - 2 && buffer[count + 1] == 0));
  return {std::wstring(buffer.data(), count)};
}

// Each call looks the file up on the host again: a few names of each list
// reach all the code that more would, at a fraction of the calls.
constexpr std::size_t kNamesRead = 4;

// The first names of a NUL-separated list.
std::vector<std::wstring> Names(const std::wstring& list) {
  std::vector<std::wstring> names;
  for (std::size_t start = 0; start < list.size() && names.size() < kNamesRead;) {
    const std::size_t end = list.find(L'\0', start);
    names.push_back(list.substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return names;
}

// A short read gives a beginning of the full answer.
void CheckCut(const wchar_t* section, const wchar_t* key, const std::wstring& file, const Answer& full, DWORD size) {
  const Answer cut = Read(section, key, file, size);
  FUZZ_CHECK(full.text.compare(0, cut.text.size(), cut.text) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::wstring file = fuzz::ScratchPath("Setting.ini");
  // Settled: within the host's file-time resolution of a write, our layer
  // reads the whole file again on every call to tell whether it changed.
  fuzz::WriteSettledScratchFile("Setting.ini", data, size);
  // Room for any answer: each is made of the file's characters, one at most
  // for each byte (four in UTF-8), and NULs.
  const auto full = static_cast<DWORD>(size + 2);
  const DWORD shortSize = size ? data[0] % 8 : 0;

  const Answer sections = Read(nullptr, nullptr, file, full);
  CheckCut(nullptr, nullptr, file, sections, shortSize);
  for (const std::wstring& section : Names(sections.text)) {
    const Answer keys = Read(section.c_str(), nullptr, file, full);
    CheckCut(section.c_str(), nullptr, file, keys, shortSize);
    for (const std::wstring& key : Names(keys.text)) {
      const Answer value = Read(section.c_str(), key.c_str(), file, full);
      CheckCut(section.c_str(), key.c_str(), file, value, shortSize);
      GetPrivateProfileIntW(section.c_str(), key.c_str(), -1, file.c_str());
      // The ANSI call answers the same text in the ANSI code page.
      const std::string narrowSection = platform::ToNarrow(section, CP_ACP), narrowKey = platform::ToNarrow(key, CP_ACP);
      std::vector<char> narrow(4 * full);
      const DWORD count = GetPrivateProfileStringA(narrowSection.c_str(), narrowKey.c_str(), "", narrow.data(),
                                                   4 * full, platform::ToNarrow(file, CP_ACP).c_str());
      FUZZ_CHECK(std::string(narrow.data(), count) == platform::ToNarrow(value.text, CP_ACP));
    }
  }
  // A value written reads back, in a section and under a key the file has
  // and in a new one.
  const auto names = Names(sections.text);
  const std::wstring section = names.empty() ? L"fuzz" : names.front();
  const auto keys = Names(Read(section.c_str(), nullptr, file, full).text);
  for (const std::wstring& key : {keys.empty() ? std::wstring(L"fuzz") : keys.front(), std::wstring(L"new key")}) {
    FUZZ_CHECK(WritePrivateProfileStringW(section.c_str(), key.c_str(), L"written", file.c_str()));
    FUZZ_CHECK(Read(section.c_str(), key.c_str(), file, 16).text == L"written");
  }
  // Our layer keeps the last file it read parsed. An empty file read last
  // leaves it as the input found it, so an input frees all it took and
  // libFuzzer does not run it again to look for a leak.
  static const std::wstring empty = [] {
    fuzz::WriteScratchFile("empty.ini", "");
    return fuzz::ScratchPath("empty.ini");
  }();
  GetPrivateProfileIntW(L"fuzz", L"fuzz", 0, empty.c_str());
  return 0;
}
