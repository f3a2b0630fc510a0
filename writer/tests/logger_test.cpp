/*
 * Tests the process-wide Logger as configured from a LOGGING section of an INI file. The Logging
 * fixture writes that file into a scratch folder made for each test, loads it through
 * IniConfigProvider and passes it to ConfigureLogging. Each test then writes lines through
 * Logger::Instance() and reads the file back. LogText shuts the logger down before reading, and
 * Shutdown also puts the singleton back into its disabled, Info-level state, as the last test
 * checks. That lets each test start from the same point.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "writer_test_support.h"

namespace {

using writer::core::ConfigureLogging;
using writer::core::ErrorCode;
using writer::core::IniConfigProvider;
using writer::core::Logger;
using writer::core::LogLevel;
using writer_test::Narrow;
using writer_test::ReadText;
using writer_test::WriteText;

class Logging : public ::testing::Test {
 protected:
  // Configures the logger from a writer.ini with this LOGGING section body;
  // FilePath is set to the scratch folder's writer.log unless the body names one.
  bool Configure(const std::string& body) {
    const std::string ini = Narrow(folder_ / L"writer.ini");
    // A body that sets its own FilePath gets no default one, so only one FilePath line is written.
    // Configure("Level = DEBUG\n") writes "[LOGGING]\nFilePath = <scratch>/writer.log\nLevel =
    // DEBUG\n".
    const bool namesPath = body.find("FilePath") != std::string::npos;
    WriteText(ini, "[LOGGING]\n" + (namesPath ? std::string() : "FilePath = " + log_ + "\n") + body);
    IniConfigProvider config;
    // A failed Load is reported, but the provider is still passed on, so ConfigureLogging's own
    // result is what the caller sees.
    EXPECT_EQ(config.Load(ini), ErrorCode::Success);
    return ConfigureLogging(config);
  }

  // Writes one line per level, each naming its own level in the text, so a test can tell which
  // levels passed the filter.
  static void WriteOneOfEach() {
    Logger& log = Logger::Instance();
    log.Trace("Test::Run() - trace line");
    log.Debug("Test::Run() - debug line");
    log.Info("Test::Run() - info line");
    log.Warning("Test::Run() - warning line");
    log.Error("Test::Run() - error line");
    log.Critical("Test::Run() - critical line");
  }

  // The log as written, once the logger has let go of it.
  std::string LogText() {
    // Shutdown comes before the read so the whole log is in the file, and it leaves the logger
    // reset for the next test.
    Logger::Instance().Shutdown();
    return ReadText(log_);
  }

  // A fresh folder per test keeps logs and rotated files from earlier tests out of the checks.
  test::ScratchFolder folder_{writer_test::ScratchName(L"logging")};
  std::string log_ = Narrow(folder_ / L"writer.log");
};

TEST_F(Logging, ASettingsFileWithLevelSizeAndCountWritesLinesInThePattern) {
  ASSERT_TRUE(Configure("Level = DEBUG\nMaxFileSize = 65536\nMaxFiles = 2\n"));
  EXPECT_TRUE(Logger::Instance().IsEnabled());
  EXPECT_EQ(Logger::Instance().GetLevel(), LogLevel::Debug);
  WriteOneOfEach();

  const std::string text = LogText();
  // Matches a whole line: a bracketed timestamp with three-digit milliseconds, the level in
  // brackets, then the message. A trailing \r is allowed for CRLF line endings.
  const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[(\w+)\] Test::Run\(\) - (\w+) line\r?)");
  std::vector<std::string> levels;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    // The level tag must equal the word in the message, so each line was written at the level its
    // text names.
    EXPECT_EQ(m[1], m[2]);
    levels.push_back(m[1]);
  }
  // Trace is absent because Level = DEBUG drops it. The other five appear in the order they were
  // written.
  EXPECT_EQ(levels, (std::vector<std::string>{"debug", "info", "warning", "error", "critical"}));
}

// Only the exact upper-case names select a level. Lower-case "debug", an unknown "WARN" and an
// empty value all fall back to Info, so the first line written is the info line.
TEST_F(Logging, TheLevelNameMustMatchExactly) {
  struct Case {
    const char* level;
    const char* firstWritten;  // nullptr: nothing
  };
  const Case cases[] = {{"TRACE", "trace"}, {"ERROR", "error"},       {"CRITICAL", "critical"}, {"OFF", nullptr},
                        {"debug", "info"},  {"WARN", "info"},         {"", "info"}};
  for (const auto& c : cases) {
    // The log is removed first so each case reads only its own lines. Removing a file that is not
    // there is not an error.
    std::filesystem::remove(platform::HostPath(log_));
    ASSERT_TRUE(Configure(std::string("Level = ") + c.level + "\n")) << c.level;
    WriteOneOfEach();
    const std::string text = LogText();
    if (!c.firstWritten) {
      EXPECT_EQ(text, "") << c.level;
      continue;
    }
    const auto open = text.find("] [");
    ASSERT_NE(open, std::string::npos) << c.level;
    // Cuts out the first level tag. In "[ts] [info] ...", open points at "] [", open + 3 is where
    // "info" starts, and the length runs to the next ']'.
    EXPECT_EQ(text.substr(open + 3, text.find(']', open + 3) - open - 3), c.firstWritten) << c.level;
  }
}

TEST_F(Logging, EnabledNoOpensTheFileButWritesNothing) {
  ASSERT_TRUE(Configure("Enabled = No\n"));
  EXPECT_FALSE(Logger::Instance().IsEnabled());
  WriteOneOfEach();
  // Disabling still creates the log file. Only the writing is switched off.
  EXPECT_TRUE(std::filesystem::exists(platform::HostPath(log_)));
  EXPECT_EQ(LogText(), "");
}

TEST_F(Logging, AnUnknownEnabledWordKeepsTheDefault) {
  ASSERT_TRUE(Configure("Enabled = off\n"));
  EXPECT_TRUE(Logger::Instance().IsEnabled());
}

TEST_F(Logging, NoSettingsFileMeansNoLog) {
  IniConfigProvider config;
  // Without a settings file, Load reports FileNotFound and ConfigureLogging is never reached.
  EXPECT_EQ(config.Load(Narrow(folder_ / L"writer.ini")), ErrorCode::FileNotFound);
  // The library then never configures the logger: whatever is logged goes nowhere.
  WriteOneOfEach();
  EXPECT_FALSE(Logger::Instance().IsEnabled());
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(log_)));
}

TEST_F(Logging, ABrokenSettingsFileMeansNoLogAndNoCrash) {
  // A folder given as the file path, a zero size and a negative count each make Configure fail.
  // Writing afterwards must still be harmless.
  const std::string cases[] = {
      "FilePath = " + Narrow(folder_.Path()) + "\n",  // a folder, not a file
      "MaxFileSize = 0\n",
      "MaxFiles = -1\n",
  };
  for (const auto& body : cases) {
    EXPECT_FALSE(Configure(body)) << body;
    EXPECT_FALSE(Logger::Instance().IsEnabled()) << body;
    WriteOneOfEach();
  }
}

TEST_F(Logging, MessagesAreWrittenAsGiven) {
  ASSERT_TRUE(Configure(""));
  // Braces, %s and backslashes come out literally, so the message is never used as a format
  // string.
  Logger::Instance().Info("Parser::Parse() - file: C:\\fw\\{name}%s{}.bin");
  EXPECT_NE(LogText().find("] [info] Parser::Parse() - file: C:\\fw\\{name}%s{}.bin"), std::string::npos);
}

// Read while the logger still holds the file: the lines before an error
// must already be there, as a crash would leave them.
TEST_F(Logging, AnErrorOrCriticalLineIsFlushedAtOnce) {
  ASSERT_TRUE(Configure(""));
  Logger& log = Logger::Instance();
  log.Info("Test::Run() - info line");
  log.Error("Test::Run() - error line");
  // This read happens without Shutdown, so the info line before the error must already be in the
  // file.
  const std::string afterError = ReadText(log_);
  EXPECT_NE(afterError.find("] [info] Test::Run() - info line"), std::string::npos) << afterError;
  EXPECT_NE(afterError.find("] [error] Test::Run() - error line"), std::string::npos) << afterError;
  log.Critical("Test::Run() - critical line");
  EXPECT_NE(ReadText(log_).find("] [critical] Test::Run() - critical line"), std::string::npos);
}

TEST_F(Logging, TheFileRotatesAtItsSizeAndKeepsItsCount) {
  ASSERT_TRUE(Configure("MaxFileSize = 2048\nMaxFiles = 2\n"));
  // With two hundred lines of more than twenty bytes each, the text is well past 2048 bytes, so
  // the file rotates several times.
  for (int i = 0; i < 200; ++i) Logger::Instance().Info("Test::Run() - line " + std::to_string(i));
  Logger::Instance().Shutdown();
  EXPECT_TRUE(std::filesystem::exists(platform::HostPath(Narrow(folder_ / L"writer.1.log"))));
  EXPECT_TRUE(std::filesystem::exists(platform::HostPath(Narrow(folder_ / L"writer.2.log"))));
  // MaxFiles = 2 keeps writer.1.log and writer.2.log beside the live file and never a third.
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(Narrow(folder_ / L"writer.3.log"))));
  EXPECT_LE(std::filesystem::file_size(platform::HostPath(log_)), 2048u);
}

TEST_F(Logging, InitializingAgainStartsOver) {
  ASSERT_TRUE(Configure("Level = DEBUG\n"));
  // A second Configure replaces the first: the level is now Error, not Debug.
  ASSERT_TRUE(Configure("Level = ERROR\n"));
  EXPECT_EQ(Logger::Instance().GetLevel(), LogLevel::Error);
  Logger::Instance().Shutdown();
  EXPECT_EQ(Logger::Instance().GetLevel(), LogLevel::Info);
  EXPECT_FALSE(Logger::Instance().IsEnabled());
}

}  // namespace
