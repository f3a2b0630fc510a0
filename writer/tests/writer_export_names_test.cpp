// Writer's export table as the module file lists it (PE or ELF): the names
// LumoBridge and other callers bind, undecorated, and nothing else. Only the
// file is read, so the test needs no machine and runs wherever the program
// starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/export_table.h"
#include "test_paths.h"

namespace {

const std::vector<std::string> kExports = {
    // The one-call interface.
    "Writer_GetVersion", "Writer_GetVersionNumbers", "Writer_GetMonitors", "Writer_UpdateFirmware",
    "Writer_GetErrorMessage",
    // The session interface, three of its names second names of the above.
    "WriterCore_GetVersion", "WriterCore_GetVersionNumbers", "WriterCore_GetErrorMessage", "WriterCore_CreateSession",
    "WriterCore_DestroySession", "WriterCore_SetProgressCallback", "WriterCore_SetErrorCallback",
    "WriterCore_SetTargetDevice", "WriterCore_Initialize", "WriterCore_LoadRules", "WriterCore_LoadFirmware",
    "WriterCore_DetectInterface", "WriterCore_CheckPermission", "WriterCore_SetupResources", "WriterCore_BackupData",
    "WriterCore_ExecuteFlashing", "WriterCore_RetryPhase", "WriterCore_ValidateResult", "WriterCore_Deinitialize",
    "WriterCore_GetCurrentPhase", "WriterCore_IsRunning", "WriterCore_GetLastError"};

TEST(WriterExportNames, TheTableHoldsTheTwentySevenNamesAndNothingElse) {
  ASSERT_EQ(kExports.size(), 27u);
  const auto difference = platform::testing::CompareExportTable(test::ProgramFolder() + L"\\Writer.dll", kExports);
  EXPECT_EQ(difference.missing, std::vector<std::string>{});
  EXPECT_EQ(difference.unexpected, std::vector<std::string>{});
}

}  // namespace
