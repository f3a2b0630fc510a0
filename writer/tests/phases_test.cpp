/*
 * Tests each flashing phase's Execute against a mock transport and a mock ISP protocol sharing one
 * FlashingContext. The fixture wires the mocks and a progress callback into the context, and sets
 * defaults of NVIDIA, 512-byte pages and checksum 0. Each test then checks the returned code, the
 * calls the phase makes, the context fields it fills in, and the exact progress reports. The
 * ExecuteFlashing fixture also records every page written and answers each checksum from the last
 * write, so that verification follows the data.
 */
#include "writer/orchestration/phases.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "mocks.h"
#include "writer/domain/embedded_flash_database.h"
#include "writer/domain/embedded_mcu_database.h"

namespace {

using namespace writer;
using core::ErrorCode;
using core::Platform;
using orchestration::FlashingContext;
using orchestration::FlashingPhase;
using ::testing::_;
using ::testing::AnyNumber;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// A context over mock devices that keeps every progress report as
// "<phase>|<current>/<total>|<message>".
class Phases : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.transport = transport_;
    context_.protocol = protocol_;
    // The phase is stored as its integer value, so a report reads like "1|1/2|Checking transport
    // connection".
    context_.progressCallback = [this](const orchestration::ProgressInfo& info) {
      reports_.push_back(std::to_string(static_cast<int>(info.phase)) + "|" + std::to_string(info.current) + "/" +
                         std::to_string(info.total) + "|" + info.message);
    };
    ON_CALL(*transport_, GetType()).WillByDefault(Return(Platform::NVIDIA));
    ON_CALL(*protocol_, GetPageSize()).WillByDefault(Return(512));
    ON_CALL(*protocol_, GetChecksum(_, _)).WillByDefault(Return(core::Result<std::uint16_t>(0)));
  }

  // Both databases are the embedded ones, so ids such as 0xA870 and 0xEF4018 resolve to named
  // models. Without them, detection keeps default records.
  void WithDatabases() {
    auto mcus = std::make_shared<domain::EmbeddedMcuDatabase>();
    mcus->Initialize();
    context_.mcuDatabase = mcus;
    auto flashes = std::make_shared<domain::EmbeddedFlashDatabase>();
    flashes->Initialize();
    context_.flashDatabase = flashes;
  }

  // The size is the data length and the format is Bin, so the image counts as valid unless a test
  // changes it.
  void WithFirmware(std::vector<std::uint8_t> data) {
    domain::FirmwareData firmware;
    firmware.size = static_cast<std::uint32_t>(data.size());
    firmware.data = std::move(data);
    firmware.format = domain::FirmwareFormat::Bin;
    context_.firmware = std::move(firmware);
  }

  // Builds a default record from the manufacturer byte with 0x40 and 0x16 as the other id bytes.
  // The erase time is replaced by the given value.
  void WithFlash(std::uint8_t manufacturer, std::uint32_t chipEraseMs = 1000) {
    domain::FlashInfo flash = domain::MakeDefaultFlashInfo(manufacturer, 0x40, 0x16);
    flash.chipEraseTimeMs = chipEraseMs;
    context_.flash = flash;
  }

  // NiceMock lets calls without an expectation pass quietly and return their default.
  std::shared_ptr<NiceMock<writer::test::MockTransport>> transport_ = std::make_shared<NiceMock<writer::test::MockTransport>>();
  std::shared_ptr<NiceMock<writer::test::MockIspProtocol>> protocol_ = std::make_shared<NiceMock<writer::test::MockIspProtocol>>();
  FlashingContext context_;
  std::vector<std::string> reports_;
};

TEST_F(Phases, InitializationConnectsOnlyWhenNotConnected) {
  orchestration::InitializationPhase phase;
  // The first run finds the transport connected and does not call Connect. The second run finds it
  // disconnected, and Connect(0) fails.
  EXPECT_CALL(*transport_, IsConnected()).WillOnce(Return(true)).WillOnce(Return(false));
  EXPECT_CALL(*transport_, Connect(0)).WillOnce(Return(ErrorCode::ConnectionFailed));
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::ConnectionFailed);
  // The failed run stops at 1/2, so "Transport connected" appears only for the first run.
  EXPECT_EQ(reports_, (std::vector<std::string>{"1|0/0|Initializing", "1|1/2|Checking transport connection",
                                                "1|2/2|Transport connected", "1|0/0|Initializing",
                                                "1|1/2|Checking transport connection"}));
  context_.transport.reset();
  // With no transport, the phase fails as not connected.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::TransportNotConnected);
}

struct FirmwareCase {
  const char* name;
  std::vector<std::uint8_t> data;
  domain::FirmwareFormat format;
  std::uint32_t size;
  ErrorCode expected;
};

TEST_F(Phases, LoadFirmwareRefusesAnImageThatCannotBeProgrammed) {
  using domain::FirmwareFormat;
  // Valid cases: a size smaller than the data is accepted. Refused cases: empty data, no format,
  // size 0, or a size past the data.
  const FirmwareCase cases[] = {
      {"valid", {1, 2, 3}, FirmwareFormat::Img, 3, ErrorCode::Success},
      {"shorter size", {1, 2, 3}, FirmwareFormat::Img, 2, ErrorCode::Success},
      {"empty data", {}, FirmwareFormat::Bin, 3, ErrorCode::InvalidFileFormat},
      {"no format", {1, 2, 3}, FirmwareFormat::None, 3, ErrorCode::InvalidFileFormat},
      {"size 0", {1, 2, 3}, FirmwareFormat::Bin, 0, ErrorCode::InvalidFileFormat},
      {"size past the data", {1, 2, 3}, FirmwareFormat::Img, 0xFFFFFFFF, ErrorCode::InvalidFileFormat},
  };
  orchestration::LoadFirmwarePhase phase;
  // No firmware in the context at all gives FileNotFound.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::FileNotFound);
  for (const FirmwareCase& c : cases) {
    // The record is built in aggregate order: data, an empty string, 0, format, size.
    context_.firmware = domain::FirmwareData{c.data, "", 0, c.format, c.size};
    EXPECT_EQ(phase.Execute(context_), c.expected) << c.name;
  }
}

TEST_F(Phases, DetectInterfaceIdentifiesMcuAndFlashAndStaysInIspMode) {
  WithDatabases();
  orchestration::DetectInterfacePhase phase;
  // Detection sets the I2C speed to 100 and enters ISP mode with argument 0.
  EXPECT_CALL(*transport_, SetI2cSpeed(100));
  EXPECT_CALL(*protocol_, EnterIspMode(0)).WillOnce(Return(ErrorCode::Success));
  EXPECT_CALL(*protocol_, GetMcuId()).WillOnce(Return(0xA870));
  EXPECT_CALL(*protocol_, ReadFlashId()).WillOnce(Return(core::Result<std::uint32_t>(0xEF4018)));
  // A successful detection never leaves ISP mode, so the later phases start inside it.
  EXPECT_CALL(*protocol_, ExitIspMode()).Times(0);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  ASSERT_TRUE(context_.mcu && context_.flash);
  EXPECT_EQ(context_.mcu->modelName, "NT68870A");
  EXPECT_EQ(context_.flash->modelName, "W25Q128");
  EXPECT_EQ(reports_, (std::vector<std::string>{"4|0/0|Detecting Interface", "4|1/4|Entering ISP mode",
                                                "4|2/4|Identifying MCU", "4|3/4|Detecting Flash",
                                                "4|4/4|Interface detected successfully"}));
}

TEST_F(Phases, DetectInterfaceRefusesAnImageLargerThanTheFlash) {
  WithDatabases();
  orchestration::DetectInterfacePhase phase;
  ON_CALL(*protocol_, EnterIspMode(0)).WillByDefault(Return(ErrorCode::Success));
  ON_CALL(*protocol_, GetMcuId()).WillByDefault(Return(0xA870));
  ON_CALL(*protocol_, ReadFlashId()).WillByDefault(Return(core::Result<std::uint32_t>(0xEF3011)));  // W25X10
  // W25X10 holds 128 KiB, so an image of exactly that size fits.
  constexpr std::size_t kFlashSize = 128 * 1024;
  WithFirmware(std::vector<std::uint8_t>(kFlashSize, 0));
  EXPECT_CALL(*protocol_, ExitIspMode()).Times(0);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);

  WithFirmware(std::vector<std::uint8_t>(kFlashSize + 1, 0));
  // One byte over the flash size fails and leaves ISP mode once. The success report is not sent.
  EXPECT_CALL(*protocol_, ExitIspMode()).Times(1);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::FileTooLarge);
  EXPECT_NE(reports_.back(), "4|4/4|Interface detected successfully");

  // A part whose size nobody knows is not a limit.
  context_.flashDatabase.reset();
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
}

TEST_F(Phases, DetectInterfaceGivesUpOnAnUnknownMcuAfterFiveRounds) {
  WithDatabases();
  orchestration::DetectInterfacePhase phase;
  // Id 0xA200 is not in the MCU database. Each of the five rounds enters and leaves ISP mode, and
  // the flash id is never read.
  EXPECT_CALL(*protocol_, EnterIspMode(0)).Times(5).WillRepeatedly(Return(ErrorCode::Success));
  EXPECT_CALL(*protocol_, GetMcuId()).WillRepeatedly(Return(0xA200));
  EXPECT_CALL(*protocol_, ExitIspMode()).Times(5);
  EXPECT_CALL(*protocol_, ReadFlashId()).Times(0);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::UnknownMcuType);
  std::vector<std::string> entering;
  // Only the "Entering ISP mode" step reports are kept, with their "4|1/4|" prefix removed.
  for (const auto& report : reports_)
    if (report.starts_with("4|1/4|")) entering.push_back(report.substr(6));
  EXPECT_EQ(entering, (std::vector<std::string>{"Entering ISP mode", "Entering ISP mode (attempt 2)",
                                                "Entering ISP mode (attempt 3)", "Entering ISP mode (attempt 4)",
                                                "Entering ISP mode (attempt 5)"}));
}

TEST_F(Phases, DetectInterfaceFailures) {
  WithDatabases();
  orchestration::DetectInterfacePhase phase;
  // Any failed entry is an ISP-mode failure, whatever the device said.
  EXPECT_CALL(*protocol_, EnterIspMode(0))
      .WillOnce(Return(ErrorCode::I2cNack))
      .WillRepeatedly(Return(ErrorCode::Success));
  // The NACK from entry is reported as IspModeFailed rather than as I2cNack.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::IspModeFailed);

  ON_CALL(*protocol_, GetMcuId()).WillByDefault(Return(0xA870));
  EXPECT_CALL(*protocol_, ReadFlashId())
      .WillOnce(Return(core::Fail(ErrorCode::I2cTimeout)))
      .WillOnce(Return(core::Result<std::uint32_t>(0x123456)));
  EXPECT_CALL(*protocol_, ExitIspMode()).Times(2);
  // A failed flash id read gives FlashNotFound, and an id the database does not know gives
  // UnknownFlashType. Each of these exits ISP mode once.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::FlashNotFound);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::UnknownFlashType);
}

TEST_F(Phases, DetectInterfaceWithoutDatabasesKeepsWhatTheDeviceSaid) {
  orchestration::DetectInterfacePhase phase;
  ON_CALL(*protocol_, GetMcuId()).WillByDefault(Return(0xA200));
  ON_CALL(*protocol_, ReadFlashId()).WillByDefault(Return(core::Result<std::uint32_t>(0xBF8E01)));
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  EXPECT_EQ(context_.mcu->mcuId, 0xA200);
  // Without databases, the MCU record keeps the reported id and a clock byte of 0xFF. The flash
  // record keeps the JEDEC id with a 200000 ms erase time.
  EXPECT_EQ(context_.mcu->clockByte, 0xFF);
  EXPECT_EQ(context_.flash->JedecId(), 0xBF8E01u);
  EXPECT_EQ(context_.flash->chipEraseTimeMs, 200000u);
}

TEST_F(Phases, SetupResourcesEntersIspModeWhenNeededAndUnlocksTheFlash) {
  orchestration::SetupResourcesPhase phase;
  // Without a detected flash, the phase fails before any device call.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::FlashNotFound);
  WithFlash(0xC8);
  {
    // InSequence spans all three runs below. Run 1 enters ISP mode with argument 3 and returns
    // that failure as it is. Run 2 fails to unprotect and leaves ISP mode. Run 3 succeeds.
    InSequence order;
    EXPECT_CALL(*protocol_, IsInIspMode()).WillOnce(Return(false));
    EXPECT_CALL(*protocol_, EnterIspMode(3)).WillOnce(Return(ErrorCode::I2cTimeout));
    EXPECT_CALL(*protocol_, IsInIspMode()).WillOnce(Return(true));
    EXPECT_CALL(*protocol_, UnprotectFlash(0xC8)).WillOnce(Return(ErrorCode::I2cNack));
    EXPECT_CALL(*protocol_, ExitIspMode());
    EXPECT_CALL(*protocol_, IsInIspMode()).WillOnce(Return(true));
    EXPECT_CALL(*protocol_, UnprotectFlash(0xC8)).WillOnce(Return(ErrorCode::Success));
  }
  EXPECT_EQ(phase.Execute(context_), ErrorCode::I2cTimeout);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::I2cNack);
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
}

TEST(FlashVendorByte, KnownVendorsKeepTheirManufacturerByte) {
  for (int manufacturer = 0; manufacturer < 256; ++manufacturer) {
    // Exactly these seven manufacturer bytes are kept; every other byte, and a missing flash, map
    // to 0.
    const bool known = manufacturer == 0x01 || manufacturer == 0x1C || manufacturer == 0x20 ||
                       manufacturer == 0x9D || manufacturer == 0xC2 || manufacturer == 0xC8 || manufacturer == 0xEF;
    const auto flash = domain::MakeDefaultFlashInfo(static_cast<std::uint8_t>(manufacturer), 0, 0);
    EXPECT_EQ(orchestration::FlashVendorByte(flash), known ? manufacturer : 0) << manufacturer;
  }
  EXPECT_EQ(orchestration::FlashVendorByte(std::nullopt), 0);
}

TEST_F(Phases, DeinitializeLocksAndLeavesWhateverTheAnswers) {
  // Manufacturer 0xBF is not one of the kept bytes, so ProtectFlash receives 0.
  WithFlash(0xBF);
  orchestration::DeinitializePhase phase;
  EXPECT_CALL(*protocol_, ProtectFlash(0)).WillOnce(Return(ErrorCode::I2cTimeout));
  EXPECT_CALL(*protocol_, ExitIspMode()).WillOnce(Return(ErrorCode::I2cTimeout));
  // Failures of protect and exit are ignored. The phase still succeeds and marks the flashing as
  // Completed.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  EXPECT_EQ(context_.progressPhase, FlashingPhase::Completed);
  EXPECT_EQ(reports_.back(), "15|3/3|Deinitialize complete");
  context_.protocol.reset();
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  // With no protocol, the phase reports a single skipped step.
  EXPECT_EQ(reports_.back(), "15|1/1|No protocol - skipping deinitialize");
}

struct PermissionCase {
  const char* name;
  orchestration::RuleSet rules;
  ErrorCode expected;
};

TEST_F(Phases, CheckPermissionAppliesTheRuleSetWhenThereIsOne) {
  context_.mcu = domain::MakeDefaultMcuInfo(0xA870);
  WithFlash(0xEF);
  const std::uint32_t flash = context_.flash->JedecId();
  // RuleSet lists are, in order: allowed MCUs, denied MCUs, allowed flashes, denied flashes. A
  // non-empty allow list refuses anything not in it, while an empty RuleSet allows everything.
  const PermissionCase cases[] = {
      {"empty rules", {}, ErrorCode::Success},
      {"mcu denied", {{}, {0xA870}, {}, {}}, ErrorCode::ModelBlacklisted},
      {"mcu not allowed", {{0xA310}, {}, {}, {}}, ErrorCode::ModelNotWhitelisted},
      {"mcu allowed", {{0xA870}, {}, {flash}, {}}, ErrorCode::Success},
      {"flash denied", {{}, {}, {}, {flash}}, ErrorCode::FlashNotPermitted},
      {"flash not allowed", {{}, {}, {0x123456}, {}}, ErrorCode::FlashNotPermitted},
  };
  orchestration::CheckPermissionPhase phase;
  // With the context's default rules, the phase reports that all updates are allowed.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  EXPECT_EQ(reports_.back(), "6|1/1|No rules - all updates allowed");
  for (const PermissionCase& c : cases) {
    context_.rules = c.rules;
    EXPECT_EQ(phase.Execute(context_), c.expected) << c.name;
  }
}

TEST_F(Phases, BackupDataRunsOnlyForADetectedArea) {
  orchestration::BackupDataPhase phase;
  // The phase is skipped while no area is detected, and again when optional phases are switched
  // off.
  EXPECT_TRUE(phase.ShouldSkip(context_));
  // The area starts at 0x1000 and is 300 bytes long, with the detected flag set.
  context_.fe2p = {{}, 0x1000, 300, true};
  EXPECT_FALSE(phase.ShouldSkip(context_));
  context_.skipOptionalPhases = true;
  EXPECT_TRUE(phase.ShouldSkip(context_));

  // The 300 bytes take two 256-byte reads, at 0x1000 and 0x1100. The result is cut to 300 bytes,
  // so byte 299 comes from the second page.
  EXPECT_CALL(*protocol_, ReadPage(0x1000)).WillOnce(Return(std::vector<std::uint8_t>(256, 1)));
  EXPECT_CALL(*protocol_, ReadPage(0x1100)).WillOnce(Return(std::vector<std::uint8_t>(256, 2)));
  // Execute runs even with skipOptionalPhases set; only ShouldSkip looks at that flag.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::Success);
  EXPECT_EQ(context_.fe2p.backup.size(), 300u);
  EXPECT_EQ(context_.fe2p.backup[299], 2);
  EXPECT_EQ(reports_.back(), "8|1/1|FE2P backup complete (300 bytes)");

  EXPECT_CALL(*protocol_, ReadPage(_)).WillOnce(Return(core::Fail(ErrorCode::I2cTimeout)));
  // A failed read returns the error and leaves the backup empty.
  EXPECT_EQ(phase.Execute(context_), ErrorCode::I2cTimeout);
  EXPECT_TRUE(context_.fe2p.backup.empty());
}

class ExecuteFlashing : public Phases {
 protected:
  // The scaler's answer for each page written: its byte sum.
  void ChecksumsFollowWrites() {
    ON_CALL(*protocol_, WritePage(_, _)).WillByDefault(Invoke([this](std::uint32_t address, std::span<const std::uint8_t> page) {
      written_.emplace_back(address, std::vector<std::uint8_t>(page.begin(), page.end()));
      return ErrorCode::Success;
    }));
    // Ignores its arguments and sums the most recent write, so a checksum asked for before any
    // write would have no page to read.
    ON_CALL(*protocol_, GetChecksum(_, _)).WillByDefault(Invoke([this](std::uint32_t, std::uint32_t) {
      const auto& page = written_.back().second;
      return core::Result<std::uint16_t>(
          static_cast<std::uint16_t>(std::accumulate(page.begin(), page.end(), 0u)));
    }));
  }

  std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> written_;
  orchestration::ExecuteFlashingPhase phase_;
};

TEST_F(ExecuteFlashing, ErasesThenWritesAndChecksEveryPaddedPage) {
  // An erase time of 0 leads to ChipErase(20), while a time of 1000 leads to ChipErase(1000).
  WithFlash(0xEF, 0);
  // 1000 bytes make two 512-byte pages. The second carries bytes 512 to 999 (488 bytes) followed
  // by 24 bytes of 0xFF padding.
  std::vector<std::uint8_t> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
  WithFirmware(data);
  ChecksumsFollowWrites();
  EXPECT_CALL(*protocol_, ChipErase(20)).WillOnce(Return(ErrorCode::Success));
  EXPECT_CALL(*protocol_, GetChecksum(0, 512));
  EXPECT_CALL(*protocol_, GetChecksum(512, 512));

  EXPECT_EQ(phase_.Execute(context_), ErrorCode::Success);
  ASSERT_EQ(written_.size(), 2u);
  EXPECT_EQ(written_[1].first, 512u);
  ASSERT_EQ(written_[1].second.size(), 512u);
  EXPECT_TRUE(std::equal(data.begin() + 512, data.end(), written_[1].second.begin()));
  EXPECT_TRUE(std::all_of(written_[1].second.begin() + 488, written_[1].second.end(), [](auto b) { return b == 0xFF; }));
  // Each page is checked as it is written, so verification reports only its final 2/2.
  EXPECT_EQ(reports_, (std::vector<std::string>{
                          "10|0/0|Erasing", "10|0/1|Erasing flash...", "10|1/1|Erase complete", "11|0/0|Programming",
                          "11|0/2|Programming flash...", "11|1/2|Programmed page 1/2", "11|2/2|Programmed page 2/2",
                          "12|0/0|Verifying", "12|2/2|Verification complete"}));
}

TEST_F(ExecuteFlashing, APageIsTriedThreeTimes) {
  WithFlash(0xEF);
  WithFirmware(std::vector<std::uint8_t>(512, 0x01));
  // Attempt 1: the write fails and no checksum is read. Attempt 2: the write succeeds but the
  // checksum read fails. Attempt 3: the checksum is 512, which is the sum of 512 bytes of 0x01, so
  // the page passes.
  EXPECT_CALL(*protocol_, WritePage(0, _))
      .WillOnce(Return(ErrorCode::I2cTimeout))
      .WillOnce(Return(ErrorCode::Success))
      .WillOnce(Return(ErrorCode::Success));
  EXPECT_CALL(*protocol_, GetChecksum(0, 512))
      .WillOnce(Return(core::Fail(ErrorCode::I2cNack)))
      .WillOnce(Return(core::Result<std::uint16_t>(512)));
  EXPECT_EQ(phase_.Execute(context_), ErrorCode::Success);
}

struct PageFailureCase {
  const char* name;
  ErrorCode write;
  core::Result<std::uint16_t> checksum;
  ErrorCode expected;
};

TEST_F(ExecuteFlashing, APageThatFailsThreeTimesEndsThePhaseWithTheLastFailure) {
  WithFlash(0xEF);
  WithFirmware(std::vector<std::uint8_t>(1024, 0x01));
  // In the "write" case the checksum of 512 would match, so only the write fails. In the "checksum
  // differs" case, 511 against 512 gives VerifyFailed.
  const PageFailureCase cases[] = {
      {"write", ErrorCode::I2cTimeout, std::uint16_t{512}, ErrorCode::I2cTimeout},
      {"checksum read", ErrorCode::Success, core::Fail(ErrorCode::I2cNack), ErrorCode::I2cNack},
      {"checksum differs", ErrorCode::Success, std::uint16_t{511}, ErrorCode::VerifyFailed},
  };
  for (const PageFailureCase& c : cases) {
    ::testing::Mock::VerifyAndClearExpectations(protocol_.get());
    ON_CALL(*protocol_, GetPageSize()).WillByDefault(Return(512));
    EXPECT_CALL(*protocol_, WritePage(0, _)).Times(3).WillRepeatedly(Return(c.write));
    // After three failures on the first page, the second page is never written.
    EXPECT_CALL(*protocol_, WritePage(512, _)).Times(0);
    ON_CALL(*protocol_, GetChecksum(_, _)).WillByDefault(Return(c.checksum));
    EXPECT_EQ(phase_.Execute(context_), c.expected) << c.name;
  }
}

TEST_F(ExecuteFlashing, EraseFailureStopsBeforeAnyPage) {
  WithFlash(0xEF);
  WithFirmware(std::vector<std::uint8_t>(10, 0));
  EXPECT_CALL(*protocol_, ChipErase(1000)).WillOnce(Return(ErrorCode::I2cTimeout));
  // A failed erase returns before any page is written.
  EXPECT_CALL(*protocol_, WritePage(_, _)).Times(0);
  EXPECT_EQ(phase_.Execute(context_), ErrorCode::I2cTimeout);
}

// The inputs are checked in this order: firmware, then flash, then protocol. Each check returns
// before any progress report.
TEST_F(ExecuteFlashing, NeedsFirmwareFlashAndProtocolBeforeReportingAnything) {
  EXPECT_EQ(phase_.Execute(context_), ErrorCode::FileNotFound);
  WithFirmware({1});
  EXPECT_EQ(phase_.Execute(context_), ErrorCode::FlashNotFound);
  WithFlash(0xEF);
  context_.protocol.reset();
  EXPECT_EQ(phase_.Execute(context_), ErrorCode::TransportNotConnected);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ExecuteFlashing, NeverReadsPastTheImageData) {
  WithFlash(0xEF);
  WithFirmware(std::vector<std::uint8_t>(600, 0x01));
  // The stated size runs past the 600 bytes of data, but only two pages are written: 512 bytes,
  // then 88 bytes with padding.
  context_.firmware->size = 0xFFFFFFFF;
  ChecksumsFollowWrites();
  EXPECT_EQ(phase_.Execute(context_), ErrorCode::Success);
  EXPECT_EQ(written_.size(), 2u);
}

}  // namespace
