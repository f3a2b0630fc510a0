// DpcdLink's option dialog, run by AdjustOption with a scripted user: what it
// shows of the settings file, every control's setting, the refusals, the
// multi-device stop's guard, and what OK saves and every other way of
// closing leaves alone.
#include <fstream>
#include <sstream>

#include "../dpcdlink/aux_adjust_option.h"
#include "option_dialog_fixture.h"
#include "platform/host_path.h"

namespace {

using D = CAUXAdjustOption;

// Fixture bound to the DpcdLink section; Run, Saved, settings_ and host_ come from
// OptionDialogTest.
class DpcdLinkOptionDialog : public OptionDialogTest {
 protected:
  DpcdLinkOptionDialog() : OptionDialogTest("DpcdLink") {}
  // Reads the settings file raw so a test can compare it byte for byte before and after a dialog.
  std::string FileBytes() const {
    std::ifstream file(platform::HostPath(settings_.Path()), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
};

TEST_F(DpcdLinkOptionDialog, OpensWithTheFileNotTheRecordInMemory) {
  // Each value differs from the record in memory set below, so every control shows where it was
  // loaded from.
  settings_.Write(
      "[DpcdLink]\nAUX_DetctType=2\nAUX_GraphicsType=2\nAUX_NeedRetry=0\nAUX_RetryLimit=7\nAUX_DelayTime=3\n"
      "AUX_MutiMonitorSelect=2\nAUX_MutiKVMonitorSelect=1\nAUX_CheckDpcdTable=0\nAUX_I2CPageLen=64\n"
      "AUX_IntelSDKType=2\nAUX_SPDPCDStartAddr=2032\nAUX_SPDPCDData=00 11\nAUX_ExtarSlaveAddress=150\n"
      "AUX_StopIsp=1\nAUX_RecordI2CData=1\n");
  // These memory values must not appear, because the dialog loads from the file.
  g_CommOption.GraphicsType = GRAPHICS_NVIDIA;
  g_CommOption.RetryLimit = 99;
  Run([](ScriptedDialog& user) {
    // AUX_DetctType=2 leaves 3000 cleared and 3001 ticked.
    EXPECT_FALSE(user.IsChecked(3000));
    EXPECT_TRUE(user.IsChecked(3001));
    EXPECT_TRUE(user.IsChecked(D::IDC_GRAPHICS_AMD));
    EXPECT_FALSE(user.IsChecked(D::IDC_GRAPHICS_NVIDIA));
    // Intel stays enabled under manual detection even though AMD is the ticked type.
    EXPECT_TRUE(user.IsEnabled(D::IDC_GRAPHICS_INTEL));
    EXPECT_FALSE(user.IsChecked(D::IDC_NEED_RETRY));
    // The retry limit edit is disabled while AUX_NeedRetry is 0, yet it still shows the file's 7.
    EXPECT_FALSE(user.IsEnabled(D::IDC_RETRY_LIMIT));
    EXPECT_EQ(user.Text(D::IDC_RETRY_LIMIT), L"7");
    EXPECT_EQ(user.Text(D::IDC_DELAY_TIME), L"3");
    // Index 2 of the three lines is User Select, matching AUX_MutiMonitorSelect=2.
    EXPECT_EQ(user.GetCurSel(D::IDC_MULTI_DEVICE), 2);
    EXPECT_EQ(user.Lines(D::IDC_MULTI_DEVICE),
              (std::vector<std::wstring>{L"First Attachable", L"Auto Detect KV Device", L"User Select"}));
    EXPECT_EQ(user.GetCurSel(D::IDC_MULTI_KV_DEVICE), 1);
    EXPECT_FALSE(user.IsChecked(D::IDC_CHECK_DPCD_TABLE));
    // Branch OUI only is disabled while the DPCD table check is off.
    EXPECT_FALSE(user.IsEnabled(D::IDC_BRANCH_OUI_ONLY));
    EXPECT_EQ(user.Text(D::IDC_PAGE_LENGTH), L"64");
    EXPECT_EQ(user.Text(D::IDC_INTEL_SDK), L"IGCL");
    // The stored start address 2032 is shown in hex as 7F0.
    EXPECT_EQ(user.Text(D::IDC_START_ADDRESS), L"7F0");
    EXPECT_EQ(user.Text(D::IDC_DPCD_DATA), L"00 11");
    // The extra slave address 150 is shown in hex as 96.
    EXPECT_EQ(user.Text(D::IDC_EXTRA_SLAVE), L"96");
    EXPECT_TRUE(user.IsChecked(D::IDC_STOP_ISP));
    EXPECT_TRUE(user.IsChecked(3036));
    EXPECT_TRUE(user.IsChecked(3022));  // a default
    user.Click(D::IDC_OPTION_CANCEL);
  });
  // A Cancel with no refusals shows no message.
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(DpcdLinkOptionDialog, AutomaticDetectionDisablesTheGraphicsTypeUntilManual) {
  // With an empty file, 3000 is ticked and Intel is the graphics type.
  Run([](ScriptedDialog& user) {
    EXPECT_TRUE(user.IsChecked(3000));
    EXPECT_TRUE(user.IsChecked(D::IDC_GRAPHICS_INTEL));
    // Click returns false for the disabled AMD button, leaving Intel ticked.
    EXPECT_FALSE(user.Click(D::IDC_GRAPHICS_AMD));
    user.Click(3001);
    EXPECT_TRUE(user.IsEnabled(D::IDC_GRAPHICS_AMD));
    user.Click(D::IDC_GRAPHICS_AMD);
    // Going back to 3000 disables the buttons but keeps AMD ticked, so OK saves detect type 1 with
    // graphics type 2.
    user.Click(3000);
    EXPECT_FALSE(user.IsEnabled(D::IDC_GRAPHICS_AMD));
    EXPECT_TRUE(user.IsChecked(D::IDC_GRAPHICS_AMD));
    user.Click(D::IDC_OPTION_OK);
  });
  EXPECT_EQ(Saved("AUX_DetctType"), "1");
  EXPECT_EQ(Saved("AUX_GraphicsType"), "2");
}

// Every control, each changed from its default, then OK: the file holds
// every new value.
TEST_F(DpcdLinkOptionDialog, EveryControlStoresItsSettingAndOkSavesThemAll) {
  // One checkbox: its control id, its settings key and the value expected after one click from the
  // default.
  struct Switch {
    int id;
    const char* key;
    const char* after;
  };
  // 3032 before 3019, which disables it when cleared.
  const Switch switches[] = {
      {3017, "AUX_RecordSelectDevice", "0"}, {3032, "AUX_CheckBranchOUIOnly", "1"},
      {3019, "AUX_CheckDpcdTable", "0"},     {3021, "AUX_CheckSlaveAddress", "0"},
      {3022, "AUX_EnableDebugLog", "0"},     {3023, "AUX_WaitDelayTimeAfterSendData", "1"},
      {3025, "AUX_bAutoDetectIntelSDK", "0"}, {3028, "AUX_CheckSpecificDPCD", "1"},
      {3033, "AUX_CheckOnBoardDevice", "1"}, {3034, "AUX_SendCmdToFirstBranchForAMD", "0"},
      {3035, "AUX_UseNameLoadIntelDriverControlDll", "1"}, {3036, "AUX_RecordI2CData", "1"},
      {3037, "AUX_CheckExtarSlaveAddress", "1"}, {3039, "AUX_OnlyUseExtarSlaveAddress", "1"},
      {3040, "AUX_IncompleteWriteNeedRetry", "0"}, {3041, "AUX_NvidiaMSTSupport", "1"},
      {3042, "AUX_NvidiaIICAuxAccess", "1"},
  };
  Run([&](ScriptedDialog& user) {
    // Click returns false on a disabled control, so the table's order is part of what is checked.
    for (const Switch& s : switches) EXPECT_TRUE(user.Click(s.id)) << s.id;
    // Manual detection enables the graphics buttons before NVIDIA is clicked.
    user.Click(3001);
    user.Click(D::IDC_GRAPHICS_NVIDIA);
    // The limit is typed while the edit is enabled. Clearing Need retry then disables the edit,
    // yet 3 is still saved.
    user.Type(D::IDC_RETRY_LIMIT, L"3");
    user.Click(D::IDC_NEED_RETRY);
    EXPECT_FALSE(user.IsEnabled(D::IDC_RETRY_LIMIT));
    user.Type(D::IDC_DELAY_TIME, L"20");
    user.Select(D::IDC_MULTI_DEVICE, 2);
    user.Select(D::IDC_MULTI_KV_DEVICE, 1);
    user.Type(D::IDC_PAGE_LENGTH, L"100");
    user.Select(D::IDC_INTEL_SDK, 1);
    // Hex is read without regard to case: 7f0 is saved as 2032, and 96 as 150.
    user.Type(D::IDC_START_ADDRESS, L"7f0");
    user.Type(D::IDC_DPCD_DATA, L"00 11 22");
    user.Type(D::IDC_EXTRA_SLAVE, L"96");
    user.Click(D::IDC_OPTION_OK);  // the extra slave edit is left first
  });
  EXPECT_TRUE(host_.messages.empty());
  const auto saved = settings_.Section("DpcdLink");
  for (const Switch& s : switches) EXPECT_EQ(saved.at(s.key), s.after) << s.key;
  // NVIDIA is saved as graphics type 3. AUX_StopIsp stays 0 because it is never clicked.
  const std::map<std::string, std::string> values = {
      {"AUX_DetctType", "2"},           {"AUX_GraphicsType", "3"},       {"AUX_RetryLimit", "3"},
      {"AUX_NeedRetry", "0"},           {"AUX_DelayTime", "20"},         {"AUX_MutiMonitorSelect", "2"},
      {"AUX_MutiKVMonitorSelect", "1"}, {"AUX_I2CPageLen", "100"},       {"AUX_IntelSDKType", "2"},
      {"AUX_SPDPCDStartAddr", "2032"},  {"AUX_SPDPCDData", "00 11 22"}, {"AUX_ExtarSlaveAddress", "150"},
      {"AUX_StopIsp", "0"},
  };
  for (const auto& [key, value] : values) EXPECT_EQ(saved.at(key), value) << key;
  // OK also updates the record in memory, not only the file.
  EXPECT_EQ(g_CommOption.GraphicsType, GRAPHICS_NVIDIA);
}

// Cancel, Escape and the close box: the file keeps its bytes and the record
// is what it was before the dialog opened, though the dialog loaded the file
// and the user changed a lot.
TEST_F(DpcdLinkOptionDialog, ClosedAnyWayButOkItChangesNothing) {
  // The three ways of closing other than OK, one per round of the loop.
  const std::vector<std::function<void(ScriptedDialog&)>> closes = {
      [](ScriptedDialog& user) { user.Click(D::IDC_OPTION_CANCEL); },
      [](ScriptedDialog& user) { user.PressEscape(); },
      [](ScriptedDialog& user) { user.CloseBox(); },
  };
  for (std::size_t i = 0; i < closes.size(); ++i) {
    // The file is rewritten each round so every round compares against the same bytes.
    settings_.Write("[DpcdLink]\nAUX_GraphicsType=2\nAUX_SelectDeviceInfo=remembered\n");
    const std::string before = FileBytes();
    // The record in memory differs from the file, so a restore from either source can be told
    // apart.
    g_CommOption.GraphicsType = GRAPHICS_INTEL;
    g_CommOption.MutiMonitorSelect = 1;
    g_CommOption.SelectDeviceInfo = L"in memory";
    g_CommOption.I2CPageLen = 16;
    Run([&](ScriptedDialog& user) {
      user.Click(3001);
      user.Click(D::IDC_GRAPHICS_NVIDIA);
      user.Select(D::IDC_MULTI_DEVICE, 0);
      user.Type(D::IDC_PAGE_LENGTH, L"77");
      user.Type(D::IDC_START_ADDRESS, L"10");
      // Focus leaves the last edit before closing, so even a value taken on losing focus must be
      // undone.
      user.Leave();
      closes[i](user);
    });
    EXPECT_EQ(FileBytes(), before) << i;
    EXPECT_EQ(g_CommOption.GraphicsType, GRAPHICS_INTEL) << i;
    // DetectType stays automatic though the user clicked 3001.
    EXPECT_EQ(g_CommOption.DetectType, DETECT_AUTO) << i;
    EXPECT_EQ(g_CommOption.MutiMonitorSelect, 1) << i;
    EXPECT_EQ(std::wstring(g_CommOption.SelectDeviceInfo), L"in memory") << i;
    EXPECT_EQ(g_CommOption.I2CPageLen, 16) << i;
    // The start address typed as 10 is not kept in the record.
    EXPECT_EQ(g_CommOption.SPDPCDStartAddr, 0) << i;
  }
}

// The start address is typed last and still has focus when Enter is pressed; its hex 1A is saved
// as 26.
TEST_F(DpcdLinkOptionDialog, EnterSavesLikeOkWithTheFocusedEditStored) {
  Run([](ScriptedDialog& user) {
    user.Type(D::IDC_DPCD_DATA, L"AA");
    user.Type(D::IDC_START_ADDRESS, L"1A");
    user.PressEnter();
  });
  EXPECT_EQ(Saved("AUX_SPDPCDStartAddr"), "26");
  EXPECT_EQ(Saved("AUX_SPDPCDData"), "AA");
}

// Bad input in each field: refused as a whole with its message, the setting
// keeps its value; the page length is corrected into 1 to 128.
TEST_F(DpcdLinkOptionDialog, BadInputInEachFieldIsRefusedWhole) {
  // One field's bad input: the control, the text entered whole or key by key, the key with its
  // saved value, the expected message, and the edit's text after leaving.
  struct Case {
    const char* name;
    int id;
    std::wstring text;
    bool keyByKey;
    const char* key;
    const char* saved;
    const wchar_t* message;  // null: none
    const wchar_t* shown;    // what the edit shows after
  };
  const wchar_t* number = L"Enter a whole number.";
  const wchar_t* byteNumber = L"Enter a whole number from 0 to 255.";
  // From an empty file, refused input saves the defaults: retry limit 10, delay 5, page length 32,
  // and 0 for start address and extra slave. Typed key by key, the retry limit keeps the 12 before
  // the letter, while pasted text falls back to 10. An empty retry limit falls back to 10 with no
  // message. Page lengths 200 and 0 are clamped silently to 128 and 1, while 300, beyond a byte,
  // is refused.
  const Case cases[] = {
      {"retry letter typed", D::IDC_RETRY_LIMIT, L"12a", true, "AUX_RetryLimit", "12", L"Input illegal character!!!", L""},
      {"retry letter pasted", D::IDC_RETRY_LIMIT, L"12a", false, "AUX_RetryLimit", "10", L"Input illegal character!!!", L""},
      {"retry too large", D::IDC_RETRY_LIMIT, L"99999999999", false, "AUX_RetryLimit", "10",
       L"Input illegal character!!!", L""},
      {"retry zero", D::IDC_RETRY_LIMIT, L"0", false, "AUX_RetryLimit", "0", nullptr, L"0"},
      {"retry empty", D::IDC_RETRY_LIMIT, L"", false, "AUX_RetryLimit", "10", nullptr, L""},
      {"delay empty", D::IDC_DELAY_TIME, L"", false, "AUX_DelayTime", "5", number, L""},
      {"delay part number", D::IDC_DELAY_TIME, L"5x", false, "AUX_DelayTime", "5", number, L"5x"},
      {"page length above", D::IDC_PAGE_LENGTH, L"200", false, "AUX_I2CPageLen", "128", nullptr, L"128"},
      {"page length zero", D::IDC_PAGE_LENGTH, L"0", false, "AUX_I2CPageLen", "1", nullptr, L"1"},
      {"page length empty", D::IDC_PAGE_LENGTH, L"", false, "AUX_I2CPageLen", "32", byteNumber, L""},
      {"page length beyond a byte", D::IDC_PAGE_LENGTH, L"300", false, "AUX_I2CPageLen", "32", byteNumber, L"300"},
      {"start address letter", D::IDC_START_ADDRESS, L"7G", false, "AUX_SPDPCDStartAddr", "0", L"Input illegal", L"7G"},
      {"start address empty", D::IDC_START_ADDRESS, L"", false, "AUX_SPDPCDStartAddr", "0", L"Input illegal", L""},
      {"start address beyond 32 bits", D::IDC_START_ADDRESS, L"100000000", false, "AUX_SPDPCDStartAddr", "0",
       L"Input illegal", L"100000000"},
      {"start address bad past 255", D::IDC_START_ADDRESS, std::wstring(255, L'0') + L"G", false,
       "AUX_SPDPCDStartAddr", "0", L"Input illegal", nullptr},
      {"extra slave with prefix", D::IDC_EXTRA_SLAVE, L"0x94", false, "AUX_ExtarSlaveAddress", "0",
       L"input extra slave address invalid!", L"0x94"},
      {"extra slave part hex", D::IDC_EXTRA_SLAVE, L"9G", false, "AUX_ExtarSlaveAddress", "0",
       L"input extra slave address invalid!", L"9G"},
      {"extra slave too large", D::IDC_EXTRA_SLAVE, L"100", false, "AUX_ExtarSlaveAddress", "0",
       L"input extra slave address invalid!", L"100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty file each round, so every case starts from the defaults.
    settings_.Write("");
    host_.messages.clear();
    Run([&](ScriptedDialog& user) {
      if (c.keyByKey) {
        // The edit is cleared first so the keys are typed into an empty edit.
        user.Type(c.id, L"");
        user.TypeKeys(c.id, c.text);
      } else {
        user.Type(c.id, c.text);
      }
      user.Leave();
      // A null shown text skips this check, as for the 256-character text.
      if (c.shown) {
        EXPECT_EQ(user.Text(c.id), c.shown);
      }
      user.Click(D::IDC_OPTION_OK);
    });
    // The file is read after OK even when a message refused the field.
    EXPECT_EQ(Saved(c.key), c.saved);
    EXPECT_EQ(host_.messages, c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
  }
}

TEST_F(DpcdLinkOptionDialog, ARefusedNumberKeepsNoOtherClickFromBeingStored) {
  Run([](ScriptedDialog& user) {
    // An empty delay is refused with one message, yet the click on 3036 still reaches the file as
    // 1.
    user.Type(D::IDC_DELAY_TIME, L"");
    user.Click(3036);
    user.Click(D::IDC_OPTION_OK);
  });
  EXPECT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(Saved("AUX_RecordI2CData"), "1");
}

TEST_F(DpcdLinkOptionDialog, TheMultiDeviceStopIsTickedOnlyWhenTheChoiceCanStop) {
  // The file to start from, the message expected when ticking the stop (or null), and the saved
  // AUX_StopIsp.
  struct Case {
    const char* settings;
    const wchar_t* message;
    const char* saved;
  };
  const Case cases[] = {
      {"AUX_MutiMonitorSelect=0\n", L"Multi Monitor Select should select Auto Detect KV Device", "0"},
      {"AUX_CheckDpcdTable=0\nAUX_CheckSlaveAddress=0\n", L"Check DPCD table or slave address should be checked.", "0"},
      {"AUX_CheckDpcdTable=0\n", nullptr, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    settings_.Write(std::string("[DpcdLink]\n") + c.settings);
    host_.messages.clear();
    Run([&](ScriptedDialog& user) {
      user.Click(D::IDC_STOP_ISP);
      // A refused tick is undone at once, so the box stays ticked only when no message came.
      EXPECT_EQ(user.IsChecked(D::IDC_STOP_ISP), c.message == nullptr);
      user.Click(D::IDC_OPTION_OK);
    });
    EXPECT_EQ(Saved("AUX_StopIsp"), c.saved);
    EXPECT_EQ(host_.messages, c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
  }
  // The stop is already ticked here, with a select of 0 that would refuse a new tick.
  settings_.Write("[DpcdLink]\nAUX_StopIsp=1\nAUX_MutiMonitorSelect=0\n");
  Run([](ScriptedDialog& user) {
    user.Click(D::IDC_STOP_ISP);  // clearing needs nothing
    user.Click(D::IDC_OPTION_OK);
  });
  EXPECT_EQ(Saved("AUX_StopIsp"), "0");
}

TEST_F(DpcdLinkOptionDialog, SideEffectsOfTheChoiceAndCheckControls) {
  settings_.Write("[DpcdLink]\nAUX_SelectDeviceInfo=remembered\nAUX_SPDPCDStartAddr=16\n");
  Run([](ScriptedDialog& user) {
    // Clearing the DPCD table check disables branch OUI only, and ticking it again enables it.
    user.Click(D::IDC_CHECK_DPCD_TABLE);
    EXPECT_FALSE(user.IsEnabled(D::IDC_BRANCH_OUI_ONLY));
    user.Click(D::IDC_CHECK_DPCD_TABLE);
    EXPECT_TRUE(user.IsEnabled(D::IDC_BRANCH_OUI_ONLY));
    user.Select(D::IDC_MULTI_KV_DEVICE, 0);  // forgets the remembered device
    user.Type(D::IDC_START_ADDRESS, L"FF");
    user.Click(D::IDC_CHECK_SPECIFIC_DPCD);  // stores FF first (focus), then shows the record
    // The record already holds FF, so the redisplay after the click keeps FF rather than the
    // file's 16.
    EXPECT_EQ(user.Text(D::IDC_START_ADDRESS), L"FF");
    user.Click(D::IDC_OPTION_OK);
  });
  EXPECT_EQ(Saved("AUX_SelectDeviceInfo"), "");
  // FF is saved as 255.
  EXPECT_EQ(Saved("AUX_SPDPCDStartAddr"), "255");
  EXPECT_EQ(Saved("AUX_CheckSpecificDPCD"), "1");

  settings_.Write("[DpcdLink]\nAUX_SelectDeviceInfo=remembered\n");
  Run([](ScriptedDialog& user) {
    // Clearing this box also forgets the remembered device.
    user.Click(D::IDC_RECORD_SELECT_DEVICE);
    user.Click(D::IDC_OPTION_OK);
  });
  EXPECT_EQ(Saved("AUX_SelectDeviceInfo"), "");
  EXPECT_EQ(Saved("AUX_RecordSelectDevice"), "0");
}

}  // namespace
