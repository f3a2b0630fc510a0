// The one-call road: Writer_GetMonitors, then Writer_UpdateFirmware into the
// simulated scaler, as LumoBridge drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "scaler_machine.h"
#include "writer_module.h"

namespace {

using namespace writer::test;

// One progress report from the one-call road, with its text copied so it outlives the callback.
struct Progress {
  int percent;
  std::string text;  // "<null>" for a null text
};

// The context must be a std::vector<Progress>. A null text is stored as "<null>", because a
// std::string cannot be built from a null pointer.
void __cdecl CollectProgress(const WriterProgress* progress, void* context) {
  static_cast<std::vector<Progress>*>(context)->push_back(
      {progress->percent, progress->text ? progress->text : "<null>"});
}

class Update : public ::testing::Test {
 protected:
  // Lists monitors first, as a client would, and expects exactly one. It then updates index 0 and
  // collects progress into progress_. EXPECT rather than ASSERT lets the update run even when the
  // count is wrong.
  WriterResult Flash(const std::string& path) {
    WriterMonitorInfo monitors[16] = {};
    EXPECT_EQ(writer_.GetMonitors(monitors, 16), 1);
    return writer_.UpdateFirmware(0, path.c_str(), &CollectProgress, &progress_);
  }

  ::test::ScratchFolder folder_{writer_test::ScratchName(L"writer")};
  WriterModule writer_;
  std::vector<Progress> progress_;
};

// The name is used both as the test name suffix and for printing. The scaler goes to UseScaler,
// img selects an .img file built by ImgFile instead of a raw .bin, and display is the monitor name
// GetMonitors must report.
struct RoadCase {
  const char* name;
  Scaler scaler;
  bool img;
  const char* display;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class Road : public Update, public ::testing::WithParamInterface<RoadCase> {};

// Images above 64 KiB: every page must be checked where it was written.
TEST_P(Road, FlashHoldsTheImageAfterTheUpdate) {
  const RoadCase& c = GetParam();
  UseScaler(c.scaler);
  // 200 * 1024 + 100 = 204,900 bytes, which is above 64 KiB and not a whole number of KiB.
  const std::vector<std::uint8_t> image = TestImage(200 * 1024 + 100, c.scaler.mcuId);
  const std::string path = WriteFile(folder_, c.img ? L"fw.img" : L"fw.bin", c.img ? ImgFile(image) : image);

  WriterMonitorInfo monitors[16] = {};
  ASSERT_EQ(writer_.GetMonitors(monitors, 16), 1);
  EXPECT_EQ(monitors[0].index, 0);
  EXPECT_STREQ(monitors[0].name, c.display);
  EXPECT_EQ(writer_.UpdateFirmware(0, path.c_str(), &CollectProgress, &progress_), WRITER_SUCCESS);

  EXPECT_TRUE(FlashHolds(image));
  auto& scaler = sim::NvtLibrary::Get();
  EXPECT_FALSE(scaler.InIspMode());
  // 0x1C is the status value written back by the "[01 1C]" command in the bus transcript below. A
  // failed run leaves these bits at 0.
  EXPECT_EQ(scaler.FlashStatus() & 0x7C, 0x1C);  // protected again (Winbond)
  EXPECT_FALSE(scaler.ModuleLoaded());
  // ASSERT so that front() and back() are never read from an empty vector.
  ASSERT_FALSE(progress_.empty());
  EXPECT_EQ(progress_.front().percent, 0);
  EXPECT_EQ(progress_.back().percent, 100);
  EXPECT_EQ(progress_.back().text, "Completed: Flashing completed successfully");
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, Road,
    ::testing::Values(RoadCase{"IntelBin", {1, false, 0xA870}, false, "Display 0 (Intel)"},
                      RoadCase{"IntelImg500", {1, false, 0xA310}, true, "Display 0 (Intel)"},
                      RoadCase{"NvidiaBin", {2, false, 0xA870}, false, "Display 0 (NVIDIA)"},
                      RoadCase{"NvidiaDisplayPortImg", {2, true, 0xA870}, true, "Display 0 (NVIDIA)"},
                      RoadCase{"NvidiaBin500", {2, false, 0xA500}, false, "Display 0 (NVIDIA)"},
                      RoadCase{"AmdBin", {3, false, 0xA870}, false, "Display 0 (AMD)"},
                      RoadCase{"AmdImg", {3, false, 0x6873}, true, "Display 0 (AMD)"},
                      RoadCase{"AmdBin500", {3, false, 0xA310}, false, "Display 0 (AMD)"},
                      RoadCase{"AmdDisplayPortImg500", {3, true, 0xA511}, true, "Display 0 (AMD)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The percentages never decrease across the 33 reports, and each text is the phase name, a colon
// and the step. The first report is always 0 and the last two are 100.
TEST_F(Update, ProgressGoesFrom0To100WithPhaseAndStepTexts) {
  UseScaler({});
  const std::string path = WriteFile(folder_, L"small.bin", TestImage(1000));
  ASSERT_EQ(Flash(path), WRITER_SUCCESS);
  std::vector<int> percents;
  for (const Progress& p : progress_) percents.push_back(p.percent);
  EXPECT_EQ(percents, (std::vector<int>{0,  1,  2,  2,  3,  3,  4,  5,  5,  6,  7,  8,  10, 11, 12, 12, 12,
                                        13, 14, 18, 18, 31, 31, 31, 58, 86, 86, 96, 98, 98, 99, 100, 100}));
  std::vector<std::string> texts;
  for (const Progress& p : progress_) texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Initializing: Initializing",
                       "Initializing: Checking transport connection",
                       "Initializing: Transport connected",
                       "Loading Rules: Loading Rules",
                       "Loading Rules: Rules loaded (or skipped)",
                       "Loading Firmware: Loading Firmware",
                       "Loading Firmware: Loading firmware",
                       "Loading Firmware: Firmware loaded successfully",
                       "Detecting Interface: Detecting Interface",
                       "Detecting Interface: Entering ISP mode",
                       "Detecting Interface: Identifying MCU",
                       "Detecting Interface: Detecting Flash",
                       "Detecting Interface: Interface detected successfully",
                       "Checking Permission: Checking Permission",
                       "Checking Permission: No rules - all updates allowed",
                       "Setting Up Resources: Setting Up Resources",
                       "Setting Up Resources: Entering ISP mode",
                       "Setting Up Resources: Unlocking flash",
                       "Setting Up Resources: Resources setup complete",
                       "Erasing: Erasing",
                       "Erasing: Erasing flash...",
                       "Erasing: Erase complete",
                       "Programming: Programming",
                       "Programming: Programming flash...",
                       "Programming: Programmed page 1/2",
                       "Programming: Programmed page 2/2",
                       "Verifying: Verifying",
                       "Verifying: Verification complete",
                       "Deinitializing: Deinitializing",
                       "Deinitializing: Locking flash",
                       "Deinitializing: Exiting ISP mode",
                       "Deinitializing: Deinitialize complete",
                       "Completed: Flashing completed successfully",
                   }));
}

// Everything that goes over the bus once the display is found, in order: one
// extra call per page would show as surely as a wrong byte.
TEST_F(Update, BusTranscriptOfOneUpdate) {
  UseScaler({});
  const std::string path = WriteFile(folder_, L"small.bin", TestImage(1000));
  // Clearing the recorder limits the transcript to this update. The SetSpeed filter below then
  // drops the display search that precedes the session.
  sim::World::Get().TheRecorder().Clear();
  ASSERT_EQ(writer_.UpdateFirmware(0, path.c_str(), nullptr, nullptr), WRITER_SUCCESS);
  std::vector<std::string> calls;
  bool inSession = false;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("nvt")) {
    // inSession latches true at the first SetSpeed and stays true for every later call.
    inSession = inSession || c.call == "SetSpeed";
    if (inSession) calls.push_back(c.call + " " + c.detail);
  }
  // The flash id is read as three bytes from F880 through F882 after the "[9F] read=3" command.
  // The flash is unlocked with "[06]" then "[01 00]" before the erase and locked again after. Each
  // page write is followed by exactly one checksum of the same page.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "SetSpeed port=0 khz=100",
                       "ISPSetISPMode mode=1 [] delay=1000",
                       // NT68870A: table G, then two masked registers, the clock and F01C.
                       "ISPWriteSRAM addr=F054 value=00 timing=10",
                       "ISPWriteSRAM addr=F04F value=11 timing=10",
                       "ISPWriteSRAM addr=F050 value=90 timing=10",
                       "ISPWriteSRAM addr=F053 value=83 timing=10",
                       "ISPWriteSRAM addr=8B57 value=FF timing=10",
                       "ISPWriteSRAM addr=8B04 value=00 timing=10",
                       "ISPWriteSRAM addr=80D0 value=41 timing=10",
                       "ISPWriteSRAM addr=8B46 value=00 timing=10",
                       "ISPWriteSRAM addr=F022 value=00 timing=10",
                       "ISPWriteSRAM addr=F024 value=00 timing=10",
                       "ISPReadSRAM addr=8C88 timing=10",
                       "ISPWriteSRAM addr=8C88 value=00 timing=10",
                       "ISPReadSRAM addr=F0B5 timing=10",
                       "ISPWriteSRAM addr=F0B5 value=00 timing=10",
                       "ISPWriteSRAM addr=F04C value=30 timing=10",
                       "ISPWriteSRAM addr=F01C value=48 timing=10",
                       "ISPSPICmd [9F] read=3 timing=20",
                       "ISPReadSRAM addr=F880 timing=20",
                       "ISPReadSRAM addr=F881 timing=20",
                       "ISPReadSRAM addr=F882 timing=20",
                       "ISPSPICmd [06] read=0 timing=20",
                       "ISPSPICmd [01 00] read=0 timing=20",
                       "ISPChipErase timing=10000",  // W25Q16
                       "ISPWritePage cmd=0001 page=0000 timing=20 sum=0DAF",
                       "ISPGetChecksum page=0000 timing=5",
                       "ISPWritePage cmd=0001 page=0002 timing=20 sum=074F",
                       "ISPGetChecksum page=0002 timing=5",
                       "ISPSPICmd [06] read=0 timing=20",
                       "ISPSPICmd [01 1C] read=0 timing=20",
                       "ISPSetISPMode mode=0 [] delay=5",
                       "Close ",
                       "DllMain detach",
                   }));
}

// Over AMD a 500-family page goes out in four pieces that all name the page.
TEST_F(Update, AmdSends500FamilyPagesInFourPiecesToThePagesAddress) {
  // From the chip erase on, the loop keeps ISP calls other than the erase and SPI commands. It
  // cuts off the " sum=" part so the four pieces of a page compare equal. When a call has no sum,
  // find returns npos and substr keeps the whole detail.
  UseScaler({3, false, 0xA310});
  const std::vector<std::uint8_t> image = TestImage(1000);
  const std::string path = WriteFile(folder_, L"small.bin", image);
  sim::World::Get().TheRecorder().Clear();
  ASSERT_EQ(writer_.UpdateFirmware(0, path.c_str(), nullptr, nullptr), WRITER_SUCCESS);
  std::vector<std::string> calls;
  bool programming = false;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("nvt")) {
    programming = programming || c.call == "ISPChipErase";
    if (programming && c.call.starts_with("ISP") && c.call != "ISPChipErase" && c.call != "ISPSPICmd")
      calls.push_back(c.call + " " + c.detail.substr(0, c.detail.find(" sum=")));
    // The first SPI command after the erase ends the collection, so the lock commands and ISP exit
    // are not part of the expected list.
    if (c.call == "ISPSPICmd" && programming) break;  // locking the flash again
  }
  const std::string piece0 = "ISP_500WritePage cmd=0000 addr=000000 timing=15";
  const std::string piece1 = "ISP_500WritePage cmd=0000 addr=000200 timing=15";
  // The mode value is sent once, before any page. Every piece carries its page's start address,
  // 0x000000 or 0x000200, and one checksum per page uses that same address.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "ISPSetMultiFunc value=20 timing=5",
                       piece0, piece0, piece0, piece0,
                       "ISP_500GetChecksum addr=000000 timing=5",
                       piece1, piece1, piece1, piece1,
                       "ISP_500GetChecksum addr=000200 timing=5",
                   }));
  EXPECT_TRUE(FlashHolds(image));
}

TEST_F(Update, ASmallerImageLeavesTheRestOfTheFlashErased) {
  UseScaler({});
  // The first update fills far more flash than the second. The check runs only after the smaller
  // update.
  ASSERT_EQ(Flash(WriteFile(folder_, L"big.bin", TestImage(300 * 1024, 7))), WRITER_SUCCESS);
  const std::vector<std::uint8_t> small = TestImage(5000, 8);
  ASSERT_EQ(Flash(WriteFile(folder_, L"small.bin", small)), WRITER_SUCCESS);
  EXPECT_TRUE(FlashHolds(small));
}

TEST_F(Update, WithoutCallbackTheUpdateStillRuns) {
  UseScaler({});
  const std::vector<std::uint8_t> image = TestImage(4096);
  const std::string path = WriteFile(folder_, L"fw.bin", image);
  EXPECT_EQ(writer_.UpdateFirmware(0, path.c_str(), nullptr, nullptr), WRITER_SUCCESS);
  EXPECT_TRUE(FlashHolds(image));
}

// Probing happens even with a null array or a capacity of 0, and the count is still returned. The
// -7 values show that slots beyond the capacity, or beyond the one display, are left untouched.
TEST_F(Update, GetMonitorsProbesEvenWithoutRoomAndReportsAtMostOneDisplay) {
  UseScaler({});
  EXPECT_EQ(writer_.GetMonitors(nullptr, 0), 1);
  WriterMonitorInfo monitors[2] = {{-7, nullptr}, {-7, nullptr}};
  EXPECT_EQ(writer_.GetMonitors(monitors, 0), 1);
  EXPECT_EQ(monitors[0].index, -7);
  EXPECT_EQ(writer_.GetMonitors(monitors, 2), 1);
  EXPECT_STREQ(monitors[0].name, "Display 0 (NVIDIA)");
  EXPECT_EQ(monitors[1].index, -7);
  EXPECT_FALSE(sim::NvtLibrary::Get().ModuleLoaded());
}

TEST_F(Update, TheFirstPlatformThatAnswersIsTheDisplay) {
  sim::NvtSetup setup;
  // Two links here answer. NVIDIA is reported although it is not listed first, so the order of
  // setup.links does not decide which display is chosen.
  setup.links = {{3, false, true}, {1, false, false}, {2, false, true}};
  sim::NvtLibrary::Get().Configure(setup);
  WriterMonitorInfo monitors[1] = {};
  EXPECT_EQ(writer_.GetMonitors(monitors, 1), 1);
  EXPECT_STREQ(monitors[0].name, "Display 0 (NVIDIA)");
}

// Indices 0 and 5 are accepted and both flash the single display. Indices 6 and -1 are refused
// before the library is ever loaded.
TEST_F(Update, IndexMustNameASupportedPlatformButDoesNotChooseTheDisplay) {
  UseScaler({});
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(100));
  EXPECT_EQ(writer_.UpdateFirmware(6, path.c_str(), nullptr, nullptr), WRITER_ERR_NO_DISPLAY_FOUND);
  EXPECT_EQ(writer_.UpdateFirmware(-1, path.c_str(), nullptr, nullptr), WRITER_ERR_NO_DISPLAY_FOUND);
  EXPECT_EQ(sim::NvtLibrary::Get().ModuleLoads(), 0);
  EXPECT_EQ(writer_.UpdateFirmware(5, path.c_str(), nullptr, nullptr), WRITER_SUCCESS);
}

struct FailureCase {
  const char* name;
  Scaler scaler;
  std::vector<sim::FaultRule> faults;
  WriterResult code;
  const char* message;
  // A value of 0 means the fault is detected before any erase. A value of 3 means every attempt of
  // a phase that fails from the erase on starts a new erase.
  int erases;  // chip erases the update may start
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public Update, public ::testing::WithParamInterface<FailureCase> {};

// A fault gives its code and never a success, and nothing is erased before
// the chips are known.
TEST_P(Failure, GivesItsCodeAndText) {
  const FailureCase& c = GetParam();
  UseScaler(c.scaler);
  // The faults are added after UseScaler and before Flash, so they apply to this update only.
  for (const auto& fault : c.faults) sim::World::Get().TheFaults().Add(fault);
  const std::vector<std::uint8_t> image = TestImage(3000);
  EXPECT_EQ(Flash(WriteFile(folder_, L"fw.bin", image)), c.code);
  EXPECT_STREQ(writer_.GetErrorMessage(c.code), c.message);
  // Comparing counts, a fault that hits only once costs two erases in total, as in
  // APhaseThatFailsOnceIsRunAgain. A lasting fault costs three.
  EXPECT_EQ(writer_test::CallsOf("ISPChipErase"), c.erases);
  // The module is unloaded even after a failed update.
  EXPECT_FALSE(sim::NvtLibrary::Get().ModuleLoaded());
  ASSERT_FALSE(progress_.empty());
  EXPECT_NE(progress_.back().percent, 100);
}

// UnknownMcu, UnknownFlash, IspEntryNeverAnswers and FlashIdUnreadable fail before any erase. The
// other four fail at or after the erase. WritesDoNotTake lets the page writes return normally and
// fails only when the checksum is compared.
INSTANTIATE_TEST_SUITE_P(
    Faults, Failure,
    ::testing::Values(
        FailureCase{"UnknownMcu", {2, false, 0xA200}, {}, 3003, "Unknown MCU type", 0},
        FailureCase{"UnknownFlash", {2, false, 0xA870, {0x12, 0x34, 0x15}}, {}, 3004, "Unknown flash type", 0},
        FailureCase{"IspEntryNeverAnswers", {}, {{"nvt.ISPSetISPMode", 0, 0, "fail"}}, 9999, "Unknown error", 0},
        FailureCase{"FlashIdUnreadable", {}, {{"nvt.ISPSPICmd", 0, 0, "fail"}}, 3002, "Flash chip not found", 0},
        FailureCase{"EraseFails", {}, {{"nvt.ISPChipErase", 0, 0, "fail"}}, 1003, "I2C communication timeout", 3},
        FailureCase{"PageFails", {}, {{"nvt.ISPWritePage", 3, 0, "fail"}}, 1003, "I2C communication timeout", 3},
        FailureCase{"ChecksumDiffers", {2, false, 0xA500}, {{"nvt.ISP_500GetChecksum", 1, 0, "bad_reply"}}, 5003,
                    "Flash verify failed", 3},
        FailureCase{"WritesDoNotTake", {}, {{"nvt.flash_write", 1, 0, "fail"}}, 5003, "Flash verify failed", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The report is recorded first. Then, at the second of six pages, a fault is added on the transfer
// call, so every later page write hits a lost connection.
void __cdecl LoseConnectionAtPage2(const WriterProgress* progress, void* context) {
  CollectProgress(progress, context);
  if (progress->text && std::strcmp(progress->text, "Programming: Programmed page 2/6") == 0)
    AddFault("nvt.transfer");
}

// Page 3 is never reported and 100 percent is never reached. The update returns 1003 after three
// chip erases have been started in all.
TEST_F(Update, AConnectionLostWhileProgrammingIsNeverASuccess) {
  UseScaler({});
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(3000));
  EXPECT_EQ(writer_.UpdateFirmware(0, path.c_str(), &LoseConnectionAtPage2, &progress_), 1003);
  for (const Progress& p : progress_) {
    EXPECT_NE(p.text, "Programming: Programmed page 3/6");
    EXPECT_NE(p.percent, 100);
  }
  EXPECT_EQ(writer_test::CallsOf("ISPChipErase"), 3);
}

// A failed run does not go through the lock and ISP-exit steps. The device stays in ISP mode with
// the protection bits at 0, and it is disconnected.
TEST_F(Update, AFailedRunLeavesTheDeviceInIspModeWithTheFlashUnprotected) {
  UseScaler({});
  AddFault("nvt.ISPWritePage");
  EXPECT_EQ(Flash(WriteFile(folder_, L"fw.bin", TestImage(3000))), 1003);
  EXPECT_TRUE(sim::NvtLibrary::Get().InIspMode());
  EXPECT_EQ(sim::NvtLibrary::Get().FlashStatus() & 0x7C, 0);
  EXPECT_EQ(sim::NvtLibrary::Get().ConnectedPlatform(), 0);  // disconnected
}

// A fault that hits the erase once fails the first attempt. The rerun erases again and completes,
// giving two erases and the full image.
TEST_F(Update, APhaseThatFailsOnceIsRunAgain) {
  UseScaler({});
  AddFault("nvt.ISPChipErase", 0, 1);
  const std::vector<std::uint8_t> image = TestImage(3000);
  EXPECT_EQ(Flash(WriteFile(folder_, L"fw.bin", image)), WRITER_SUCCESS);
  EXPECT_EQ(writer_test::CallsOf("ISPChipErase"), 2);
  EXPECT_TRUE(FlashHolds(image));
}

// Known once the flash is identified: nothing is erased, nothing retried.
TEST_F(Update, AnImageLargerThanTheFlashIsRefusedBeforeTheErase) {
  sim::NvtSetup setup;
  setup.links = {{2, false, true}};
  setup.flashContent = TestImage(64 * 1024, 3);  // an older image
  sim::NvtLibrary::Get().Configure(setup);      // W25Q16, 2 MiB
  sim::World::Get().TheRecorder().Clear();
  const std::string path = WriteFile(folder_, L"big.bin", TestImage(3 * 1024 * 1024));
  EXPECT_EQ(Flash(path), WRITER_ERR_UNKNOWN);
  EXPECT_EQ(writer_test::CallsOf("ISPChipErase"), 0);
  EXPECT_EQ(writer_test::CallsOf("ISPWritePage"), 0);
  EXPECT_TRUE(FlashHolds(setup.flashContent));
  int entries = 0;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("nvt"))
    entries += c.call == "ISPSetISPMode" && c.detail.starts_with("mode=1");
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(sim::NvtLibrary::Get().InIspMode());
}

// The page-write mode is sent once per ISP entry and its result is not
// checked: when it is lost, the failed page write sends it again.
TEST_F(Update, ALostAmdPageWriteModeIsSentAgain) {
  for (const std::uint16_t mcu : {0xA870, 0xA310}) {
    UseScaler({3, false, mcu});
    sim::World::Get().TheFaults().Clear();
    sim::World::Get().TheRecorder().Clear();
    AddFault("nvt.ISPSetMultiFunc", 0, 1);
    const std::vector<std::uint8_t> image = TestImage(3000, mcu);
    EXPECT_EQ(Flash(WriteFile(folder_, L"fw.bin", image)), WRITER_SUCCESS) << mcu;
    EXPECT_TRUE(FlashHolds(image)) << mcu;
    EXPECT_EQ(writer_test::CallsOf("ISPSetMultiFunc"), 2) << mcu;
    EXPECT_EQ(writer_test::CallsOf("ISPChipErase"), 1) << mcu;
  }
}

// A page write the library gives up on after its time-out is written again.
TEST_F(Update, APageWriteThatTimesOutIsWrittenAgain) {
  UseScaler({});
  AddFault("nvt.ISPWritePage", 1, 1, "timeout");
  const std::vector<std::uint8_t> image = TestImage(3000);
  EXPECT_EQ(Flash(WriteFile(folder_, L"fw.bin", image)), WRITER_SUCCESS);
  EXPECT_TRUE(FlashHolds(image));
  EXPECT_EQ(writer_test::CallsOf("ISPWritePage"), 7);
  EXPECT_EQ(sim::NvtLibrary::Get().Bus().timeouts, std::chrono::seconds(1));
}

// With no display, nothing is reported through the callback and ISP mode is never entered.
TEST_F(Update, NoDisplay) {
  UseNoDisplay();
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(100));
  EXPECT_EQ(writer_.GetMonitors(nullptr, 0), 0);
  EXPECT_EQ(writer_.UpdateFirmware(0, path.c_str(), &CollectProgress, &progress_), WRITER_ERR_NO_DISPLAY_FOUND);
  EXPECT_STREQ(writer_.GetErrorMessage(WRITER_ERR_NO_DISPLAY_FOUND), "No display found");
  EXPECT_TRUE(progress_.empty());
  EXPECT_EQ(writer_test::CallsOf("ISPSetISPMode"), 0);
}

// A null path, a missing file, an empty file, a six-byte .img and a 16 MiB + 1 byte file are each
// refused before any erase. The missing file is refused before the library is even loaded.
TEST_F(Update, FilesThatCannotBeFlashed) {
  UseScaler({});
  EXPECT_EQ(writer_.UpdateFirmware(0, nullptr, nullptr, nullptr), WRITER_ERR_INVALID_PARAMETER);
  const std::string missing = writer_test::Narrow(folder_ / L"missing.bin");
  EXPECT_EQ(writer_.UpdateFirmware(0, missing.c_str(), nullptr, nullptr), WRITER_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(sim::NvtLibrary::Get().ModuleLoads(), 0);
  const std::string empty = WriteFile(folder_, L"empty.bin", {});
  EXPECT_EQ(writer_.UpdateFirmware(0, empty.c_str(), nullptr, nullptr), WRITER_ERR_INVALID_FILE_FORMAT);
  const std::string shortImg = WriteFile(folder_, L"short.img", {'V', 'I', 'Z', '5', 0, 0});
  EXPECT_EQ(writer_.UpdateFirmware(0, shortImg.c_str(), nullptr, nullptr), WRITER_ERR_INVALID_FILE_FORMAT);
  const std::string huge = WriteFile(folder_, L"huge.bin", std::vector<std::uint8_t>(16 * 1024 * 1024 + 1, 0));
  EXPECT_EQ(writer_.UpdateFirmware(0, huge.c_str(), nullptr, nullptr), WRITER_ERR_UNKNOWN);
  EXPECT_EQ(writer_test::CallsOf("ISPChipErase"), 0);
}

// A null out-pointer is skipped, so minor keeps its -1. Codes with no message, including 2005 and
// -1, map to "Unknown error".
TEST_F(Update, VersionsAndMessages) {
  EXPECT_STREQ(writer_.GetVersion(), "1.0.0");
  int32_t major = -1, minor = -1, patch = -1;
  writer_.GetVersionNumbers(&major, nullptr, &patch);
  EXPECT_EQ(major, 1);
  EXPECT_EQ(minor, -1);
  EXPECT_EQ(patch, 0);
  EXPECT_STREQ(writer_.GetErrorMessage(0), "Success");
  EXPECT_STREQ(writer_.GetErrorMessage(2005), "Unknown error");
  EXPECT_STREQ(writer_.GetErrorMessage(-1), "Unknown error");
  // The session interface's second names are the same functions.
  EXPECT_EQ(writer_.Address("WriterCore_GetVersion"), writer_.Address("Writer_GetVersion"));
  EXPECT_EQ(writer_.Address("WriterCore_GetVersionNumbers"), writer_.Address("Writer_GetVersionNumbers"));
  EXPECT_EQ(writer_.Address("WriterCore_GetErrorMessage"), writer_.Address("Writer_GetErrorMessage"));
  EXPECT_EQ(writer_.Address("WriterCore_RetryPhase"), writer_.Address("WriterCore_ExecuteFlashing"));
}

}  // namespace

namespace {

// The first call reads writer.ini from the current folder. The file is then rewritten to disable
// logging, yet the debug-level log lines still appear, which shows it is not read again.
TEST(WriterIni, IsReadOnceFromTheCurrentFolderByTheFirstCall) {
  ::test::ScratchFolder folder(writer_test::ScratchName(L"writer"));
  ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
  const std::string ini = writer_test::Narrow(folder / L"writer.ini");
  writer_test::WriteText(ini, "[LOGGING]\nLevel=DEBUG\nFilePath=writer.log\n");
  UseScaler({});
  {
    WriterModule writer;
    EXPECT_EQ(writer.GetMonitors(nullptr, 0), 1);
    // Changes after the first call are not read again.
    writer_test::WriteText(ini, "[LOGGING]\nEnabled=no\n");
    const std::string path = WriteFile(folder, L"fw.bin", TestImage(1000));
    EXPECT_EQ(writer.UpdateFirmware(0, path.c_str(), nullptr, nullptr), WRITER_SUCCESS);
  }  // unloading Writer closes its log
  const std::string log = writer_test::ReadText(writer_test::Narrow(folder / L"writer.log"));
  // The info line shows the run starting with 9 phases. The debug line can only appear if
  // Level=DEBUG from the first ini took effect.
  EXPECT_NE(log.find("] [info] FlashingOrchestrator::Run() - starting with 9 phases"), std::string::npos);
  EXPECT_NE(log.find("] [debug] FlashingOrchestrator::Run() - phase completed: Execute Flashing"), std::string::npos);
  // Restores the current folder to the program folder so later tests in the process resolve paths
  // as before.
  EXPECT_TRUE(SetCurrentDirectoryW(::test::ProgramFolder().c_str()));
}

}  // namespace
