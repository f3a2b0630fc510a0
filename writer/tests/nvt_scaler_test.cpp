// The simulated scaler answers the ISP calls as the protocol sends them, so
// that a firmware written through them lands where the image says.
#include <gtest/gtest.h>

#include <numeric>

#include "nvt_test_support.h"
#include "writer/transport/nvt_i2c_transport.h"

namespace {

using writer::core::ErrorCode;
using writer::core::Platform;
using writer::transport::NvtI2cTransport;
using writer_test::Nvt;

using Page = std::vector<std::uint8_t>;

// Builds a 512-byte page whose bytes count up from the seed and wrap as std::uint8_t, so
// Pattern(0xFF) starts 0xFF, 0x00, 0x01 and so on.
Page Pattern(std::uint8_t seed) {
  Page page(512);
  std::iota(page.begin(), page.end(), seed);
  return page;
}

// Adds the bytes in unsigned int and keeps the low 16 bits. For example, an erased page of 512
// bytes of 0xFF sums to 130560, which becomes 0xFE00.
std::uint16_t Sum16(const Page& page) {
  return static_cast<std::uint16_t>(std::accumulate(page.begin(), page.end(), 0u));
}

class Scaler : public ::testing::Test {
 protected:
  // The extra text goes inside the "flash" object after the JEDEC id, so callers can add flash
  // fields. The transport then connects and enters ISP mode, and the MCU id the scaler reports is
  // stored in mcuId_.
  void Start(const std::string& platform, const std::string& mcu, const std::string& more = "") {
    writer_test::LoadScaler(R"({"platform": ")" + platform + R"("})",
                            R"("mcu_id": ")" + mcu + R"(", "flash": {"jedec_id": "C8 40 13")" +
                                (more.empty() ? "" : ", " + more) + "}");
    // Only the exact string "AMD" selects the AMD path; any other platform name gives NVIDIA.
    transport_ = std::make_unique<NvtI2cTransport>(platform == "AMD" ? Platform::AMD : Platform::NVIDIA);
    ASSERT_EQ(transport_->Connect(0), ErrorCode::Success);
    ASSERT_EQ(transport_->ISPSetISPMode(1, &mcuId_, nullptr, 0, 1000), ErrorCode::Success);
  }

  // Pads the command with zeros up to readLength and sends the padded size. For example, {0x9F}
  // with readLength 3 goes out as {0x9F, 0, 0} with length 3. The answer is then read back from
  // SRAM, as the first test shows.
  ErrorCode Spi(std::vector<std::uint8_t> command, std::uint8_t readLength = 0) {
    command.resize(std::max<std::size_t>(command.size(), readLength));
    return transport_->ISPSPICmd(command.data(), static_cast<std::uint8_t>(command.size()), readLength, 20);
  }

  // Uses EXPECT rather than ASSERT, so a failed read is recorded and the helper returns 0.
  std::uint8_t Sram(std::uint16_t address) {
    std::uint8_t value = 0;
    EXPECT_EQ(transport_->ISPReadSRAM(address, &value, 20), ErrorCode::Success);
    return value;
  }

  // Sends write enable (0x06) and then writes 0x00 to the status register (0x01). The first test
  // shows that the status write alone is ignored.
  void Unprotect() {
    ASSERT_EQ(Spi({0x06}), ErrorCode::Success);
    ASSERT_EQ(Spi({0x01, 0x00}), ErrorCode::Success);
  }

  // Reads the simulator's flash directly, without going through the transport, so checks see what
  // actually landed in flash.
  Page FlashAt(std::uint32_t address, std::size_t length = 512) {
    const auto content = Nvt().FlashContent();
    return Page(content.begin() + address, content.begin() + address + length);
  }

  std::unique_ptr<NvtI2cTransport> transport_;
  std::uint16_t mcuId_ = 0;
};

TEST_F(Scaler, EntersIspModeWithItsMcuIdAndAnswersSpiThroughItsSram) {
  Start("NVIDIA", "0xA870");
  EXPECT_EQ(mcuId_, 0xA870);
  EXPECT_TRUE(Nvt().InIspMode());

  ASSERT_EQ(Spi({0x9F}, 3), ErrorCode::Success);
  // The three JEDEC id bytes answered by command 0x9F land at SRAM 0xF880 through 0xF882.
  EXPECT_EQ((std::array<int, 3>{Sram(0xF880), Sram(0xF881), Sram(0xF882)}), (std::array<int, 3>{0xC8, 0x40, 0x13}));

  ASSERT_EQ(Spi({0x05}, 1), ErrorCode::Success);
  EXPECT_EQ(Sram(0xF880), 0x1C);  // shipped protected

  // Writing the status register takes a write enable first.
  ASSERT_EQ(Spi({0x01, 0x00}), ErrorCode::Success);
  // The status is still 0x1C because no write enable came before the write.
  EXPECT_EQ(Nvt().FlashStatus(), 0x1C);
  Unprotect();
  EXPECT_EQ(Nvt().FlashStatus(), 0x00);

  std::uint16_t unused = 0;
  // Mode 0 leaves ISP mode; the id it returns is not checked.
  ASSERT_EQ(transport_->ISPSetISPMode(0, &unused, nullptr, 0, 5), ErrorCode::Success);
  EXPECT_FALSE(Nvt().InIspMode());
  EXPECT_EQ(Spi({0x9F}, 3), ErrorCode::I2cTimeout);  // the boot code is gone
}

// Standard calls name a 512-byte page by address / 256. For example, 0x7FE00 becomes page 0x7FE,
// and the same number selects both the write and the checksum.
TEST_F(Scaler, StandardPagesAndTheirChecksumsAreNamedByPageNumber) {
  Start("NVIDIA", "0xA870");
  Unprotect();
  // The chip is erased first, because programming can only clear bits.
  ASSERT_EQ(transport_->ISPChipErase(12000), ErrorCode::Success);
  // Pages beyond 64 KiB too.
  for (std::uint32_t address : {0x0u, 0x200u, 0x1FE00u, 0x7FE00u}) {
    // The seed is address >> 9 truncated to a byte. This gives 0 and 1 for the first two pages and
    // 0xFF for both 0x1FE00 and 0x7FE00.
    const Page page = Pattern(static_cast<std::uint8_t>(address >> 9));
    ASSERT_EQ(transport_->ISPWritePage(1, static_cast<std::uint16_t>(address / 256), page.data(), 20),
              ErrorCode::Success);
    std::uint16_t checksum = 0;
    ASSERT_EQ(transport_->ISPGetChecksum(static_cast<std::uint16_t>(address / 256), &checksum, 5),
              ErrorCode::Success);
    EXPECT_EQ(checksum, Sum16(page)) << std::hex << address;
    EXPECT_EQ(FlashAt(address), page) << std::hex << address;
  }
  Page back(512);
  // Page number 0x1FE is address 0x1FE00, which was written with Pattern(0xFF).
  ASSERT_EQ(transport_->ISPGetPage(1, 0x1FE, back.data(), 20), ErrorCode::Success);
  EXPECT_EQ(back, Pattern(0xFF));
  // The 500-family calls are not this boot code's.
  EXPECT_EQ(transport_->ISP500WritePage(1, 0x400, back.data(), 20), ErrorCode::I2cTimeout);
}

// Page-write mode is switched on with multi-function value 0x20. Each 500-family call then carries
// 128 bytes, and four calls to byte address 0x1000 fill the 512-byte page.
TEST_F(Scaler, AmdWritesA500FamilyPageIn128BytePiecesInPageWriteMode) {
  Start("AMD", "0xA500");
  Unprotect();
  ASSERT_EQ(transport_->ISPChipErase(12000), ErrorCode::Success);
  const Page page = Pattern(7);
  // Without page-write mode the AMD path does not write pages.
  EXPECT_EQ(transport_->ISP500WritePage(0, 0x1000, page.data(), 15), ErrorCode::I2cTimeout);
  ASSERT_EQ(transport_->ISPSetMultiFunc(0x20, 5), ErrorCode::Success);
  // The four pieces all name the page and fill it in order.
  for (int quarter = 0; quarter < 4; ++quarter)
    ASSERT_EQ(transport_->ISP500WritePage(0, 0x1000, page.data() + 128 * quarter, 15), ErrorCode::Success);
  std::uint16_t checksum = 0;
  ASSERT_EQ(transport_->ISP500GetChecksum(0x1000, &checksum, 5), ErrorCode::Success);
  EXPECT_EQ(checksum, Sum16(page));
  EXPECT_EQ(FlashAt(0x1000), page);
  // Leaving and entering ISP mode clears page-write mode.
  std::uint16_t id = 0;
  ASSERT_EQ(transport_->ISPSetISPMode(0, &id, nullptr, 0, 5), ErrorCode::Success);
  ASSERT_EQ(transport_->ISPSetISPMode(1, &id, nullptr, 0, 1000), ErrorCode::Success);
  // Re-entering ISP mode leaves the multi-function value at 0.
  EXPECT_EQ(Nvt().MultiFunction(), 0);
}

TEST_F(Scaler, AnAmdPageStartsAgainAfterAnotherCallOrALostPiece) {
  Start("AMD", "0xA500");
  Unprotect();
  ASSERT_EQ(transport_->ISPChipErase(12000), ErrorCode::Success);
  ASSERT_EQ(transport_->ISPSetMultiFunc(0x20, 5), ErrorCode::Success);
  const Page page = Pattern(9);
  // Sends quarter q of the page, which is bytes 128*q through 128*q+127, to the given byte
  // address.
  const auto piece = [&](std::uint32_t address, int quarter) {
    return transport_->ISP500WritePage(0, address, page.data() + 128 * quarter, 15);
  };
  // Two pieces, then a checksum: the next piece starts the page again.
  ASSERT_EQ(piece(0x2000, 0), ErrorCode::Success);
  ASSERT_EQ(piece(0x2000, 1), ErrorCode::Success);
  std::uint16_t checksum = 0;
  ASSERT_EQ(transport_->ISP500GetChecksum(0x2000, &checksum, 5), ErrorCode::Success);
  // This piece follows the checksum call, so it begins a new page at 0x4000 instead of continuing
  // the one at 0x2000.
  ASSERT_EQ(piece(0x4000, 0), ErrorCode::Success);
  // A lost piece: the page is sent again from its start.
  sim::Faults& faults = sim::World::Get().TheFaults();
  // The fault is set at the current call count with a count of 1, so only the very next 500-family
  // write fails.
  faults.Add({"nvt.ISP_500WritePage", faults.CallsAt("nvt.ISP_500WritePage"), 1, "fail"});
  ASSERT_EQ(piece(0x4000, 1), ErrorCode::I2cTimeout);
  for (int quarter = 0; quarter < 4; ++quarter) ASSERT_EQ(piece(0x4000, quarter), ErrorCode::Success);
  // Only the two pieces sent before the checksum, the first 256 bytes, reached 0x2000.
  EXPECT_EQ(FlashAt(0x2000, 256), Page(page.begin(), page.begin() + 256));
  EXPECT_EQ(FlashAt(0x4000), page);
}

// On this path an A310 takes a whole page in one 500-family call addressed by byte (0x40000). The
// standard page call times out.
TEST_F(Scaler, OtherPathsWriteA500FamilyPageInOneCall) {
  Start("NVIDIA", "0xA310");
  Unprotect();
  ASSERT_EQ(transport_->ISPChipErase(12000), ErrorCode::Success);
  const Page page = Pattern(3);
  ASSERT_EQ(transport_->ISP500WritePage(1, 0x40000, page.data(), 20), ErrorCode::Success);
  EXPECT_EQ(FlashAt(0x40000), page);
  Page back(512);
  ASSERT_EQ(transport_->ISP500GetPage(1, 0x40000, back.data(), 20), ErrorCode::Success);
  EXPECT_EQ(back, page);
  EXPECT_EQ(transport_->ISPWritePage(1, 0x400, page.data(), 20), ErrorCode::I2cTimeout);
}

TEST_F(Scaler, AProtectedOrUnwillingFlashKeepsItsContent) {
  Start("NVIDIA", "0xA870");
  const Page page = Pattern(1);
  std::uint16_t checksum = 0;
  // Still protected: the write reports success but nothing changes.
  ASSERT_EQ(transport_->ISPWritePage(1, 0, page.data(), 20), ErrorCode::Success);
  ASSERT_EQ(transport_->ISPGetChecksum(0, &checksum, 5), ErrorCode::Success);
  // The flash is still protected, so page 0 remains erased and its checksum is that of 512 bytes
  // of 0xFF, which is 0xFE00.
  EXPECT_EQ(checksum, Sum16(Page(512, 0xFF)));

  Unprotect();
  auto& faults = sim::World::Get().TheFaults();
  // The "ignore" fault makes exactly one flash write report success while leaving the content
  // unchanged; the following write goes through.
  faults.Add({"nvt.flash_write", faults.CallsAt("nvt.flash_write"), 1, "ignore"});
  ASSERT_EQ(transport_->ISPWritePage(1, 0, page.data(), 20), ErrorCode::Success);
  EXPECT_EQ(FlashAt(0), Page(512, 0xFF));
  ASSERT_EQ(transport_->ISPWritePage(1, 0, page.data(), 20), ErrorCode::Success);
  EXPECT_EQ(FlashAt(0), page);

  // Programming clears bits only: writing over data without an erase spoils it.
  ASSERT_EQ(transport_->ISPWritePage(1, 0, Pattern(2).data(), 20), ErrorCode::Success);
  ASSERT_EQ(transport_->ISPGetChecksum(0, &checksum, 5), ErrorCode::Success);
  EXPECT_NE(checksum, Sum16(Pattern(2)));
}

// The fault sits three transfers past the current count. Each SRAM read is one transfer here, so
// reads 1 to 3 succeed, read 4 fails and read 5 succeeds again.
TEST_F(Scaler, ATransferFailsAfterSoManyCalls) {
  Start("NVIDIA", "0xA870");
  auto& faults = sim::World::Get().TheFaults();
  faults.Add({"nvt.transfer", faults.CallsAt("nvt.transfer") + 3, 1, "fail"});
  std::uint8_t value = 0;
  for (int call = 1; call <= 3; ++call) EXPECT_EQ(transport_->ISPReadSRAM(0, &value, 10), ErrorCode::Success);
  EXPECT_EQ(transport_->ISPReadSRAM(0, &value, 10), ErrorCode::I2cTimeout);
  EXPECT_EQ(transport_->ISPReadSRAM(0, &value, 10), ErrorCode::Success);
}

TEST_F(Scaler, ExtendedAddressesSelectAnSramBank) {
  Start("NVIDIA", "0xA500");
  // The byte is written while bank 0 is selected. Bank 1 then reads 0 at the same address, and
  // switching back to bank 0 shows 0x11 again.
  ASSERT_EQ(transport_->ISPWriteSRAM(0xF0E1, 0x11, 10), ErrorCode::Success);
  ASSERT_EQ(transport_->ISPSetExtendAddr(1, 10), ErrorCode::Success);
  EXPECT_EQ(Sram(0xF0E1), 0x00);
  ASSERT_EQ(transport_->ISPSetExtendAddr(0, 10), ErrorCode::Success);
  EXPECT_EQ(Sram(0xF0E1), 0x11);
}

TEST(ScalerFile, TheFlashContentLivesInItsFileAcrossMachines) {
  test::ScratchFolder folder(writer_test::ScratchName(L"flash"));
  const std::string file = platform::HostPath(folder / L"flash.bin").string();
  std::string escaped;
  // Each backslash in the path is doubled so that the path stays valid inside the JSON string.
  for (char c : file) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // Status 0 starts the flash unprotected, so the page write below needs no unprotect first.
  const std::string machine = R"({"nvt_scaler": {"links": [{"platform": "NVIDIA"}], "flash": {"jedec_id": "EF 40 12", "status": 0, "file": ")" +
                              escaped + R"("}}})";
  writer_test::LoadMachine(machine);
  {
    // The transport lives only in this block, so it is destroyed before the file is read.
    NvtI2cTransport transport(Platform::NVIDIA);
    ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
    std::uint16_t id = 0;
    ASSERT_EQ(transport.ISPSetISPMode(1, &id, nullptr, 0, 1000), ErrorCode::Success);
    ASSERT_EQ(transport.ISPWritePage(1, 0x10, Pattern(9).data(), 20), ErrorCode::Success);
  }
  const std::string onDisk = writer_test::ReadText(writer_test::Narrow(folder / L"flash.bin"));
  ASSERT_EQ(onDisk.size(), 256u * 1024);
  // Page 0x10 is byte address 0x10 * 256 = 0x1000, so bytes 0x1000 through 0x11FF hold the
  // pattern.
  EXPECT_EQ(Page(onDisk.begin() + 0x1000, onDisk.begin() + 0x1200), Pattern(9));
  EXPECT_EQ(static_cast<std::uint8_t>(onDisk[0]), 0xFF);

  // Loading the same machine description again reads the flash back from the same file.
  writer_test::LoadMachine(machine);  // a new machine on the same file
  EXPECT_EQ(Nvt().FlashContent(), Page(onDisk.begin(), onDisk.end()));
}

}  // namespace
