// DdcLink's option dialog, run by AdjustOption with a scripted user.
#include "../ddclink/gfxi2c_adjust_option.h"
#include "option_dialog_fixture.h"

namespace {

using G = CGFXI2CAdjustOption;

// Tests of the DdcLink section: Run drives AdjustOption's dialog through a scripted user, and the
// fixture's settings file and message list are checked after the dialog returns.
class DdcLinkOptionDialog : public OptionDialogTest {
 protected:
  DdcLinkOptionDialog() : OptionDialogTest("DdcLink") {}
};

TEST_F(DdcLinkOptionDialog, OpensWithTheFile) {
  // Each key here should appear as the matching control's state when the dialog opens.
  settings_.Write(
      "[DdcLink]\nGFX_DetctType=2\nGFX_GraphicsType=3\nGFX_MultiMonitorSel=0\nGFX_MultiKVMonitorSel=1\n"
      "GFX_IntelSDKType=2\nGFX_I2CPageLen=64\nGFX_OnlyDetectHDMI=1\nGFX_StopIsp=1\n");
  Run([](ScriptedDialog& user) {
    EXPECT_TRUE(user.IsChecked(3001));
    EXPECT_TRUE(user.IsChecked(G::IDC_GRAPHICS_NVIDIA));
    EXPECT_TRUE(user.IsEnabled(G::IDC_GRAPHICS_INTEL));
    // GFX_MultiMonitorSel=0 checks first-attachable, which disables the KV group below.
    EXPECT_TRUE(user.IsChecked(G::IDC_FIRST_ATTACHABLE));
    EXPECT_FALSE(user.IsChecked(G::IDC_AUTO_DETECT_KV));
    EXPECT_FALSE(user.IsEnabled(G::IDC_FIRST_KV));
    // User-select stays checked from GFX_MultiKVMonitorSel=1 even though it is disabled.
    EXPECT_FALSE(user.IsEnabled(G::IDC_USER_SELECT));
    EXPECT_TRUE(user.IsChecked(G::IDC_USER_SELECT));
    EXPECT_EQ(user.Lines(G::IDC_INTEL_SDK), (std::vector<std::wstring>{L"CUI", L"IGCL"}));
    // GFX_IntelSDKType=2 shows the second line, IGCL, so the stored value is the list index plus
    // one.
    EXPECT_EQ(user.Text(G::IDC_INTEL_SDK), L"IGCL");
    EXPECT_EQ(user.Text(G::IDC_PAGE_LENGTH), L"64");
    EXPECT_TRUE(user.IsChecked(3026));
    EXPECT_TRUE(user.IsChecked(3021));  // a default
    EXPECT_TRUE(user.IsChecked(G::IDC_STOP_ISP));
    // Escape closes without saving, so the file keeps exactly what was written above.
    user.PressEscape();
  });
}

// Every control is touched once and OK is pressed last; the expected map lists the saved value of
// each.
TEST_F(DdcLinkOptionDialog, EveryControlStoresItsSettingAndOkSavesThemAll) {
  Run([](ScriptedDialog& user) {
    user.Click(3001);
    user.Click(G::IDC_GRAPHICS_AMD);
    user.Click(G::IDC_FIRST_ATTACHABLE);
    // With first-attachable just checked, the user-select click is refused and returns false;
    // after the auto-detect click it takes, giving GFX_MultiMonitorSel 1 and GFX_MultiKVMonitorSel
    // 1.
    EXPECT_FALSE(user.Click(G::IDC_USER_SELECT));
    user.Click(G::IDC_AUTO_DETECT_KV);
    user.Click(G::IDC_USER_SELECT);
    user.Click(3018);
    // Index 1 is saved as GFX_IntelSDKType 2, the same plus-one mapping seen on opening.
    user.Select(G::IDC_INTEL_SDK, 1);
    user.Click(3021);
    user.Click(3023);
    user.Click(3024);
    user.Click(3026);
    user.Type(G::IDC_PAGE_LENGTH, L"64");
    user.Click(G::IDC_STOP_ISP);
    user.Click(G::IDC_OPTION_OK);
  });
  // No message means every entry passed the dialog's checks on OK.
  EXPECT_TRUE(host_.messages.empty());
  const std::map<std::string, std::string> values = {
      {"GFX_DetctType", "2"},          {"GFX_GraphicsType", "2"},     {"GFX_MultiMonitorSel", "1"},
      {"GFX_MultiKVMonitorSel", "1"},  {"GFX_AutoDetectIntelSDK", "0"}, {"GFX_IntelSDKType", "2"},
      {"GFX_EnableDebugLog", "0"},     {"GFX_RecordI2CData", "1"},    {"GFX_UseNameLoadIntelDriverControlDll", "1"},
      {"GFX_OnlyDetectHDMI", "1"},     {"GFX_I2CPageLen", "64"},      {"GFX_StopIsp", "1"},
  };
  const auto saved = settings_.Section("DdcLink");
  // at() makes a missing key fail the test rather than compare as an empty string.
  for (const auto& [key, value] : values) EXPECT_EQ(saved.at(key), value) << key;
}

TEST_F(DdcLinkOptionDialog, CancelChangesNothing) {
  settings_.Write("[DdcLink]\nGFX_GraphicsType=2\n");
  Run([](ScriptedDialog& user) {
    user.Click(3001);
    user.Click(G::IDC_GRAPHICS_INTEL);
    user.Type(G::IDC_PAGE_LENGTH, L"5");
    // Cancel after changing three controls must leave the file and the global record as they were.
    user.Click(G::IDC_OPTION_CANCEL);
  });
  // No key was added, so Cancel wrote nothing to the file.
  EXPECT_EQ(settings_.KeysInOrder("DdcLink"), std::vector<std::string>{"GFX_GraphicsType"});
  EXPECT_EQ(g_CommOption.GraphicsType, GRAPHICS_INTEL);  // the record's initial value, not the file's
  // The typed page length 5 never reached g_CommOption; it keeps a default-constructed record's
  // value.
  EXPECT_EQ(g_CommOption.I2CPageLen, STRUCT_COMM_OPTION{}.I2CPageLen);
}

TEST_F(DdcLinkOptionDialog, PageLengthAndStopRefusals) {
  Run([](ScriptedDialog& user) {
    // Typing 200 is clamped in the box straight away, to 128.
    user.Type(G::IDC_PAGE_LENGTH, L"200");
    EXPECT_EQ(user.Text(G::IDC_PAGE_LENGTH), L"128");
    // "12 x" is not a whole number, so OK shows the first message and the saved length stays at
    // the clamped 128.
    user.Type(G::IDC_PAGE_LENGTH, L"12 x");
    user.Click(G::IDC_FIRST_ATTACHABLE);
    // Stop is refused while first-attachable is checked: the box stays clear and the second
    // message asks for auto-detect KV instead.
    user.Click(G::IDC_STOP_ISP);
    EXPECT_FALSE(user.IsChecked(G::IDC_STOP_ISP));
    user.Click(G::IDC_OPTION_OK);
  });
  EXPECT_EQ(host_.messages, (std::vector<std::wstring>{L"Enter a whole number from 0 to 255.",
                                                       L"Multi Monitor Select should select Auto Detect KV Device"}));
  EXPECT_EQ(Saved("GFX_I2CPageLen"), "128");
  EXPECT_EQ(Saved("GFX_StopIsp"), "0");
  // First-attachable was clicked, so the multi-monitor setting is saved as 0.
  EXPECT_EQ(Saved("GFX_MultiMonitorSel"), "0");
}

}  // namespace
