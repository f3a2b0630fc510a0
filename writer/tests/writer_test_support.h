// Helpers shared by Writer's tests: narrow paths of scratch files, machine
// descriptions, and the log the writer writes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_path.h"
#include "sim/world.h"
#include "test_paths.h"
#include "writer/core/config_provider.h"
#include "writer/core/logger.h"

namespace writer_test {

// Writer takes narrow paths; the scratch folders have ASCII names.
inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

inline std::string ReadText(const std::string& path) {
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(platform::HostPath(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, std::string_view text) {
  std::ofstream out(platform::HostPath(path), std::ios::binary | std::ios::trunc);
  out << text;
}

// A name for this test's scratch folder: tests run side by side in processes of their own.
inline std::wstring ScratchName(std::wstring_view prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '-';
  return std::wstring(prefix) + L"-" + std::wstring(name.begin(), name.end());
}

inline void LoadMachine(std::string_view json) {
  const std::string problem = sim::World::Get().LoadText(json, "test machine");
  ASSERT_EQ(problem, "");
}

// The writer's log at every level, in a scratch folder, for tests that check
// what was written.
class LogFile {
 public:
  LogFile() : folder_(ScratchName(L"log")) {
    path_ = Narrow(folder_ / L"writer.log");
    EXPECT_TRUE(writer::core::Logger::Instance().Initialize(path_, 1 << 20, 1));
    writer::core::Logger::Instance().SetLevel(writer::core::LogLevel::Trace);
  }
  ~LogFile() { writer::core::Logger::Instance().Shutdown(); }

  std::string Text() const {
    writer::core::Logger::Instance().Shutdown();  // flushes and closes, so the file is complete
    return ReadText(path_);
  }
  const std::string& Path() const { return path_; }

 private:
  ::test::ScratchFolder folder_;
  std::string path_;
};

}  // namespace writer_test
