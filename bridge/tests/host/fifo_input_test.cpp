// What only a Linux host can hand LumoBridge: a FIFO where a file is read.
// Opening one for reading would wait for a writer for ever; it is no file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../update_folder.h"

namespace bridge_test {
namespace {

TEST(UpdateRunOnHost, FirmwareNamingAFifoIsRefusedAtOnce) {
  UpdateFolder folder;
  ASSERT_EQ(mkfifo(platform::HostPath(folder / L"firmware.bin").c_str(), 0600), 0);

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"firmware.bin"});

  EXPECT_EQ(outcome.exitStatus, platform::testing::ExitStatusOf(2004));
  EXPECT_NE(outcome.standardOutput.find("\"code\":2004"), std::string::npos) << outcome.standardOutput;
}

// Writer reads its writer.ini from the current folder; one that is no file
// is one that is missing, and the update runs without a log.
TEST(UpdateRunOnHost, WriterIniNamingAFifoIsTakenAsMissing) {
  UpdateFolder folder;
  const std::string image = FirmwareImage(16 * 1024, 4);
  folder.Write(L"firmware.bin", image);
  ASSERT_EQ(mkfifo(platform::HostPath(folder / L"writer.ini").c_str(), 0600), 0);

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"firmware.bin"});

  EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardOutput << outcome.standardError;
  const std::string& output = outcome.standardOutput;
  ASSERT_TRUE(output.ends_with("\n")) << output;
  const std::string lastLine = output.substr(output.rfind('\n', output.size() - 2) + 1);  // the first when alone
  EXPECT_TRUE(lastLine.starts_with(R"({"kind":"completed","success":true,)")) << output;
  EXPECT_TRUE(folder.FlashHead(image.size()) == image) << "the flash does not hold the image";
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(folder / L"writer.log")));
}

}  // namespace
}  // namespace bridge_test
