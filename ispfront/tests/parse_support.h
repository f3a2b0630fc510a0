// Parsing whole command lines into a settings object whose IspFront folder
// is a scratch folder.
#pragma once

#include <memory>

#include "command_line.h"
#include "parse_command_line.h"
#include "test_support.h"

namespace ispfront_test {

struct Parsed {
  int result = 0;
  std::unique_ptr<ispfront::IspSettings> settings = std::make_unique<ispfront::IspSettings>();
  Output output;
  const ispfront::IspParamRecord& Param() const { return settings->param; }
  const ispfront::SignParamRecord& Sign() const { return settings->sign; }
};

// `capture`: keep what the parse printed (false leaves the output alone).
inline Parsed ParseLine(const std::string& line, const Scratch& folder, bool capture = true) {
  Parsed parsed;
  ispfront::SetFolder(*parsed.settings, ispfront::CVxQeString(folder.Path() + L"\\"));
  std::vector<std::string> words;
  EXPECT_TRUE(ispfront::SplitCommandLine(line, words));
  ispfront::WordVector vector(std::move(words));
  auto parse = [&] { parsed.result = ispfront::ParseCommandLine(*parsed.settings, vector.Count(), vector.Words()); };
  if (capture) {
    parsed.output = Capture(parse);
  } else {
    parse();
  }
  return parsed;
}

inline std::wstring Wide(const wchar_t* field) { return std::wstring(field); }

}  // namespace ispfront_test
