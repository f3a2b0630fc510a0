// The window list, the screen-and-window snapshot and the window placement
// through the C exports, on a simulated desktop.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "desktop_fixture.h"
#include "win32/layer_testing.h"

namespace {

using test::SimulatedDesktop;

constexpr wchar_t kNotepad[] = L"C:\\Windows\\System32\\notepad.exe";
constexpr wchar_t kPaint[] = L"C:\\Program Files\\\u753B\u56FE\\\u753B\u56FE.exe";  // 画图
constexpr wchar_t kTool[] = L"C:\\Tools\\tool.exe";

constexpr wchar_t kBrandId[] = L"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
constexpr wchar_t kOtherId[] = L"MONITOR\\ABC1234\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002";

class Windows : public SimulatedDesktop {
 protected:
  std::string Id(const wchar_t* title) { return std::to_string(Window(title)); }
  // The "WinList" of the snapshot: the visible recorded windows in z-order.
  std::string WinList() {
    return R"("WinList":[{"WinID":)" + Id(L"\u65E0\u6807\u9898 - \u8BB0\u4E8B\u672C") +
           R"(,"WinName":"无标题 - 记事本"},{"WinID":)" + Id(L"\u753B\u56FE") + R"(,"WinName":"画图"},{"WinID":)" +
           Id(L"notes.txt - \u8BB0\u4E8B\u672C") + R"(,"WinName":"notes.txt - 记事本"},{"WinID":)" + Id(L"Secret") +
           R"(,"WinName":"Secret"},{"WinID":)" + Id(L"Tool") + R"(,"WinName":"Tool"},{"WinID":)" + Id(L"Elevated") +
           R"(,"WinName":"Elevated"}])";
  }
  std::string Foreground() { return R"("WinForeground":)" + Id(L"\u65E0\u6807\u9898 - \u8BB0\u4E8B\u672C"); }

  test::DisplayKit displayKit_;
};

// Notepad by its shortcut in a subfolder of the user's Start menu, the tool
// by its shortcut in the common one without the administrator marker, the
// paint program by its file name; the process that cannot be opened and the
// one whose module cannot be read give one empty name; the taskbar, the
// invisible and the untitled windows are left out.
TEST_F(Windows, ListNamesEachProgramOnceInZOrder) {
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetWinList(), R"(["记事本","画图.exe","","工具"])");
}

TEST_F(Windows, ListIsNullWithoutWindows) {
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetWinList(), "null");
}

TEST_F(Windows, UserShortcutWinsAndTheLastOneFoundNamesTheProgram) {
  Link(common_ + L"\\Editor.lnk", L"C:\\Windows\\System32\\notepad.exe");
  Link(user_ + L"\\Zeta Notepad.lnk", L"C:\\Windows\\System32\\notepad.exe");  // listed after Accessories
  Link(user_ + L"\\Other.lnk", L"C:\\Windows\\System32\\NOTEPAD.EXE");        // another path: no match
  std::filesystem::create_directories(platform::HostPath(user_ + L"\\Broken"));
  std::ofstream(platform::HostPath(user_ + L"\\Broken\\broken.lnk")) << "not a shortcut";
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetWinList(), R"(["Zeta Notepad","画图.exe","","工具"])");
}

// A shortcut is a file with ".lnk" anywhere in its name, in that case; it
// names the program by its file name without the last four characters.
TEST_F(Windows, ShortcutsAreFilesWithLnkInTheirNames) {
  Link(user_ + L"\\Tool.lnk.old", kTool);
  Link(user_ + L"\\Paint.LNK", kPaint);
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetWinList(), R"(["记事本","画图.exe","","Tool.lnk"])");
}

// One named ".lnk" names the program with nothing, which leaves it unnamed:
// the common folder and then the file name are looked at as without it.
TEST_F(Windows, AShortcutNamedOnlyLnkLeavesTheProgramUnnamed) {
  Link(user_ + L"\\.lnk", kTool);
  Link(user_ + L"\\Accessories\\.lnk", kPaint);
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetWinList(), R"(["记事本","画图.exe","","工具"])");
}

// However many windows there are, each listing reads every shortcut of both
// folders once and answers all windows from that.
TEST_F(Windows, EachListingReadsEveryShortcutOnce) {
  for (int n = 0; n < 20; ++n) {
    sim::Window window;
    window.className = "Notepad";
    window.title = "notes" + std::to_string(n) + ".txt";
    window.processId = 100;
    sim::Desktop::Get().Open(window);
  }
  Link(common_ + L"\\Editor.lnk", kNotepad);
  Link(common_ + L"\\Zeta.lnk", kTool);
  Link(user_ + L"\\Zeta Notepad.lnk", kNotepad);
  std::filesystem::create_directories(platform::HostPath(user_ + L"\\Broken"));
  std::ofstream(platform::HostPath(user_ + L"\\Broken\\broken.lnk")) << "not a shortcut";
  constexpr std::size_t kShortcuts = 6;
  ASSERT_TRUE(displayKit_.Loaded());

  std::size_t before = winapi::ShellLinkLoads();
  EXPECT_EQ(displayKit_.GetWinList(), R"(["Zeta Notepad","画图.exe","","工具"])");
  EXPECT_EQ(winapi::ShellLinkLoads() - before, kShortcuts);
  before = winapi::ShellLinkLoads();
  displayKit_.GetScreenAndWinInfo(kBrandId);
  EXPECT_EQ(winapi::ShellLinkLoads() - before, kShortcuts);
}

// Folders that lead back up the tree (a junction on Windows) are not
// searched through: two of them would make the search endless.
TEST_F(Windows, ShortcutSearchDoesNotFollowFolderLinks) {
  std::filesystem::create_directory_symlink(platform::HostPath(user_), platform::HostPath(user_ + L"\\Loop1"));
  std::filesystem::create_directory_symlink(platform::HostPath(user_), platform::HostPath(user_ + L"\\Loop2"));
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetWinList(), R"(["记事本","画图.exe","","工具"])");
}

TEST_F(Windows, SnapshotOfThePrimaryHasItsAreaWithoutTheTaskbar) {
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetScreenAndWinInfo(kBrandId),
            R"({"ScreenHeight":1440,"ScreenWidth":2560,"ScreenX":0,"ScreenY":0,)" + Foreground() + "," + WinList() +
                R"(,"WorkHeight":1400,"WorkWidth":2560})");
}

TEST_F(Windows, SnapshotOfAMonitorLeftOfThePrimaryHasANegativeX) {
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetScreenAndWinInfo(kOtherId),
            R"({"ScreenHeight":1080,"ScreenWidth":1920,"ScreenX":-1920,"ScreenY":0,)" + Foreground() + "," +
                WinList() + R"(,"WorkHeight":1080,"WorkWidth":1920})");
}

TEST_F(Windows, SnapshotForAnUnknownMonitorHasOnlyTheWindows) {
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_EQ(displayKit_.GetScreenAndWinInfo(L"MONITOR\\XYZ0000\\{x}\\0009"), "{" + Foreground() + "," + WinList() + "}");
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_EQ(displayKit_.GetScreenAndWinInfo(kBrandId), R"({"WinForeground":0,"WinList":[]})");
}

TEST_F(Windows, TitlesAreRecordedWithTheirFirst255Characters) {
  sim::Window window;
  window.className = "Long";
  window.title = std::string(300, 'x');
  window.processId = 200;
  sim::Desktop::Get().Open(window);
  ASSERT_TRUE(displayKit_.Loaded());
  const auto snapshot = nlohmann::json::parse(displayKit_.GetScreenAndWinInfo(kBrandId));
  EXPECT_EQ(snapshot["WinList"][0]["WinName"], std::string(255, 'x'));
}

struct Placement {
  const char* name;
  const wchar_t* title;
  void (*prepare)(std::uintptr_t handle);
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

class WindowPlacement : public Windows, public ::testing::WithParamInterface<Placement> {};

// A minimised or maximised window is restored before it is moved.
TEST_P(WindowPlacement, MovesAndSizesTheWindowAndShowsItRestored) {
  const int window = Window(GetParam().title);
  GetParam().prepare(static_cast<std::uintptr_t>(window));
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_TRUE(displayKit_.SetWinPosAndSize(-1900, 40, 1024, 768, window));
  const auto placed = sim::Desktop::Get().Find(static_cast<std::uintptr_t>(window));
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->rect, (sim::WindowRect{-1900, 40, 1024, 768}));
  EXPECT_FALSE(placed->minimized);
  EXPECT_FALSE(placed->maximized);
  EXPECT_TRUE(placed->visible);
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, WindowPlacement,
    ::testing::Values(Placement{"Normal", L"Tool", [](std::uintptr_t) {}},
                      Placement{"Minimised", L"\u753B\u56FE", [](std::uintptr_t) {}},
                      Placement{"Maximised", L"Tool",
                                [](std::uintptr_t h) {
                                  sim::Desktop::Get().Update(h, [](sim::Window& w) { w.maximized = true; });
                                }},
                      Placement{"Hidden", L"Invisible", [](std::uintptr_t) {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Windows, PlacingAWindowThatDoesNotExistFails) {
  ASSERT_TRUE(displayKit_.Loaded());
  EXPECT_FALSE(displayKit_.SetWinPosAndSize(0, 0, 100, 100, 0x7FFF0000));
  EXPECT_FALSE(displayKit_.SetWinPosAndSize(0, 0, 100, 100, -1));
}

}  // namespace
