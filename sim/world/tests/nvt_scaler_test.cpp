#include <gtest/gtest.h>

#include "sim/nvt_library.h"
#include "sim/spi_flash.h"
#include "sim/world.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SpiFlash, ChangesNeedAWriteEnableAndAnUnprotectedArray) {
  sim::SpiFlash flash;
  flash.Configure({0xEF, 0x40, 0x12}, 256 * 1024, 0x1C, "");
  EXPECT_EQ(flash.Command(Bytes{0x9F}, 3), (Bytes{0xEF, 0x40, 0x12}));
  EXPECT_TRUE(flash.IsProtected());

  flash.Command(Bytes{0x01, 0x00}, 0);  // no write enable: refused
  EXPECT_EQ(flash.Status(), 0x1C);
  flash.Command(Bytes{0x06}, 0);
  EXPECT_EQ(flash.Command(Bytes{0x05}, 1), Bytes{0x1E});  // the latch shows
  flash.Command(Bytes{0x01, 0x00}, 0);
  EXPECT_EQ(flash.Status(), 0x00);  // and is used up

  // A page program clears bits only and wraps within its page.
  flash.Command(Bytes{0x06}, 0);
  flash.Command(Bytes{0x02, 0x00, 0x01, 0xFE, 0x0F, 0xF0, 0x3C}, 0);
  EXPECT_EQ(flash.Command(Bytes{0x03, 0x00, 0x01, 0xFE}, 2), (Bytes{0x0F, 0xF0}));
  EXPECT_EQ(flash.Command(Bytes{0x03, 0x00, 0x01, 0x00}, 1), Bytes{0x3C});
  EXPECT_TRUE(flash.Program(0x100, Bytes{0xF0}));
  EXPECT_EQ(flash.Content()[0x100], 0x30);

  flash.Command(Bytes{0x20, 0x00, 0x01, 0x23}, 0);  // no write enable: nothing erased
  EXPECT_EQ(flash.Content()[0x100], 0x30);
  flash.Command(Bytes{0x06}, 0);
  flash.Command(Bytes{0x20, 0x00, 0x01, 0x23}, 0);
  EXPECT_EQ(flash.Content()[0x100], 0xFF);

  EXPECT_FALSE(flash.Program(256 * 1024 - 1, Bytes{0, 0}));  // past the end
}

TEST(SpiFlash, AProtectedArrayIgnoresProgramsAndErases) {
  sim::SpiFlash flash;
  flash.Configure({0xC8, 0x40, 0x13}, 4096, 0x00, "");
  ASSERT_TRUE(flash.Program(0, Bytes{0x00}));
  flash.Command(Bytes{0x06}, 0);
  flash.Command(Bytes{0x01, 0x7C}, 0);
  EXPECT_TRUE(flash.Program(1, Bytes{0x00}));
  flash.EraseChip();
  EXPECT_EQ(flash.Content()[0], 0x00);
  EXPECT_EQ(flash.Content()[1], 0xFF);
}

struct BadMachine {
  const char* json;
  const char* problem;
};

TEST(NvtScalerDescription, RefusesWhatItDoesNotKnow) {
  const BadMachine cases[] = {
      {R"({"nvt_scaler": {"linkz": []}})", "nvt_scaler.linkz: unknown member"},
      {R"({"nvt_scaler": {"links": [{"platform": "Vexora"}]}})", "platform: expected Intel"},
      {R"({"nvt_scaler": {"links": [{"platform": 9}]}})", "platform: expected 1 to 6"},
      {R"({"nvt_scaler": {"mcu_id": "0xG1"}})", "mcu_id: expected a number"},
      {R"({"nvt_scaler": {"mcu_id": 70000}})", "mcu_id: out of range"},
      {R"({"nvt_scaler": {"flash": {"jedec_id": "EF 40"}}})", "jedec_id: expected three bytes"},
      {R"({"nvt_scaler": {"flash": {"jedec_id": "BF 43 FF"}}})", "size: expected a multiple of 4096"},
  };
  for (const auto& c : cases) {
    const std::string problem = sim::World::Get().LoadText(c.json, "m.json");
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.json << " gave " << problem;
  }
}

TEST(NvtScalerDescription, SetsTheScalerUp) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"nvt_scaler": {
      "links": [{"platform": 3, "display_port": true}],
      "mcu_id": "0xA500", "sram": [{"address": "0xF0D3", "value": 16}],
      "flash": {"jedec_id": "BF 43 FF", "size": 262144, "status": 0}}})"),
            "");
  auto& nvt = sim::NvtLibrary::Get();
  std::uint8_t displayPort = 0;
  EXPECT_EQ(nvt.DeviceConnect(3, nullptr, &displayPort, 1), 3);
  EXPECT_EQ(displayPort, 1);
  EXPECT_EQ(nvt.DeviceConnect(2, nullptr, &displayPort, 1), 0);
  EXPECT_EQ(nvt.Sram(0xF0D3), 16);
  EXPECT_EQ(nvt.FlashContent().size(), 262144u);
  EXPECT_EQ(nvt.FlashStatus(), 0);

  // Without the section no platform reaches a display.
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_EQ(nvt.DeviceConnect(3, nullptr, &displayPort, 1), 0);
}

// The library takes the time the bus would: nine clock cycles a byte at the
// link's speed (each call adds four bytes of framing), the flash's own times,
// and the handshake delays asked for.
class NvtBusTime : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sim::World::Get().LoadText(R"({"nvt_scaler": {"links": [{"platform": "NVIDIA"}],
        "flash": {"status": 0, "chip_erase_ms": 3000, "page_program_us": 600}},
        "faults": [{"at": "nvt.ISPReadSRAM", "after": 1, "times": 1, "effect": "timeout"},
                   {"at": "nvt.ISPChipErase", "after": 1, "times": 1, "effect": "timeout"}]})"),
              "");
    ASSERT_EQ(nvt_.DeviceConnect(2, nullptr, nullptr, 1), 2);
  }

  // The simulated time a call takes.
  template <typename Call>
  sim::Clock::Duration TimeOf(Call call) {
    const auto start = clock_.Now();
    call();
    return clock_.Now() - start;
  }

  sim::NvtLibrary& nvt_ = sim::NvtLibrary::Get();
  sim::Clock& clock_ = sim::World::Get().TheClock();
  std::uint16_t mcuId_ = 0;
  std::uint8_t value_ = 0;
  int error_ = 0;
};

TEST_F(NvtBusTime, CallsTakeTheirBytesAtTheLinkSpeedAndTheFlashItsTimes) {
  using namespace std::chrono_literals;
  // Mode and the MCU id back: 7 bytes; the handshake delay on top.
  EXPECT_EQ(TimeOf([&] { nvt_.IspSetIspMode(1, &mcuId_, nullptr, 0, 1000, &error_); }), 1000ms + 7 * 90us);
  EXPECT_EQ(TimeOf([&] { nvt_.IspReadSram(0xF880, &value_, 10, &error_); }), 7 * 90us);
  // A page: command word, page number and 512 bytes, then two 256-byte programs.
  const Bytes page(512, 0x5A);
  EXPECT_EQ(TimeOf([&] { nvt_.IspWritePage(1, 0, page.data(), 20, &error_, nullptr); }), 520 * 90us + 2 * 600us);
  EXPECT_EQ(TimeOf([&] { nvt_.IspChipErase(10000, &error_); }), 4 * 90us + 3000ms);
  ASSERT_EQ(nvt_.SetSpeed(0, 400, &error_), 0);
  EXPECT_EQ(TimeOf([&] { nvt_.IspWritePage(1, 2, page.data(), 20, &error_, nullptr); }), 520 * 22500ns + 2 * 600us);

  const sim::BusAccount account = nvt_.Bus();
  EXPECT_EQ(account.payloadBytes, 3u + 3u + 516u + 0u + 3u + 516u);
  EXPECT_EQ(account.framingBytes, 6u * 4u);
  EXPECT_EQ(account.waits, 1000ms);
  EXPECT_EQ(account.deviceBusy, 3000ms + 4 * 600us);
}

TEST_F(NvtBusTime, ATimedOutCallBlocksForTheLibrarysTimeOutThenFails) {
  using namespace std::chrono_literals;
  ASSERT_EQ(nvt_.IspSetIspMode(1, &mcuId_, nullptr, 0, 0, &error_), 0);
  ASSERT_EQ(nvt_.IspReadSram(0xF880, &value_, 10, &error_), 0);
  // The request goes out (address, command, two address bytes), no answer comes.
  EXPECT_EQ(TimeOf([&] { EXPECT_EQ(nvt_.IspReadSram(0xF880, &value_, 10, &error_), 2); }), 1000ms + 4 * 90us);
  EXPECT_EQ(error_, 2);
  ASSERT_EQ(nvt_.IspChipErase(10000, &error_), 0);
  // The erase names its own time-out.
  EXPECT_EQ(TimeOf([&] { EXPECT_EQ(nvt_.IspChipErase(8000, &error_), 2); }), 8000ms + 2 * 90us);
  EXPECT_EQ(nvt_.Bus().timeouts, 9000ms);
}

}  // namespace
