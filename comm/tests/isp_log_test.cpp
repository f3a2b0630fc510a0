// The plug-ins' log (comm/common/src/isp_log.cpp): the time stamp of each
// line, and which lines the debug-log switch lets through.
#include <gtest/gtest.h>

#include "comm/comm_option.h"
#include "comm/isp_log.h"
#include "comm_test.h"

namespace {

TEST(LogTime, IsTheLocalTimeInBracketsWithABlank) {
  const SYSTEMTIME time{2024, 5, 3, 1, 9, 5, 3, 0};
  EXPECT_EQ(std::wstring(FormatLogTime(time)), L"[2024-05-01, 09:05:03] ");
}

TEST(DebugLogSwitch, LetsDebugLinesThroughOnlyWhileOn) {
  test::ScratchFolder folder(test::TestFolderName(L"comm"));
  g_strLogFilePath = (folder / L"IspLog.txt").c_str();
  for (int on : {1, 0}) {
    g_CommOption.EnableDebugLog = on;
    EXPECT_EQ(DebugLogEnabled(), on == 1);
    DebugLog(L"debug %d", on);
    LogIfEnabled(g_strLogFilePath, on ? L"if enabled 1" : L"if enabled 0");
    AlwaysLog(L"always %d", on);
  }
  EXPECT_EQ(test::LogMessages(folder / L"IspLog.txt"),
            (std::vector<std::string>{"debug 1\r\n", "if enabled 1\r\n", "always 1\r\n", "always 0\r\n"}));
}

}  // namespace
