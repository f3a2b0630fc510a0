// What only the Linux build can set up: a system folder of the simulated PC
// (SIMPC_SYSTEM_FOLDER), where the simulated NvtI2C.dll lies while a library
// of its name waits in the folder LumoBridge is started from, as a download
// might. That one is a module that notes its loading in a file beside itself.
#include <windows.h>

#include <gtest/gtest.h>

#include "../update_folder.h"

namespace bridge_test {
namespace {

TEST(UpdateRunOnHost, ALibraryOfADriversNameInTheWorkingFolderIsNotLoaded) {
  UpdateFolder folder(Layout::ProgramApart);
  const test::ScratchFolder system(ScratchNameOfThisTest() + L"-system");
  std::filesystem::rename(platform::HostPath(folder / L"NvtI2C.dll"), platform::HostPath(system / L"NvtI2C.dll"));
  std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                             platform::HostPath(folder / L"NvtI2C.dll"));
  const std::string image = FirmwareImage(16 * 1024, 6);
  folder.Write(L"firmware.bin", image);

  SetEnvironmentVariableW(L"SIMPC_SYSTEM_FOLDER", system.Path().c_str());
  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"firmware.bin"});
  SetEnvironmentVariableW(L"SIMPC_SYSTEM_FOLDER", nullptr);

  EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardOutput << outcome.standardError;
  EXPECT_TRUE(folder.FlashHead(image.size()) == image) << "the flash does not hold the image";
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(folder / L"NvtI2C.dll.log"))) << "the planted one was loaded";
}

}  // namespace
}  // namespace bridge_test
