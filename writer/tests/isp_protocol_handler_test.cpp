/*
 * Tests IspProtocolHandler's ISP-mode state, MCU initialisation, flash page, erase and SPI
 * commands, and its packet framing, first against a NiceMock transport and then over
 * NvtI2cTransport and the simulated library. The Handler fixture's SetUp gives each mock call a
 * default action that appends a short word to journal_, serves SRAM reads from sram_ and hands
 * mcuId_ back on entry. platform_ and displayPort_ are read on every query, so a test may change
 * them before Enter. Enter puts the handler in ISP mode as a chosen MCU and clears the journal, so
 * each Journal() comparison sees only the operation under test.
 */
#include "writer/protocol/isp_protocol_handler.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mocks.h"
#include "nvt_test_support.h"
#include "writer/transport/nvt_i2c_transport.h"

namespace {

using namespace writer;
using core::ErrorCode;
using core::Platform;
using protocol::IspProtocolHandler;
using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrictMock;

// Masks to the low byte and prints two upper-case hex digits, e.g. 0x1C3 gives "C3". HexWord does
// the same with four digits for 16-bit addresses.
std::string HexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

std::string HexWord(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// A handler over a mock transport that notes what reaches the device, one
// word per call, e.g. "F1DF=80" (SRAM write, timing 10), "CD80=08@5"
// (timing 5), "F0D3?" (SRAM read), "SPI:06/0", "ISPMode:1".
class Handler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambdas capture this and read platform_ and displayPort_ at call time, so a test's
    // changes after SetUp still reach the handler.
    ON_CALL(*transport_, GetType()).WillByDefault(Invoke([this] { return platform_; }));
    ON_CALL(*transport_, IsDisplayPort()).WillByDefault(Invoke([this] { return displayPort_; }));
    ON_CALL(*transport_, ISPWriteSRAM(_, _, _)).WillByDefault(Invoke([this](std::uint16_t a, std::uint8_t v, int t) {
      // Timing 10 is left out of the word, so "F0E0=55" means timing 10 and "CD80=08@5" means
      // timing 5.
      Note(HexWord(a) + "=" + HexByte(v) + (t == 10 ? "" : "@" + std::to_string(t)));
      return ErrorCode::Success;
    }));
    // Writes are only noted and never stored into sram_. Every read therefore answers what the
    // test placed there, however often the handler writes that address.
    ON_CALL(*transport_, ISPReadSRAM(_, _, _)).WillByDefault(Invoke([this](std::uint16_t a, std::uint8_t* v, int) {
      Note(HexWord(a) + "?");
      *v = sram_[a];
      return ErrorCode::Success;
    }));
    ON_CALL(*transport_, ISPSPICmd(_, _, _, _))
        .WillByDefault(Invoke([this](std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength, int) {
          std::string bytes;
          // Only the bytes the handler sends are noted, with the read length after a slash. The
          // call answers spiResult_, letting a test fail every SPI command at once.
          for (int i = 0; i < writeLength; ++i) bytes += HexByte(buffer[i]);
          Note("SPI:" + bytes + "/" + std::to_string(readLength));
          return spiResult_;
        }));
    ON_CALL(*transport_, ISPSetISPMode(_, _, _, _, _))
        .WillByDefault(Invoke([this](int mode, std::uint16_t* id, std::uint8_t*, std::uint8_t, int delay) {
          Note("ISPMode:" + std::to_string(mode) + "/" + std::to_string(delay));
          // The MCU id is filled only on entry (mode 1); leaving (mode 0) is noted with its delay.
          if (mode == 1) *id = mcuId_;
          return ErrorCode::Success;
        }));
    ON_CALL(*transport_, ISPSetExtendAddr(_, _)).WillByDefault(Invoke([this](std::uint16_t a, int t) {
      Note("ExtAddr:" + HexWord(a) + "@" + std::to_string(t));
      return ErrorCode::Success;
    }));
    ON_CALL(*transport_, ISPSetMultiFunc(_, _)).WillByDefault(Invoke([this](std::uint8_t v, int t) {
      Note("MultiFunc:" + HexByte(v) + "@" + std::to_string(t));
      return ErrorCode::Success;
    }));
  }

  void Note(std::string call) { journal_.push_back(std::move(call)); }

  // Sets the id the mock will report, enters with no extra attempts and checks the handler kept
  // that id. It then clears the journal so entry calls stay out of later comparisons; calling it
  // again without leaving re-enters as another MCU.
  void Enter(std::uint16_t mcuId) {
    mcuId_ = mcuId;
    ASSERT_EQ(handler_.EnterIspMode(0), ErrorCode::Success);
    ASSERT_EQ(handler_.GetMcuId(), mcuId);
    journal_.clear();
  }

  // Joins the words with single spaces, giving the "A B C" form the expected strings use.
  std::string Journal() const {
    std::string text;
    for (const auto& call : journal_) text += (text.empty() ? "" : " ") + call;
    return text;
  }

  // transport_ is declared before handler_ because members initialise in declaration order and
  // handler_ is built from it.
  std::shared_ptr<NiceMock<writer::test::MockTransport>> transport_ = std::make_shared<NiceMock<writer::test::MockTransport>>();
  IspProtocolHandler handler_{transport_};
  Platform platform_ = Platform::Intel;
  bool displayPort_ = false;
  std::uint16_t mcuId_ = 0;
  // 65536 entries cover every 16-bit SRAM address, all zero unless a test sets them.
  std::array<std::uint8_t, 65536> sram_{};
  ErrorCode spiResult_ = ErrorCode::Success;
  std::vector<std::string> journal_;
};

TEST(IspProtocolOutsideIspMode, EveryDeviceOperationRefusesWithoutTouchingTheDevice) {
  // StrictMock fails the test on any transport call, so each refusal must come before the device
  // is touched.
  auto transport = std::make_shared<StrictMock<writer::test::MockTransport>>();
  IspProtocolHandler handler(transport);
  const std::uint8_t page[16] = {};
  const std::vector<std::function<ErrorCode()>> operations = {
      [&] { return handler.GetIspVersion().error(); },
      [&] { return handler.ReadFlashId().error(); },
      [&] { return handler.ChipErase(100); },
      [&] { return handler.BlockErase(0, 3); },
      [&] { return handler.SectorErase(0x1000); },
      [&] { return handler.WritePage(0, page); },
      [&] { return handler.ReadPage(0).error(); },
      [&] { return handler.ReadPage512(0).error(); },
      [&] { return handler.GetChecksum(0, 512).error(); },
      [&] { return handler.ReadStatusRegister().error(); },
      [&] { return handler.WriteStatusRegister(0); },
      [&] { return handler.UnprotectFlash(0xEF); },
      [&] { return handler.ProtectFlash(0xEF); },
      [&] { return handler.WriteSram(0xF000, 1); },
      [&] { return handler.ReadSram(0xF000).error(); },
      [&] { return handler.SetExtendedAddress(1); },
      [&] { return handler.InitializeMcu(domain::MakeDefaultMcuInfo(0xA310)); },
  };
  // The index is streamed so a failure names which operation in the list broke.
  for (std::size_t i = 0; i < operations.size(); ++i) EXPECT_EQ(operations[i](), ErrorCode::IspModeFailed) << i;
  EXPECT_FALSE(handler.IsInIspMode());
  EXPECT_EQ(handler.GetMcuId(), 0);
}

TEST_F(Handler, EnterIspModeTriesOncePlusTheExtraAttemptsAndGivesTheLastCode) {
  // Three extra attempts mean four calls, each entering (mode 1) with delay 1000. All four time
  // out, and the last code comes back.
  EXPECT_CALL(*transport_, ISPSetISPMode(1, _, nullptr, 0, 1000)).Times(4).WillRepeatedly(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.EnterIspMode(3), ErrorCode::I2cTimeout);
  EXPECT_FALSE(handler_.IsInIspMode());
}

TEST_F(Handler, EnterIspModeStopsAtTheFirstAnswerAndKeepsTheMcuId) {
  // The second attempt answers, so no third is made. The 0xA310 reported here makes IsIsp500Family
  // true.
  EXPECT_CALL(*transport_, ISPSetISPMode(1, _, nullptr, 0, 1000))
      .WillOnce(Return(ErrorCode::I2cTimeout))
      .WillOnce(DoAll(SetArgPointee<1>(std::uint16_t{0xA310}), Return(ErrorCode::Success)));
  EXPECT_EQ(handler_.EnterIspMode(3), ErrorCode::Success);
  EXPECT_TRUE(handler_.IsInIspMode());
  EXPECT_EQ(handler_.GetMcuId(), 0xA310);
  EXPECT_TRUE(handler_.IsIsp500Family());
}

TEST_F(Handler, EnterIspModeWithNegativeAttemptsFailsAtOnce) {
  // A negative count means no attempt at all, not one.
  EXPECT_CALL(*transport_, ISPSetISPMode(_, _, _, _, _)).Times(0);
  EXPECT_EQ(handler_.EnterIspMode(-1), ErrorCode::IspModeFailed);
}

TEST_F(Handler, OnlyEnterAndExitAreCarriedOut) {
  std::uint16_t id = 0;
  EXPECT_CALL(*transport_, ISPSetISPMode(_, _, _, _, _)).Times(0);
  // Only entry and exit are accepted. The other operations, and a value outside the enumeration,
  // answer OperationNotSupported without calling the transport.
  for (auto operation : {protocol::IspModeOperation::EepromConfig, protocol::IspModeOperation::I2cConfig,
                         protocol::IspModeOperation::DeviceOpen, static_cast<protocol::IspModeOperation>(9)})
    EXPECT_EQ(handler_.SetIspMode(operation, &id, {}, 5), ErrorCode::OperationNotSupported);
}

TEST_F(Handler, ExitIspModeOf500FamilyRunsTheWatchdogCleanupFirst) {
  Enter(0xA310);
  EXPECT_EQ(handler_.ExitIspMode(), ErrorCode::Success);
  // For 0xA310, leaving first sets the extended address to 0 and writes F0E1 then F0E0 at timing
  // 10. It then drops ISP mode with delay 5, and the stored MCU id returns to 0.
  EXPECT_EQ(Journal(), "ExtAddr:0000@10 F0E1=00 F0E0=55 ISPMode:0/5");
  EXPECT_FALSE(handler_.IsInIspMode());
  EXPECT_EQ(handler_.GetMcuId(), 0);
}

TEST_F(Handler, ExitIspModeOfOtherMcusAndOutsideIspModeOnlyLeaves) {
  Enter(0xA870);
  EXPECT_EQ(handler_.ExitIspMode(), ErrorCode::Success);
  EXPECT_EQ(handler_.ExitIspMode(), ErrorCode::Success);
  // For this MCU leaving is the single mode-0 call. A second ExitIspMode outside ISP mode still
  // sends it and still succeeds.
  EXPECT_EQ(Journal(), "ISPMode:0/5 ISPMode:0/5");
}

TEST_F(Handler, ExitIspModeEndsOutsideEvenWhenTheDeviceDoesNotAnswer) {
  Enter(0xA500);
  // These later ON_CALLs take precedence over SetUp's, so the exit writes and the mode change both
  // time out. The handler still reports Success and clears its state.
  ON_CALL(*transport_, ISPSetISPMode(0, _, _, _, _)).WillByDefault(Return(ErrorCode::I2cTimeout));
  ON_CALL(*transport_, ISPWriteSRAM(_, _, _)).WillByDefault(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.ExitIspMode(), ErrorCode::Success);
  EXPECT_FALSE(handler_.IsInIspMode());
  EXPECT_EQ(handler_.GetMcuId(), 0);
}

// The register tables as the MCU documentation lists them.
const char* const kTables[] = {
    /*A*/ "F0DE=23 F1E0=01 F1E6=01 F1EB=01 F054=00 F04F=11 F053=83 F022=00 F024=00 D904=F6 D905=D1 D909=61 D90A=FF "
          "D90B=84 D90C=30 F054=00 F04F=11 F050=90 F053=83 8B57=FF 8B04=00 80D0=41 8B46=00 F022=00 F024=00",
    /*B*/ "F1DF=80 F1A8=02 F068=9F F067=20 F0E5=40 F0E5=00 F0E6=04 F04E=00 C904=0E C909=55 C90A=55 C906=04 C905=03 "
          "C904=FE C90B=84 C90C=30",
    /*C*/ "F080=00 F054=00 F04F=11 F053=83 F022=00 F024=00",
    /*D*/ "F1DF=80 F1A8=02 F068=9F F067=20 F0E5=40 F0E5=00 F0E6=04 F04E=00 D909=55 D90A=55 D906=04 D905=03 D904=FF "
          "D90B=84 D90C=30",
    /*E*/ "F1DF=80 F1A8=02 F068=9F F067=20 F0E5=40 F0E5=00 F0E6=04 F04E=00 D909=55 D90A=55 D906=04 D905=03 D904=FE "
          "D90B=84 D90C=30",
    /*F*/ "F0DE=23 F071=01 F054=00 F04F=11 F050=90 F053=83 8B57=FF 8B04=00 80D0=41 8B46=00 F022=00 F024=00",
    /*G*/ "F054=00 F04F=11 F050=90 F053=83 8B57=FF 8B04=00 80D0=41 8B46=00 F022=00 F024=00",
};
// Twelve writes at timing 5 sent ahead of the table for MCUs whose case sets spiSetup. The
// trailing space lets the table follow directly.
constexpr const char* kSpiSetup =
    "CD80=08@5 CD81=00@5 CD82=02@5 CD83=9F@5 CD85=10@5 CD8C=80@5 "
    "CD80=08@5 CD81=00@5 CD82=12@5 CD83=9F@5 CD85=10@5 CD8C=80@5 ";

struct McuCase {
  std::uint16_t mcuId;
  int table;  // -1: none
  bool spiSetup;
  // Whether a read-modify-write of F0D3 follows the table.
  bool f0d3;
};

TEST_F(Handler, InitializeMcuWritesEachModelsTableAndExtraSteps) {
  const McuCase cases[] = {
      {0xA390, 0, false, true}, {0xA400, 0, false, true}, {0xA450, 0, false, true}, {0xA100, 1, true, true},
      {0xA515, 2, false, false}, {0xA310, 3, true, true}, {0xA511, 3, true, true},   {0xA300, 4, true, true},
      {0xA500, 4, true, true},  {0xA580, 4, true, true},  {0xA901, 4, true, true},   {0xA380, 5, false, false},
      {0xA537, 5, false, false}, {0xA810, 6, false, false}, {0xA200, -1, false, false},
  };
  // F0D3 reads 0x41 and the handler writes back 0x43. The mock never stores writes, so every case
  // starts from the same value.
  sram_[0xF0D3] = 0x41;
  for (const McuCase& c : cases) {
    Enter(c.mcuId);
    domain::McuInfo mcu = domain::MakeDefaultMcuInfo(c.mcuId);
    // 0x40 is not 0xFF, so F04C=40 is expected.
    mcu.clockByte = 0x40;
    EXPECT_EQ(handler_.InitializeMcu(mcu), ErrorCode::Success);
    // Expected order: SPI setup, then the model's table, then the F0D3 step, then the clock byte
    // to F04C and the fixed F01C=48. 0xA200 has no table and no extras, so only the last two
    // writes appear for it.
    std::string expected = c.spiSetup ? kSpiSetup : "";
    if (c.table >= 0) expected += std::string(kTables[c.table]) + " ";
    if (c.f0d3) expected += "F0D3? F0D3=43 ";
    expected += "F04C=40 F01C=48";
    EXPECT_EQ(Journal(), expected) << std::hex << c.mcuId;
  }
}

TEST_F(Handler, InitializeMcuOf870AClearsItsMaskedBitsAfterTheTable) {
  // With 0xFF in both registers the cleared bits show. 8C88 becomes 0xCF (0x30 cleared) and F0B5
  // becomes 0xF7 (0x08 cleared), both after table G and before the clock writes.
  sram_[0x8C88] = 0xFF;
  sram_[0xF0B5] = 0xFF;
  Enter(0xA870);
  domain::McuInfo mcu = domain::MakeDefaultMcuInfo(0xA870);
  mcu.clockByte = 0x30;
  handler_.InitializeMcu(mcu);
  EXPECT_EQ(Journal(), std::string(kTables[6]) + " 8C88? 8C88=CF F0B5? F0B5=F7 F04C=30 F01C=48");
}

struct ClockCase {
  Platform platform;
  bool displayPort;
  std::uint8_t clockByte;
  const char* expected;
};

TEST_F(Handler, InitializeMcuWritesTheClockByteOrTheFixedDisplayPortClock) {
  // On NVIDIA or AMD over DisplayPort, F04C gets 0x60 whatever the clock byte; other links get the
  // clock byte itself. A clock byte of 0xFF skips F04C entirely, even where 0x60 would be written.
  const ClockCase cases[] = {
      {Platform::NVIDIA, true, 0x24, "F04C=60 F01C=48"}, {Platform::NVIDIA, false, 0x24, "F04C=24 F01C=48"},
      {Platform::AMD, true, 0x24, "F04C=60 F01C=48"},    {Platform::Intel, true, 0x24, "F04C=24 F01C=48"},
      {Platform::NVIDIA, true, 0xFF, "F01C=48"},
  };
  for (const ClockCase& c : cases) {
    platform_ = c.platform;
    displayPort_ = c.displayPort;
    Enter(0xA200);
    domain::McuInfo mcu = domain::MakeDefaultMcuInfo(0xA200);
    mcu.clockByte = c.clockByte;
    handler_.InitializeMcu(mcu);
    EXPECT_EQ(Journal(), c.expected) << static_cast<int>(c.platform) << " dp " << c.displayPort;
  }
}

TEST_F(Handler, InitializeMcuIgnoresFailedRegisterWrites) {
  Enter(0xA310);
  // Every SRAM write and read now times out, yet InitializeMcu still answers Success: register
  // failures do not stop initialisation.
  ON_CALL(*transport_, ISPWriteSRAM(_, _, _)).WillByDefault(Return(ErrorCode::I2cTimeout));
  ON_CALL(*transport_, ISPReadSRAM(_, _, _)).WillByDefault(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.InitializeMcu(domain::MakeDefaultMcuInfo(0xA310)), ErrorCode::Success);
}

struct PageWriteCase {
  const char* name;
  Platform platform;
  bool displayPort;
  std::uint16_t mcuId;
  const char* expected;  // calls as "<function> cmd=<word> at=<page or address> t=<timing> data+<offset>"
};

// Makes gtest print only the case name instead of the struct's bytes.
void PrintTo(const PageWriteCase& c, std::ostream* os) { *os << c.name; }

class PageWrites : public Handler, public ::testing::WithParamInterface<PageWriteCase> {};

TEST_P(PageWrites, NameThePlaceTheyMean) {
  const PageWriteCase& c = GetParam();
  platform_ = c.platform;
  displayPort_ = c.displayPort;
  std::vector<std::uint8_t> page(512);
  // Bytes i*7 vary along the page, so the comparison in the ISPWritePage action catches a shifted
  // or partial buffer.
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7);
  // The first data pointer seen becomes the reference, so each later piece's offset is printed
  // relative to it.
  const std::uint8_t* sent = nullptr;
  auto note = [&](const char* function, std::uint16_t command, std::uint32_t at, const std::uint8_t* data, int t) {
    if (!sent) sent = data;
    std::ostringstream call;
    call << function << " cmd=" << command << " at=" << std::hex << at << std::dec << " t=" << t
         << " data+" << (data - sent);
    Note(call.str());
    return ErrorCode::Success;
  };
  ON_CALL(*transport_, ISPWritePage(_, _, _, _))
      .WillByDefault(Invoke([&](std::uint16_t cmd, std::uint16_t p, const std::uint8_t* d, int t) {
        // The standard write must receive the whole 512-byte page in one call.
        EXPECT_TRUE(std::equal(page.begin(), page.end(), d));
        return note("WritePage", cmd, p, d, t);
      }));
  ON_CALL(*transport_, ISP500WritePage(_, _, _, _))
      .WillByDefault(Invoke([&](std::uint16_t cmd, std::uint32_t a, const std::uint8_t* d, int t) {
        return note("500WritePage", cmd, a, d, t);
      }));
  Enter(c.mcuId);
  // 0x12400 shows both addressing forms. Standard MCUs are given page 0x124 (the address shifted
  // right by 8), and the 500 family gets the byte address 0x12400.
  EXPECT_EQ(handler_.WritePage(0x12400, page), ErrorCode::Success);
  EXPECT_EQ(Journal(), c.expected);
}

// Command word 1 appears only on NVIDIA. Timing is 50 on Intel, UART and FTDI, 20 on NVIDIA, 15 on
// AMD over HDMI and 10 for the 500 family on AMD over DisplayPort. AMD first sends MultiFunc 0x20
// at timing 5.
INSTANTIATE_TEST_SUITE_P(
    Platforms, PageWrites,
    ::testing::Values(
        PageWriteCase{"IntelStandard", Platform::Intel, false, 0xA870, "WritePage cmd=0 at=124 t=50 data+0"},
        PageWriteCase{"NvidiaStandard", Platform::NVIDIA, true, 0xA870, "WritePage cmd=1 at=124 t=20 data+0"},
        PageWriteCase{"AmdHdmiStandard", Platform::AMD, false, 0xA870,
                      "MultiFunc:20@5 WritePage cmd=0 at=124 t=15 data+0"},
        PageWriteCase{"UartStandard", Platform::UART, false, 0x6873, "WritePage cmd=0 at=124 t=50 data+0"},
        PageWriteCase{"Nvidia500", Platform::NVIDIA, false, 0xA310, "500WritePage cmd=1 at=12400 t=20 data+0"},
        PageWriteCase{"Ftdi500", Platform::USB_FTDI, false, 0xA500, "500WritePage cmd=0 at=12400 t=50 data+0"},
        // Four pieces of 128 bytes, all naming the page; only the data moves on.
        PageWriteCase{"AmdDisplayPort500", Platform::AMD, true, 0xA310,
                      "MultiFunc:20@5 500WritePage cmd=0 at=12400 t=10 data+0 500WritePage cmd=0 at=12400 t=10 "
                      "data+128 500WritePage cmd=0 at=12400 t=10 data+256 500WritePage cmd=0 at=12400 t=10 data+384"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Handler, WritePagePadsAShortPageWith0xFF) {
  std::array<std::uint8_t, 512> sent{};
  // A 100-byte page at 0x12300 goes out as page 0x123 with 512 bytes: the given 100, then 412
  // bytes of 0xFF.
  EXPECT_CALL(*transport_, ISPWritePage(0, 0x123, _, 50)).WillOnce(Invoke([&](auto, auto, const std::uint8_t* d, int) {
    std::copy(d, d + 512, sent.begin());
    return ErrorCode::Success;
  }));
  Enter(0xA870);
  const std::vector<std::uint8_t> bytes(100, 0x11);
  EXPECT_EQ(handler_.WritePage(0x12300, bytes), ErrorCode::Success);
  EXPECT_TRUE(std::all_of(sent.begin(), sent.begin() + 100, [](auto b) { return b == 0x11; }));
  EXPECT_TRUE(std::all_of(sent.begin() + 100, sent.end(), [](auto b) { return b == 0xFF; }));
}

TEST_F(Handler, WritePageRefusesMoreThanOnePage) {
  EXPECT_CALL(*transport_, ISPWritePage(_, _, _, _)).Times(0);
  Enter(0xA870);
  const std::vector<std::uint8_t> bytes(513, 0);
  // 513 bytes answers Unknown before any transport call.
  EXPECT_EQ(handler_.WritePage(0, bytes), ErrorCode::Unknown);
}

TEST_F(Handler, WritePageStopsAtTheFirstFailedPieceAndGivesItsCode) {
  platform_ = Platform::AMD;
  // The two WillOnce actions require exactly two pieces. The second piece's failure ends the write
  // with its code, and no further piece is sent.
  EXPECT_CALL(*transport_, ISP500WritePage(_, _, _, _))
      .WillOnce(Return(ErrorCode::Success))
      .WillOnce(Return(ErrorCode::I2cTimeout));
  Enter(0xA310);
  const std::vector<std::uint8_t> bytes(512, 0);
  EXPECT_EQ(handler_.WritePage(0, bytes), ErrorCode::I2cTimeout);
}

TEST_F(Handler, AmdPageWriteModeIsSentOncePerIspEntry) {
  platform_ = Platform::AMD;
  const std::vector<std::uint8_t> bytes(512, 0);
  Enter(0xA870);
  handler_.WritePage(0, bytes);
  handler_.WritePage(512, bytes);
  handler_.ExitIspMode();
  // Set by hand because Enter is not used here; Enter would clear the journal and hide the first
  // entry's MultiFunc.
  mcuId_ = 0xA870;
  handler_.EnterIspMode(0);
  handler_.WritePage(0, bytes);
  // Two entries give two MultiFunc words, though the first entry wrote two pages.
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "MultiFunc:20@5"), 2);
}

TEST_F(Handler, AFailedPageWriteSendsThePageWriteModeAgainBeforeTheNext) {
  platform_ = Platform::AMD;
  const std::vector<std::uint8_t> bytes(512, 0);
  EXPECT_CALL(*transport_, ISPWritePage(_, _, _, _))
      .WillOnce(Return(ErrorCode::I2cTimeout))
      .WillRepeatedly(Return(ErrorCode::Success));
  Enter(0xA870);
  // The failed write makes the next write send MultiFunc again. The third write, after a success,
  // does not.
  EXPECT_EQ(handler_.WritePage(0, bytes), ErrorCode::I2cTimeout);
  EXPECT_EQ(handler_.WritePage(0, bytes), ErrorCode::Success);
  EXPECT_EQ(handler_.WritePage(512, bytes), ErrorCode::Success);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "MultiFunc:20@5"), 2);
}

TEST_F(Handler, ChecksumCallsNameThePageTheWritesNamed) {
  // Standard MCUs are asked by page number 0x123, at timing 5.
  EXPECT_CALL(*transport_, ISPGetChecksum(0x123, _, 5))
      .WillOnce(DoAll(SetArgPointee<1>(std::uint16_t{0xBEEF}), Return(ErrorCode::Success)));
  Enter(0xA870);
  EXPECT_EQ(handler_.GetChecksum(0x12300, 512), 0xBEEF);

  // The 500 family is asked by byte address 0x12300, also at timing 5.
  EXPECT_CALL(*transport_, ISP500GetChecksum(0x12300, _, 5))
      .WillOnce(DoAll(SetArgPointee<1>(std::uint16_t{0x1234}), Return(ErrorCode::Success)));
  Enter(0xA500);
  EXPECT_EQ(handler_.GetChecksum(0x12300, 512), 0x1234);

  // The newer expectation takes precedence, so this call times out and GetChecksum passes the code
  // through.
  EXPECT_CALL(*transport_, ISP500GetChecksum(_, _, _)).WillOnce(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.GetChecksum(0, 512).error(), ErrorCode::I2cTimeout);
}

TEST_F(Handler, ReadPageOf500FamilyReadsTheWhole512BytePageAndReturnsItsHalf) {
  // 0x1100 lies inside the 512-byte page at 0x1000, which is read whole at timing 20. With b[i] =
  // i >> 1, the returned upper half starts at 256 >> 1 = 128 and ends at 511 >> 1 = 255.
  EXPECT_CALL(*transport_, ISP500GetPage(1, 0x1000, _, 20)).WillOnce(Invoke([](auto, auto, std::uint8_t* b, int) {
    for (int i = 0; i < 512; ++i) b[i] = static_cast<std::uint8_t>(i >> 1);
    return ErrorCode::Success;
  }));
  Enter(0xA500);
  const auto half = handler_.ReadPage(0x1100);
  ASSERT_TRUE(half);
  ASSERT_EQ(half->size(), 256u);
  EXPECT_EQ((*half)[0], 128);
  EXPECT_EQ((*half)[255], 255);
}

TEST_F(Handler, ReadPageOfOtherMcusReadsByPageNumber) {
  // ReadPage(0x1100) asks for page 0x11 and ReadPage512(0x1234) asks for page 0x12, each in a
  // single call at timing 20.
  EXPECT_CALL(*transport_, ISPGetPage(1, 0x11, _, 20)).WillOnce(Invoke([](auto, auto, std::uint8_t* b, int) {
    b[0] = 0x5A;
    return ErrorCode::Success;
  }));
  EXPECT_CALL(*transport_, ISPGetPage(1, 0x12, _, 20)).WillOnce(Return(ErrorCode::Success));
  Enter(0xA870);
  const auto page = handler_.ReadPage(0x1100);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->size(), 256u);
  EXPECT_EQ((*page)[0], 0x5A);
  const auto whole = handler_.ReadPage512(0x1234);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), 512u);
}

TEST_F(Handler, ReadPageRefusesAnAddressBetweenPages) {
  EXPECT_CALL(*transport_, ISP500GetPage(_, _, _, _)).Times(0);
  Enter(0xA500);
  // 0x1180 is not on a 256-byte boundary, so no read is made.
  EXPECT_EQ(handler_.ReadPage(0x1180).error(), ErrorCode::Unknown);
}

struct ProtectCase {
  std::uint8_t vendor;
  const char* statusWrite;
};

TEST_F(Handler, ProtectFlashWritesEachVendorsProtectBitsAfterWriteEnable) {
  // A write enable (06) precedes each status write (01 plus the vendor's value). An unlisted
  // vendor such as 0x00 gets the same value as 0xEF.
  const ProtectCase cases[] = {{0xC2, "SPI:06/0 SPI:013C/0"}, {0xC8, "SPI:06/0 SPI:017C/0"},
                               {0xEF, "SPI:06/0 SPI:011C/0"}, {0x00, "SPI:06/0 SPI:011C/0"}};
  Enter(0xA870);
  for (const ProtectCase& c : cases) {
    journal_.clear();
    EXPECT_EQ(handler_.ProtectFlash(c.vendor), ErrorCode::Success);
    EXPECT_EQ(Journal(), c.statusWrite) << int{c.vendor};
  }
  journal_.clear();
  EXPECT_EQ(handler_.UnprotectFlash(0xC2), ErrorCode::Success);
  // Unprotecting writes status 0x00 after the same write enable.
  EXPECT_EQ(Journal(), "SPI:06/0 SPI:0100/0");
}

TEST_F(Handler, StatusRegisterIsNotWrittenWhenWriteEnableFails) {
  Enter(0xA870);
  spiResult_ = ErrorCode::I2cTimeout;
  EXPECT_EQ(handler_.UnprotectFlash(0), ErrorCode::I2cTimeout);
  // The write enable fails, so the status write is never sent and its code is returned.
  EXPECT_EQ(Journal(), "SPI:06/0");
}

TEST_F(Handler, ReadFlashIdAsksTheFlashAndReadsTheAnswerFromSram) {
  sram_[0xF880] = 0xC8;
  sram_[0xF881] = 0x40;
  sram_[0xF882] = 0x17;
  Enter(0xA870);
  // The SPI call asks for three bytes, which land in SRAM at F880..F882. They are read one by one
  // and joined high byte first: C8, 40, 17 give 0xC84017.
  EXPECT_EQ(handler_.ReadFlashId(), 0xC84017u);
  EXPECT_EQ(Journal(), "SPI:9F/3 F880? F881? F882?");
}

TEST_F(Handler, ReadFlashIdReportsAnAnswerThatCouldNotBeRead) {
  Enter(0xA870);
  // Only the middle byte's read fails. This override matches only timing 20, so answer reads must
  // use that timing for the expected error to appear.
  ON_CALL(*transport_, ISPReadSRAM(0xF881, _, 20)).WillByDefault(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.ReadFlashId().error(), ErrorCode::I2cTimeout);
}

TEST_F(Handler, ReadStatusRegisterReadsTheAnswerFromSram) {
  sram_[0xF880] = 0x1C;
  Enter(0xA870);
  EXPECT_EQ(handler_.ReadStatusRegister(), 0x1C);
  // The status read is command 05 expecting one byte, then the single byte at F880.
  EXPECT_EQ(Journal(), "SPI:05/1 F880?");
}

TEST_F(Handler, SectorEraseSendsWriteEnableThenTheEraseWithItsAddress) {
  Enter(0xA870);
  EXPECT_EQ(handler_.SectorErase(0x123456), ErrorCode::Success);
  // The 24-bit address follows the erase command high byte first, so 0x123456 gives 20 12 34 56.
  EXPECT_EQ(Journal(), "SPI:06/0 SPI:20123456/0");
}

TEST_F(Handler, ChipEraseReportsItsProgressAndPassesTheTimeOut) {
  std::vector<std::pair<int, int>> reports;
  handler_.SetCallback([&](int done, int total) { reports.emplace_back(done, total); });
  Enter(0xA870);
  EXPECT_CALL(*transport_, ISPChipErase(200000)).WillOnce(Return(ErrorCode::Success));
  EXPECT_EQ(handler_.ChipErase(200000), ErrorCode::Success);
  // The timeout reaches ISPChipErase unchanged. Progress is reported as 0 of 1 before and 1 of 1
  // after.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));

  reports.clear();
  EXPECT_CALL(*transport_, ISPChipErase(_)).WillOnce(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.ChipErase(20), ErrorCode::I2cTimeout);
  // A failed erase reports only the starting step.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST_F(Handler, BlockEraseCountsItsBlocks) {
  std::vector<std::pair<int, int>> reports;
  handler_.SetCallback([&](int done, int total) { reports.emplace_back(done, total); });
  Enter(0xA870);
  EXPECT_CALL(*transport_, ISPBlockErase(2, 5, 20)).WillOnce(Return(ErrorCode::Success));
  EXPECT_EQ(handler_.BlockErase(2, 5), ErrorCode::Success);
  // Blocks 2 to 5 inclusive are 4 blocks, so progress runs 0 of 4 then 4 of 4, around one
  // transport call at timing 20.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 4}, {4, 4}}));
}

TEST(IspPacket, SerialisesWithLengthAndXor) {
  const protocol::IspPacket packet{0x10, {0x01, 0x02}};
  // Frame: 0x6E, a length counting command and payload (1 + 2 = 3), the command, the payload, then
  // the XOR of all earlier bytes: 6E^03^10^01^02 = 7E.
  EXPECT_EQ(packet.Serialize(), (std::vector<std::uint8_t>{0x6E, 0x03, 0x10, 0x01, 0x02, 0x7E}));
}

struct ReplyCase {
  const char* name;
  std::vector<std::uint8_t> reply;
  core::Result<std::vector<std::uint8_t>> expected;
};

TEST(IspPacket, RepliesAreCheckedInOrder) {
  // XOR of 6F 02 EF 55 is D7.
  const ReplyCase cases[] = {
      {"payload", {0x6F, 0x02, 0xEF, 0x55, 0xD7}, std::vector<std::uint8_t>{0x55}},
      {"no payload", {0x6F, 0x01, 0xEF, 0x81}, std::vector<std::uint8_t>{}},
      {"bad xor", {0x6F, 0x02, 0xEF, 0x55, 0x00}, core::Fail(ErrorCode::ChecksumMismatch)},
      {"wrong address", {0x70, 0x02, 0xEF, 0x55, 0xD8}, core::Fail(ErrorCode::InvalidFileFormat)},
      {"too short", {0x6F, 0x02, 0xEF}, core::Fail(ErrorCode::InvalidFileFormat)},
      {"length past the end", {0x6F, 0x3E, 0xEF, 0x55, 0x00}, core::Fail(ErrorCode::InvalidFileFormat)},
      {"another command", {0x6F, 0x02, 0xEE, 0x55, 0xD6}, core::Fail(ErrorCode::IspModeFailed)},
  };
  // The wrong-address and length-past-the-end replies also carry a bad XOR, while the
  // another-command reply has a good one. So address, size and length are checked before the XOR,
  // and the command echo after it.
  for (const ReplyCase& c : cases) EXPECT_EQ(protocol::ParseIspReply(0x10, c.reply), c.expected) << c.name;
}

TEST_F(Handler, SendCommandWritesThePacketAndReads64Bytes) {
  // The 6-byte write is the serialised packet for command 0x10 with two payload bytes. The reply
  // is read into a 64-byte buffer and parsed for that command.
  EXPECT_CALL(*transport_, Write(_, 6)).WillOnce(Return(ErrorCode::Success));
  EXPECT_CALL(*transport_, Read(_, 64)).WillOnce(Invoke([](std::uint8_t* buffer, std::uint32_t) {
    const std::uint8_t reply[] = {0x6F, 0x02, 0xEF, 0x55, 0xD7};
    std::copy(std::begin(reply), std::end(reply), buffer);
    return ErrorCode::Success;
  }));
  EXPECT_EQ(handler_.SendCommand({0x10, {0x01, 0x02}}), (std::vector<std::uint8_t>{0x55}));

  // The Read expectation is already used up, so a failed write must return its code without
  // reading.
  EXPECT_CALL(*transport_, Write(_, _)).WillOnce(Return(ErrorCode::I2cTimeout));
  EXPECT_EQ(handler_.SendCommand({0x10, {}}).error(), ErrorCode::I2cTimeout);
}

// The handler over the transport and the simulated NvtI2C.dll, in ISP mode on
// an NVIDIA link, a fault injected at the library's calls.
class HandlerOverTheScaler : public ::testing::Test {
 protected:
  // Configures the simulator for one link with the given MCU id and flash content, then connects
  // on link index 0 and enters ISP mode with no extra attempts.
  void Start(std::uint16_t mcuId, std::vector<std::uint8_t> flashContent = {}) {
    sim::NvtSetup setup;
    setup.links = {{2, false, true}};
    setup.mcuId = mcuId;
    setup.flashContent = std::move(flashContent);
    writer_test::Nvt().Configure(setup);
    ASSERT_EQ(transport_->Connect(0), ErrorCode::Success);
    ASSERT_EQ(handler_.EnterIspMode(0), ErrorCode::Success);
  }

  // Spoils the library's calls at `point` from the `after`-th one on.
  static void FailFromNow(const std::string& point, int after) {
    auto& faults = sim::World::Get().TheFaults();
    // The fault index is the current call count plus after, so calls already made during Start are
    // not counted.
    faults.Add({point, faults.CallsAt(point) + after, 0, "fail"});
  }

  // log_ captures the log so tests can search it for the handler's own lines.
  writer_test::LogFile log_;
  std::shared_ptr<writer::transport::NvtI2cTransport> transport_ =
      std::make_shared<writer::transport::NvtI2cTransport>(Platform::NVIDIA);
  IspProtocolHandler handler_{transport_};
};

template <typename Value>
ErrorCode CodeOf(const core::Result<Value>& result) {
  // Collapses a Result to its code, Success when it holds a value, so every operation in the table
  // returns an ErrorCode.
  return result ? ErrorCode::Success : result.error();
}

struct ScalerFailureCase {
  const char* name;
  std::uint16_t mcuId;
  const char* point;  // the library call that fails ("nvt." + its name)
  int after;          // calls at that point let through first
  std::function<ErrorCode(IspProtocolHandler&)> operation;
  const char* logged;  // the handler's own line, "" for none
};

void PrintTo(const ScalerFailureCase& c, std::ostream* os) { *os << c.name; }

class ScalerFailures : public HandlerOverTheScaler, public ::testing::WithParamInterface<ScalerFailureCase> {};

// None of these is on the flashing road, whose phases never call them: each
// answers the transport's code for a failed library call, 1003, unmapped.
TEST_P(ScalerFailures, KeepTheTransportsCode) {
  const ScalerFailureCase& c = GetParam();
  Start(c.mcuId);
  // Taken before the fault is added, so the count below is measured from the same point as the
  // fault's own offset.
  const int before = sim::World::Get().TheFaults().CallsAt(c.point);
  FailFromNow(c.point, c.after);
  EXPECT_EQ(c.operation(handler_), ErrorCode::I2cTimeout);
  // Ended by the call that failed, which is not tried again.
  EXPECT_EQ(sim::World::Get().TheFaults().CallsAt(c.point), before + c.after + 1);
  // A failed operation does not leave ISP mode.
  EXPECT_TRUE(handler_.IsInIspMode());
  // An empty logged string skips the log check.
  if (*c.logged) EXPECT_NE(log_.Text().find(c.logged), std::string::npos) << log_.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ScalerFailures,
    ::testing::Values(
        ScalerFailureCase{"BlockErase", 0xA870, "nvt.ISPBlockErase", 0, [](auto& h) { return h.BlockErase(0, 1); },
                          "[error] IspProtocolHandler::BlockErase() - failed, error: 1003"},
        ScalerFailureCase{"SectorEraseWriteEnable", 0xA870, "nvt.ISPSPICmd", 0,
                          [](auto& h) { return h.SectorErase(0x1000); }, ""},
        ScalerFailureCase{"SectorEraseCommand", 0xA870, "nvt.ISPSPICmd", 1,
                          [](auto& h) { return h.SectorErase(0x1000); }, ""},
        ScalerFailureCase{"ReadPage", 0xA870, "nvt.ISPGetPage", 0, [](auto& h) { return CodeOf(h.ReadPage(0x1100)); },
                          "[debug] IspProtocolHandler::ReadPage() - failed at 0x1100"},
        ScalerFailureCase{"ReadPage500", 0xA310, "nvt.ISP_500GetPage", 0,
                          [](auto& h) { return CodeOf(h.ReadPage(0x1100)); },
                          "[debug] IspProtocolHandler::ReadPage() - failed at 0x1100"},
        ScalerFailureCase{"ReadPage512", 0xA870, "nvt.ISPGetPage", 0,
                          [](auto& h) { return CodeOf(h.ReadPage512(0x1234)); },
                          "[debug] IspProtocolHandler::ReadPage512() - failed at 0x1234"},
        ScalerFailureCase{"ReadPage512On500", 0xA310, "nvt.ISP_500GetPage", 0,
                          [](auto& h) { return CodeOf(h.ReadPage512(0x1234)); },
                          "[debug] IspProtocolHandler::ReadPage512() - failed at 0x1234"},
        ScalerFailureCase{"ReadStatusRegisterCommand", 0xA870, "nvt.ISPSPICmd", 0,
                          [](auto& h) { return CodeOf(h.ReadStatusRegister()); }, ""},
        // The answer that could not be read is an error, not a status of 0.
        ScalerFailureCase{"ReadStatusRegisterAnswer", 0xA870, "nvt.ISPReadSRAM", 0,
                          [](auto& h) { return CodeOf(h.ReadStatusRegister()); }, ""},
        ScalerFailureCase{"GetIspVersion", 0xA870, "nvt.ISPGetVersion", 0,
                          [](auto& h) { return CodeOf(h.GetIspVersion()); }, ""},
        // The packet goes out as one DDC/CI write; its reply is the next call.
        ScalerFailureCase{"SendCommandRead", 0xA870, "nvt.DDCCICmd", 1,
                          [](auto& h) { return CodeOf(h.SendCommand({0x10, {0x01}})); },
                          "[debug] IspProtocolHandler::SendAndReceive() - read failed, error: 1003"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerOverTheScaler, ReadPage512OfA500FamilyMcuReadsThe512BytePageHoldingTheAddress) {
  std::vector<std::uint8_t> content(0x1400);
  // Adding i>>9 to i*3 makes each 512-byte block differ from the others at the same offsets, so a
  // wrong page cannot match.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 3 + (i >> 9));
  Start(0xA310, content);
  const auto page = handler_.ReadPage512(0x1234);
  ASSERT_TRUE(page) << core::ToInt(page.error());
  // 0x1234 rounds down to the 512-byte boundary 0x1200. Content is 0x1400 long, so that page runs
  // exactly to its end.
  EXPECT_TRUE(std::equal(page->begin(), page->end(), content.begin() + 0x1200, content.end())) << "not the page at 0x1200";
  EXPECT_EQ(page->size(), 512u);
  // CallsOf counts library calls by name: one 500-family page read and no standard one.
  EXPECT_EQ(writer_test::CallsOf("ISP_500GetPage"), 1);
  EXPECT_EQ(writer_test::CallsOf("ISPGetPage"), 0);
}

TEST_F(HandlerOverTheScaler, GetIspVersionInIspModeAnswersTheLibrarysVersion) {
  Start(0xA870);
  // The version reaches the handler from the simulated library through the transport.
  EXPECT_EQ(handler_.GetIspVersion(), std::uint16_t{0x21});
}

}  // namespace
