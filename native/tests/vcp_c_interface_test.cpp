// The VCP features through the C exports against a simulated machine: a
// monitor of the brand on NVIDIA and one without the brand on AMD.
#include <gtest/gtest.h>

#include "sim/world.h"
#include "vcp_exports.h"

namespace {

// A brand monitor on NVIDIA has 0x10 at 50, a text under 0xF0 and a capabilities string with a
// non-ASCII letter. A plain monitor on AMD has 0x10 at 20.
constexpr char kMachine[] = R"x({"displays": {"adapters": [
  {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{
    "device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "name": "QLM 27 Pro",
    "vcp": [{"code": "0x10", "value": 50}], "vcp_texts": [{"code": "0xF0", "bytes": "31 32"}],
    "capabilities": "(vcp(10 F0)model(\u00c9cran))"}]}]},
  {"description": "AMD Radeon RX 7600", "outputs": [{"monitors": [{
    "device_id": "MONITOR\\ABC3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003", "name": "Office",
    "vcp": [{"code": "0x10", "value": 20}], "capabilities": "(vcp(10))"}]}]}]}})x";

const std::wstring kPlain = L"MONITOR\\ABC3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003";

// Builds the brand monitor's id around the whole of TEST_BRAND_ID.
std::wstring BrandId() {
  const std::string brand = TEST_BRAND_ID;
  return L"MONITOR\\" + std::wstring(brand.begin(), brand.end()) + L"2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
}

class VcpCInterface : public ::testing::Test {
 protected:
  // Every test needs the machine loaded, the library loaded and all eight exports bound.
  void SetUp() override {
    ASSERT_EQ(sim::World::Get().LoadText(test::Branded(kMachine)), "");
    ASSERT_TRUE(module_.Loaded());
    ASSERT_TRUE(c_.Bound());
  }
  test::DisplayKit module_;
  test::VcpExports c_{module_};
};

TEST_F(VcpCInterface, ReadsAndWritesThroughBothFamilies) {
  const std::wstring brand = BrandId();
  // The driver-family exports need the monitor list; the Windows-family ones do not.
  EXPECT_EQ(c_.getVcpValue(brand.c_str(), 0x10), -1);  // no monitor list yet
  EXPECT_EQ(c_.getWinVcpValue(brand.c_str(), 0x10), 50);
  module_.GetMonitors();
  EXPECT_EQ(c_.getVcpValue(brand.c_str(), 0x10), 50);
  EXPECT_TRUE(c_.setVcpValue(brand.c_str(), 0x10, 65));
  // Only the low 8 bits of the code count, so 0x110 reads feature 0x10.
  EXPECT_EQ(c_.getWinVcpValue(brand.c_str(), 0x110), 65);
  EXPECT_TRUE(c_.setWinVcpValue(brand.c_str(), 0x10, 0x10012));  // the wire keeps 16 bits
  EXPECT_EQ(c_.getVcpValue(brand.c_str(), 0x10), 0x12);
  EXPECT_EQ(c_.Take(c_.getVcpStringValue(brand.c_str(), 0xF0)), "31 32");

  // The plain monitor is refused by the driver family and served by the Windows family.
  EXPECT_EQ(c_.getVcpValue(kPlain.c_str(), 0x10), -1);
  EXPECT_FALSE(c_.setVcpValue(kPlain.c_str(), 0x10, 1));
  EXPECT_EQ(c_.getWinVcpValue(kPlain.c_str(), 0x10), 20);
  EXPECT_TRUE(c_.setWinVcpValue(kPlain.c_str(), 0x10, 21));
  EXPECT_EQ(c_.getWinVcpValue(kPlain.c_str(), 0x10), 21);
}

TEST_F(VcpCInterface, CapabilitiesComeByteForByte) {
  module_.GetMonitors();
  const std::wstring brand = BrandId();
  // The raw pointer is kept so the bytes past the string can be read. It is freed through the
  // module below.
  char* driver = c_.getAblitiy(brand.c_str());
  ASSERT_NE(driver, nullptr);
  // The driver's string and its own closing zero, then the buffer's.
  const std::string expected = "(vcp(10 F0)model(\xC3\x89" "cran))";
  EXPECT_EQ(std::string(driver, expected.size() + 2), expected + '\0' + '\0');
  module_.FreeString(driver);
  EXPECT_EQ(c_.Take(c_.getWinAblitiy(brand.c_str())), expected);
  EXPECT_EQ(c_.Take(c_.getWinAblitiy(kPlain.c_str())), "(vcp(10))");
  // The driver family gives the plain monitor an empty text.
  EXPECT_EQ(c_.Take(c_.getAblitiy(kPlain.c_str())), "");
}

TEST_F(VcpCInterface, SetsATextInTheAnsiCodePage) {
  module_.GetMonitors();
  const std::wstring brand = BrandId();
  // Cleared so that the first recorded ddcci call is this write.
  sim::World::Get().TheRecorder().Clear();
  // The ANSI code page is UTF-8 in this build.
  ASSERT_TRUE(c_.setVcpStringValue(brand.c_str(), 0xF0, L"\u00e9!"));
  const auto writes = sim::World::Get().TheRecorder().CallsOf("ddcci");
  ASSERT_FALSE(writes.empty());
  // The 23 characters after the first space are eight two-digit bytes with blanks between them.
  // The last three are the UTF-8 form of the text.
  EXPECT_EQ(writes.front().detail.substr(writes.front().detail.find(' ') + 1, 23), "51 86 55 03 F0 C3 A9 21");
  EXPECT_EQ(c_.Take(c_.getVcpStringValue(brand.c_str(), 0xF0)), "C3 A9 21");
}

}  // namespace
