// The simulated monitor's DDC/CI side: vendor frames in, replies out, and
// the faults a test can inject into the replies.
#include <gtest/gtest.h>

#include "sim/displays.h"
#include "sim/world.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test loads one NVIDIA monitor with a VCP value, a text, capabilities and EDID, then talks
// to it through its display link.
class DdcMonitor : public ::testing::Test {
 protected:
  // The faults JSON is spliced in as is; the default empty list injects none.
  void Load(const std::string& faults = "[]") {
    ASSERT_EQ(sim::World::Get().LoadText(R"({"faults": )" + faults + R"x(, "displays": {"adapters": [
        {"description": "NVIDIA", "outputs": [{"monitors": [{"device_id": "M",
          "vcp": [{"code": "0x10", "value": 306, "max": 400}], "vcp_texts": [{"code": "0xF0", "bytes": "31 32 33"}],
          "capabilities": "(prot(monitor)type(lcd)model(QLM27)cmds(01 02 03 0C E3 F3)vcp(02 04 05 08 10 12 14))",
          "edid": "00 FF FF FF FF FF FF 00"}]}]}]}})x"),
              "");
    link_ = sim::Displays::Get().Adapters()[0].outputs[0].monitors[0].link;
  }
  // Writes the frame with its checksum, then reads `size` bytes back.
  Bytes Ask(Bytes frame, std::size_t size) {
    // The checksum starts from 0x6E and XORs in each byte, so the frame 51 85 55 01 10 00 00 gets
    // FE, as the recording test expects.
    std::uint8_t sum = 0x6E;
    for (auto b : frame) sum ^= b;
    frame.push_back(sum);
    EXPECT_TRUE(link_->I2c(0x6E, frame, {}));
    Bytes reply(size, 0xEE);
    const int sent = link_->Transfer(0x6F, {}, reply);
    // A negative count from a failed read gives an empty reply, which the fault tests look for.
    if (sent < 0) return {};
    reply.resize(static_cast<std::size_t>(sent));
    return reply;
  }
  std::shared_ptr<sim::DisplayLink> link_;
};

TEST_F(DdcMonitor, AnswersValuesTextsAndCapabilityChunks) {
  Load();
  // The expected reply holds max 400 as 01 90 and value 306 as 01 32, and its checksum also folds
  // in 0x50.
  EXPECT_EQ(Ask({0x51, 0x85, 0x55, 0x01, 0x10, 0x00, 0x00}, 11),
            (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x01, 0x90, 0x01, 0x32, 0x6E ^ 0x88 ^ 0x02 ^ 0x10 ^ 0x01 ^ 0x90 ^ 0x01 ^ 0x32 ^ 0x50}));
  const Bytes text = Ask({0x51, 0x85, 0x55, 0x01, 0xF0, 0x00, 0x00}, 131);
  ASSERT_EQ(text.size(), 11u);
  EXPECT_EQ(text[1], 0x88);
  EXPECT_EQ(Bytes(text.begin() + 7, text.begin() + 10), (Bytes{0x31, 0x32, 0x33}));
  const Bytes chunk = Ask({0x51, 0x84, 0x55, 0x30, 0x00, 0x20}, 37);
  ASSERT_EQ(chunk.size(), 37u);
  EXPECT_EQ(Bytes(chunk.begin(), chunk.begin() + 5), (Bytes{0x6E, 0xA3, 0xE3, 0x00, 0x20}));
  // Offset 0x20 is 32, where the capabilities string reaches "27)" inside the model name; the
  // piece is 32 bytes long.
  EXPECT_EQ(std::string(chunk.begin() + 5, chunk.end()), "27)cmds(01 02 03 0C E3 F3)vcp(02");
  // The last chunk ends with the string's zero byte.
  const Bytes last = Ask({0x51, 0x84, 0x55, 0x30, 0x00, 0x40}, 37);
  // From offset 64, 20 characters remain plus the zero byte, making 21 bytes, so the length byte
  // is 0x80 + 3 + 21.
  EXPECT_EQ(last[1], 0x80 + 3 + 21);
  EXPECT_EQ(std::string(last.begin() + 5, last.begin() + 26), std::string(" 04 05 08 10 12 14))") + '\0');
}

TEST_F(DdcMonitor, StoresSetValuesAndTextsAndIgnoresBrokenFrames) {
  Load();
  // The bytes 0x01 0x2C set the value to 300.
  Ask({0x51, 0x85, 0x55, 0x03, 0x10, 0x01, 0x2C}, 0);
  EXPECT_EQ(link_->Monitor()->Features()[0x10].value, 300);
  Ask({0x51, 0x86, 0x55, 0x03, 0xF1, 'A', 'B', 'C'}, 0);
  EXPECT_EQ(link_->Monitor()->Texts()[0xF1], (Bytes{'A', 'B', 'C'}));
  // A wrong checksum: no reply is prepared, the read gets the null message.
  ASSERT_TRUE(link_->I2c(0x6E, Bytes{0x51, 0x85, 0x55, 0x01, 0x12, 0x00, 0x00, 0x00}, {}));
  Bytes reply(3);
  EXPECT_EQ(link_->Transfer(0x6F, {}, reply), 3);
  // The null message's checksum is 0x6E ^ 0x80 ^ 0x50 = 0xBE.
  EXPECT_EQ(reply, (Bytes{0x6E, 0x80, 0xBE}));
}

TEST_F(DdcMonitor, FaultsSpoilTheReply) {
  const Bytes get{0x51, 0x85, 0x55, 0x01, 0x10, 0x00, 0x00};
  Load(R"([{"at": "ddcci.read", "times": 1, "effect": "no_reply"}])");
  EXPECT_TRUE(Ask(get, 11).empty());
  // Setting times to 1 spoils only the first reply.
  EXPECT_EQ(Ask(get, 11).size(), 11u);  // once only
  Load(R"([{"at": "ddcci.read", "effect": "short:4"}])");
  EXPECT_EQ(Ask(get, 11), (Bytes{0x6E, 0x88, 0x02, 0x00}));
  Load(R"([{"at": "ddcci.read", "effect": "bad_checksum"}])");
  EXPECT_EQ(Ask(get, 11)[10], static_cast<std::uint8_t>(~(0x6E ^ 0x88 ^ 0x02 ^ 0x10 ^ 0x01 ^ 0x90 ^ 0x01 ^ 0x32 ^ 0x50)));
  Load(R"([{"at": "ddcci.read", "effect": "bad_source"}])");
  EXPECT_EQ(Ask(get, 11)[0], 0x6F);
  Load(R"([{"at": "ddcci.write", "effect": "no_reply"}])");
  EXPECT_FALSE(link_->I2c(0x6E, get, {}));
}

TEST_F(DdcMonitor, RecordsEveryFrame) {
  Load();
  Ask({0x51, 0x85, 0x55, 0x01, 0x10, 0x00, 0x00}, 2);
  std::vector<std::string> frames;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("ddcci")) frames.push_back(c.call + " " + c.detail);
  EXPECT_EQ(frames, (std::vector<std::string>{"write nvidia/0/0 51 85 55 01 10 00 00 FE", "read nvidia/0/0 6E 88"}));
}

}  // namespace
