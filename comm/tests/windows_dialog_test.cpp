// The plug-ins' dialogs as Windows shows them (built for Windows only, run
// under Wine): each plug-in loaded by name with the class library's own UI
// host, and a user made of window messages. A thread timer, dispatched by the
// dialog's own modal loop, finds each dialog the plug-in opens, sets its
// fields, clicks, and closes it; message boxes are read and closed. The
// settings file and the next transfer show what the dialog did.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "comm/result_codes.h"
#include "comm_test.h"

namespace {

std::wstring TextOf(HWND window) {
  // One extra character is made room for the terminating zero, then the string is cut to the count
  // GetWindowTextW reports it copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  // Class names longer than 63 characters are cut short. The names compared here are shorter.
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// What a user does to a dialog, as window messages.
struct DialogUser {
  HWND dialog;

  HWND Item(int id) const { return GetDlgItem(dialog, id); }
  std::wstring Text(int id) const { return TextOf(Item(id)); }
  bool IsChecked(int id) const { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
  // Gives CB_ERR (-1) when the combo box has nothing selected.
  int Selected(int id) const { return static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)); }
  std::vector<std::wstring> Lines(int id) const {
    std::vector<std::wstring> lines;
    const int count = static_cast<int>(SendMessageW(Item(id), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // Each item is read into a buffer sized by CB_GETLBTEXTLEN plus its terminator, then cut to
      // the length CB_GETLBTEXT returns.
      std::wstring line(static_cast<std::size_t>(SendMessageW(Item(id), CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      line.resize(static_cast<std::size_t>(SendMessageW(Item(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(line.data()))));
      lines.push_back(line);
    }
    return lines;
  }
  // A click: the button takes the focus (the edit that had it is left),
  // then toggles or checks itself and notifies.
  void Click(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // The edit is given the focus first, so a later click elsewhere leaves it as a user would.
  // SetWindowTextW still raises the edit's change notification, which the tests show the dialog
  // can answer at once by rewriting the text.
  void Type(int id, const wchar_t* text) const {
    SetFocus(Item(id));
    SetWindowTextW(Item(id), text);
  }
  void Select(int id, int index) const {
    SetFocus(Item(id));
    SendMessageW(Item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would bring is
    // sent by hand.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
  }
  // A key on the control with the focus, read by the dialog's own loop.
  void Press(WPARAM key) const { PostMessageW(GetFocus(), WM_KEYDOWN, key, 0); }
  // Posted rather than sent, so the dialog's modal loop handles it as a click on the title bar's
  // close box.
  void CloseBox() const { PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }
};

// Answers the dialogs opened while a call runs: each dialog with the next
// script's caption runs that script; any other dialog (a message box) is
// read and closed.
class WindowsUser {
 public:
  using Script = std::function<void(const DialogUser&)>;

  // Scripts are kept in order, and each one can answer only the next dialog that opens.
  void Expect(std::wstring caption, Script script) { scripts_.emplace_back(std::move(caption), std::move(script)); }

  template <typename Call>
  auto While(Call call) {
    // A TIMERPROC gets no context pointer, so the active user is kept in a static. A thread timer
    // with no window is dispatched by whatever loop the thread runs, including the plug-in's modal
    // one.
    current_ = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1, &Tick);
    auto result = call();
    KillTimer(nullptr, timer);
    current_ = nullptr;
    // A script left unused means its dialog never opened while the call ran.
    EXPECT_TRUE(scripts_.empty()) << "a dialog that never opened";
    return result;
  }

  // The text of each message box, in the order the boxes opened.
  std::vector<std::wstring> messages;  // "caption: text" of each message box

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_) current_->Look();
  }

  static BOOL CALLBACK Collect(HWND window, LPARAM found) {
    // "#32770" is the system dialog class, shared by dialog boxes and message boxes, so both are
    // collected.
    if (ClassOf(window) == L"#32770") reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
  }

  void Look() {
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&dialogs));
    for (HWND dialog : dialogs) {
      // The timer keeps firing while a dialog stays open, so seen_ makes sure each window is
      // handled only once.
      if (!seen_.insert(dialog).second) continue;
      const std::wstring caption = TextOf(dialog);
      // Only the front script is tried. A dialog whose caption does not match it is treated as a
      // message box.
      if (!scripts_.empty() && scripts_.front().first == caption) {
        const Script script = scripts_.front().second;
        scripts_.pop_front();
        // The script runs inside the timer callback. Messages it posts are handled once control
        // goes back to the dialog's own loop.
        script(DialogUser{dialog});
        continue;
      }
      messages.push_back(caption + L": " + MessageText(dialog));
      // Posting IDOK closes the message box as its OK button would.
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
  }

  static std::wstring MessageText(HWND box) {
    // The longest Static child is taken to be the message. Shorter Static children are skipped.
    std::wstring longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (ClassOf(child) == L"Static" && TextOf(child).size() > longest.size()) longest = TextOf(child);
    return longest;
  }

  static inline WindowsUser* current_ = nullptr;
  std::deque<std::pair<std::wstring, Script>> scripts_;
  // Handles are never removed, so the set grows over the fixture's life.
  std::set<HWND> seen_;
};

class WindowsDialog : public ::testing::Test {
 protected:
  void Load(const wchar_t* name) {
    plugin_ = std::make_unique<test::Plugin>(name);
    // An ASSERT inside a void helper returns only from Load, not from the test.
    ASSERT_TRUE(plugin_->Module());
    plugin_->SetSettingFilePath(settings_.Path().c_str());
  }
  DWORD AdjustOption() {
    return user_.While([this] { return plugin_->AdjustOption(); });
  }
  std::map<std::string, std::string> Saved(const std::string& section) const { return settings_.Section(section); }

  test::Settings settings_;
  WindowsUser user_;
  std::unique_ptr<test::Plugin> plugin_;
};

TEST_F(WindowsDialog, DpcdLinksOptionsAreSetAndSavedWithOk) {
  Load(L"DpcdLink.dll");
  // Written after Load, and the dialog reads the settings file only when AdjustOption opens it.
  settings_.Write("[DpcdLink]\nAUX_I2CPageLen=64\n");
  user_.Expect(L"AUX Adjust Option", [](const DialogUser& user) {
    EXPECT_EQ(user.Text(3020), L"64");
    EXPECT_TRUE(user.IsChecked(3000));
    EXPECT_FALSE(user.IsEnabled(3004));
    EXPECT_EQ(user.Lines(3013), (std::vector<std::wstring>{L"First Attachable", L"Auto Detect KV Device", L"User Select"}));
    EXPECT_EQ(user.Selected(3013), 1);
    user.Click(3001);
    EXPECT_TRUE(user.IsEnabled(3004));
    user.Click(3004);
    user.Type(3020, L"200");
    // The typed 200 reads back at once as 128.
    EXPECT_EQ(user.Text(3020), L"128");
    user.Click(3036);
    user.Select(3013, 2);
    // The start address is read as hex: 0x7F0 = 7×256 + 15×16 = 2032, as saved below.
    user.Type(3030, L"7F0");
    user.Click(3006);  // the start address is left first
  });
  EXPECT_EQ(AdjustOption(), COMM_OK);
  EXPECT_TRUE(user_.messages.empty());
  const auto saved = Saved("DpcdLink");
  EXPECT_EQ(saved.at("AUX_DetctType"), "2");
  EXPECT_EQ(saved.at("AUX_GraphicsType"), "2");
  EXPECT_EQ(saved.at("AUX_I2CPageLen"), "128");
  EXPECT_EQ(saved.at("AUX_RecordI2CData"), "1");
  EXPECT_EQ(saved.at("AUX_MutiMonitorSelect"), "2");
  EXPECT_EQ(saved.at("AUX_SPDPCDStartAddr"), "2032");
}

TEST_F(WindowsDialog, BadInputIsRefusedInAMessageBox) {
  Load(L"DpcdLink.dll");
  user_.Expect(L"AUX Adjust Option", [](const DialogUser& user) {
    // "0x94" is refused by a message box captioned "DpcdLink". AdjustOption still returns COMM_OK,
    // and the key is saved as 0.
    user.Type(3038, L"0x94");
    user.Click(3006);
  });
  EXPECT_EQ(AdjustOption(), COMM_OK);
  EXPECT_EQ(user_.messages, std::vector<std::wstring>{L"DpcdLink: input extra slave address invalid!"});
  EXPECT_EQ(Saved("DpcdLink").at("AUX_ExtarSlaveAddress"), "0");
}

TEST_F(WindowsDialog, ClosedWithoutOkTheSettingsStayAsTheyWere) {
  Load(L"DpcdLink.dll");
  settings_.Write("[DpcdLink]\nAUX_I2CPageLen=64\n");
  // Three ways to leave the dialog without OK: the close box, Escape, and the button 3007.
  const auto close = [](const DialogUser& user) { user.CloseBox(); };
  const auto escape = [](const DialogUser& user) { user.Press(VK_ESCAPE); };
  const auto cancel = [](const DialogUser& user) { user.Click(3007); };
  for (const WindowsUser::Script& how : {WindowsUser::Script(close), WindowsUser::Script(escape),
                                         WindowsUser::Script(cancel)}) {
    // how is captured by reference, which holds because the script runs inside this iteration's
    // AdjustOption.
    user_.Expect(L"AUX Adjust Option", [&how](const DialogUser& user) {
      user.Type(3020, L"100");
      user.Click(3022);
      how(user);
    });
    EXPECT_EQ(AdjustOption(), COMM_OK);
    // Only the key written before stays in the section, so none of the dialog's changes were
    // saved.
    EXPECT_EQ(settings_.KeysInOrder("DpcdLink"), std::vector<std::string>{"AUX_I2CPageLen"});
  }
  // The plug-in still uses the 64 from the file.
  EXPECT_EQ(plugin_->GetI2CPageLength(), 64);
}

TEST_F(WindowsDialog, DdcLinksOptionsAreSavedWithEnter) {
  Load(L"DdcLink.dll");
  user_.Expect(L"GFXI2C Adjust Option", [](const DialogUser& user) {
    EXPECT_EQ(user.Text(3027), L"128");
    EXPECT_EQ(user.Text(3016), L"CUI");
    user.Click(3010);
    EXPECT_FALSE(user.IsEnabled(3014));
    user.Click(3026);
    user.Type(3027, L"0");
    // The typed 0 is raised to 1 at once.
    EXPECT_EQ(user.Text(3027), L"1");
    // Enter goes to the focused edit and is handled by the dialog's loop, which saves the
    // settings, as the values below show.
    user.Press(VK_RETURN);
  });
  EXPECT_EQ(AdjustOption(), COMM_OK);
  const auto saved = Saved("DdcLink");
  EXPECT_EQ(saved.at("GFX_MultiMonitorSel"), "0");
  EXPECT_EQ(saved.at("GFX_OnlyDetectHDMI"), "1");
  EXPECT_EQ(saved.at("GFX_I2CPageLen"), "1");
}

TEST_F(WindowsDialog, TheDeviceChosenAmongSeveralIsTheOneTheNextTransferReaches) {
  test::LoadMachine(
      test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN First"), test::ScalerDisplay("KVN Second")})}));
  Load(L"DpcdLink.dll");
  // With these settings InitialDev opens the selection dialog, so it too is run inside While.
  settings_.Write("[DpcdLink]\nAUX_MutiKVMonitorSelect=1\nAUX_RecordSelectDevice=0\n");
  user_.Expect(L"Multi KV Monitor Select", [](const DialogUser& user) {
    EXPECT_EQ(user.Lines(3016),
              (std::vector<std::wstring>{L"Monitor Name:KVN First, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:0",
                                         L"Monitor Name:KVN Second, DisplayManufacturerName:KVN, Adapter ID:0, DisplayID:1"}));
    EXPECT_EQ(user.Selected(3016), 0);
    user.Select(3016, 1);
    user.Click(IDOK);
  });
  EXPECT_EQ(user_.While([this] { return plugin_->InitialDev(); }), COMM_OK);
  test::ForgetRecorded();
  EXPECT_EQ(plugin_->I2CWriteByte(0x94, 0, 0), COMM_OK);
  const auto calls = test::Recorded("adl", "ADL_Display_DDCBlockAccess_Get");
  ASSERT_FALSE(calls.empty());
  // The text of the last block access starts "adapter 0 display 1", which is the second monitor,
  // the one chosen at index 1.
  EXPECT_EQ(calls.back().substr(0, calls.back().find(" option")), "adapter 0 display 1");
}

}  // namespace
