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
      {R"({"nvt_scaler": {"links": [{"platform": "Matrox"}]}})", "platform: expected Intel"},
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

}  // namespace
