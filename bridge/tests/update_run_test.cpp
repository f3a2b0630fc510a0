// LumoBridge updating a simulated monitor through the real Writer: the flash
// must hold the image the named file holds, whatever happens to the output.
#include <gtest/gtest.h>

#include "update_folder.h"

namespace bridge_test {
namespace {

using platform::testing::ExitStatusOf;

constexpr std::size_t kImageSize = 16 * 1024;

// `| head`: a reader that goes away must not stop the update half way.
TEST(UpdateRun, CompletesWhenTheReaderOfItsOutputHasGone) {
  UpdateFolder folder;
  const std::string image = FirmwareImage(kImageSize, 1);
  folder.Write(L"firmware.bin", image);

  const auto outcome = folder.RunWithClosedOutput({L"upgrade", L"--firmware", L"firmware.bin"});

  EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardError;
  EXPECT_TRUE(folder.FlashHead(image.size()) == image) << "the flash does not hold the image";
}

// Names whose bytes are not UTF-8 on Linux (þ and ÿ in code page 1252): each
// names its own file, and a third that is not there names none.
TEST(UpdateRun, NeighbourNamesOutsideUtf8EachFlashTheirOwnFile) {
  UpdateFolder folder;
  const std::string first = FirmwareImage(kImageSize, 1), second = FirmwareImage(kImageSize, 2);
  const std::wstring firstName = FromAnsi("fw\xFE.bin"), secondName = FromAnsi("fw\xFF.bin");
  folder.Write(firstName, first);
  folder.Write(secondName, second);

  for (const auto& [name, image] : {std::pair{firstName, first}, std::pair{secondName, second}, std::pair{firstName, first}}) {
    const auto outcome = folder.Run({L"upgrade", L"--firmware", name});
    EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardOutput;
    EXPECT_TRUE(folder.FlashHead(image.size()) == image) << "the flash does not hold the image";
  }
  const auto missing = folder.Run({L"upgrade", L"--firmware", FromAnsi("fw\xFD.bin")});
  EXPECT_EQ(missing.exitStatus, ExitStatusOf(2001));
  EXPECT_NE(missing.standardOutput.find("\"code\":2001"), std::string::npos) << missing.standardOutput;
}

// "€" is 0x80 in code page 1252: the path Writer gets is narrow, in the ANSI
// code page, and must still name the folder.
TEST(UpdateRun, FindsTheFirmwareUnderAFolderNamedOutsideAscii) {
  UpdateFolder folder;
  const std::string image = FirmwareImage(kImageSize, 3);
  std::filesystem::create_directory(platform::HostPath(folder / L"f\u20AC"));
  folder.Write(L"f\u20AC\\firmware.bin", image);

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"f\u20AC\\firmware.bin"});

  EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardOutput;
  EXPECT_TRUE(folder.FlashHead(image.size()) == image) << "the flash does not hold the image";
}

// Started from another folder than its own: Writer there, found by Windows'
// own search after the system folders; or Writer, NvtI2C.dll and the
// simulated PC's modules beside LumoBridge, as shipped, found there with the
// working folder out of the search.
class UpdateRunStartedElsewhere : public ::testing::TestWithParam<Layout> {};

TEST_P(UpdateRunStartedElsewhere, UpdatesTheMonitor) {
  UpdateFolder folder(GetParam());
  const std::string image = FirmwareImage(kImageSize, 5);
  folder.Write(L"firmware.bin", image);

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"firmware.bin"});

  EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardOutput << outcome.standardError;
  EXPECT_TRUE(folder.FlashHead(image.size()) == image) << "the flash does not hold the image";
}

INSTANTIATE_TEST_SUITE_P(Layouts, UpdateRunStartedElsewhere,
                         ::testing::Values(Layout::ProgramApart, Layout::StartedElsewhere),
                         [](const auto& info) {
                           return std::string(info.param == Layout::ProgramApart ? "WriterInTheWorkingFolder"
                                                                                 : "AsShipped");
                         });

}  // namespace
}  // namespace bridge_test
