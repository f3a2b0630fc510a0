// DdcLink's Intel CUI backend with DdcLink's frame linked into the test: a
// failed read or word transfer is shown in a message box while the debug-log
// switch is 1, each unanswered probe of the detection included. The CUI
// object is registered in the simulated PC only (Linux).
#include <gtest/gtest.h>

#include "comm/comm_app.h"
#include "comm/result_codes.h"
#include "comm_test.h"
#include "scripted_ui_host.h"

namespace {

constexpr char kCuiOnly[] = "[DdcLink]\nGFX_AutoDetectIntelSDK=0\nGFX_IntelSDKType=1\n";

class DdcLinkCuiMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
    // The first display's scaler answers no probe; the second answers at 0x94 only.
    test::LoadMachine(test::Machine(
        {test::IntelAdapter({test::ScalerDisplay("KVN Silent", {}), test::ScalerDisplay("KVN Q27")})}));
    SetSettingFilePath(settings_.Path().c_str());
  }
  test::Settings settings_;
  ScriptedUiHost host_;
};

TEST_F(DdcLinkCuiMessages, EachUnansweredProbeAndFailedTransferIsShownWhileTheSwitchIsOne) {
  settings_.Write(std::string(kCuiOnly) + "GFX_EnableDebugLog=1\n");
  ASSERT_EQ(InitialDev(), COMM_OK);
  ASSERT_FALSE(host_.messages.empty());
  for (const auto& text : host_.messages) EXPECT_TRUE(text.starts_with(L"ReadByte Failed! value is 0x")) << text;
  // The seven probe addresses of the silent display; the other answers at its first.
  const std::size_t probes = host_.messages.size();
  EXPECT_EQ(probes, 7u);
  EXPECT_EQ(host_.messages.front(), L"ReadByte Failed! value is 0x1\n\n Address: 0x94\nSub-Address:0x23\nData: 0x0");

  BYTE buffer[2] = {0x5A, 0};
  EXPECT_NE(I2CRead(0x20, 0x10, 1, buffer), static_cast<DWORD>(COMM_OK));
  ASSERT_EQ(host_.messages.size(), probes + 1);
  EXPECT_TRUE(host_.messages.back().ends_with(L"\n\n Address: 0x20\nSub-Address:0x10\nData: 0x5A"))
      << host_.messages.back();
}

TEST_F(DdcLinkCuiMessages, NothingIsShownWhileTheSwitchIsNotOne) {
  for (const char* value : {"0", "2"}) {
    settings_.Write(std::string(kCuiOnly) + "GFX_EnableDebugLog=" + value + "\n");
    ReleaseDev();
    ASSERT_EQ(InitialDev(), COMM_OK) << value;
    BYTE buffer[1] = {0};
    EXPECT_NE(I2CRead(0x20, 0x10, 1, buffer), static_cast<DWORD>(COMM_OK)) << value;
    EXPECT_TRUE(host_.messages.empty()) << value;
  }
}

}  // namespace
