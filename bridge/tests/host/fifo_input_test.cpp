// What only a Linux host can hand LumoBridge: a firmware path naming a FIFO.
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

}  // namespace
}  // namespace bridge_test
