// A simulated desktop for the window tests: two monitors (the brand's, the
// primary, and another to its left), programs with and without Start-menu
// shortcuts, and their windows.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "displaykit_module.h"
#include "sim/desktop.h"
#include "sim/world.h"
#include "test_paths.h"

namespace test {

// The machine is given to Branded before loading. The second output carries a position of x -1920,
// which puts it left of the primary. Processes 400 and 500 carry the access values "none" and
// "limited". The windows include a minimized one, an invisible one, one with an empty title and
// two Notepad windows of process 100, so Window finds only the first of any repeated title.
constexpr char kDesktopMachine[] = R"({
  "displays": {"adapters": [{"description": "NVIDIA GeForce RTX 3060", "outputs": [
    {"primary": true, "monitors": [{"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",
      "name": "QLM 27 Pro", "signal": {"width": 2560, "height": 1440, "refresh": 144}}]},
    {"position": {"x": -1920, "y": 0}, "monitors": [{"device_id": "MONITOR\\ABC1234\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002",
      "name": "Office", "signal": {"width": 1920, "height": 1080, "refresh": 60}}]}]}]},
  "desktop": {
    "processes": [
      {"id": 100, "image": "C:\\Windows\\System32\\notepad.exe"},
      {"id": 200, "image": "C:\\Program Files\\画图\\画图.exe"},
      {"id": 300, "image": "C:\\Tools\\tool.exe"},
      {"id": 400, "image": "C:\\Secret\\secret.exe", "access": "none"},
      {"id": 500, "image": "C:\\Elevated\\elevated.exe", "access": "limited"}],
    "windows": [
      {"class": "Notepad", "title": "无标题 - 记事本", "process": 100, "rect": {"x": 10, "y": 20, "width": 800, "height": 600}},
      {"class": "Shell_TrayWnd", "title": "Taskbar", "process": 300},
      {"class": "MSPaintApp", "title": "画图", "process": 200, "minimized": true},
      {"class": "Notepad", "title": "notes.txt - 记事本", "process": 100},
      {"class": "Hidden", "title": "Invisible", "process": 200, "visible": false},
      {"class": "Untitled", "title": "", "process": 200},
      {"class": "SecretWnd", "title": "Secret", "process": 400},
      {"class": "ToolWnd", "title": "Tool", "process": 300},
      {"class": "ElevatedWnd", "title": "Elevated", "process": 500}]}
})";

// Loads the desktop and puts a shortcut to notepad in the user's Start menu
// (in a subfolder) and one to the tool in the common Start menu.
class SimulatedDesktop : public ::testing::Test {
 protected:
  // The order matters. The machine is loaded first, with the tests expecting an empty message from
  // LoadText. The folders are created next, because Save at the end of Link needs the target
  // folder to exist.
  void SetUp() override {
    ASSERT_EQ(sim::World::Get().LoadText(Branded(kDesktopMachine)), "");
    // Only the folders go through platform::HostPath. The Start menus and the link files get the
    // paths as they stand.
    std::filesystem::create_directories(platform::HostPath(user_ + L"\\Accessories"));
    std::filesystem::create_directories(platform::HostPath(common_));
    sim::Desktop::Get().SetStartMenus(Narrow(user_), Narrow(common_));
    Link(user_ + L"\\Accessories\\\u8BB0\u4E8B\u672C.lnk", L"C:\\Windows\\System32\\notepad.exe");  // 记事本
    Link(common_ + L"\\\u5DE5\u5177 [\u7BA1\u7406\u5458].lnk", L"C:\\Tools\\tool.exe");           // 工具 [管理员]
  }

  // Each wide character is cast to char one for one, so a path made only of ASCII characters keeps
  // its text.
  static std::string Narrow(const std::wstring& path) { return std::string(path.begin(), path.end()); }

  static void Link(const std::wstring& file, const std::wstring& target) {
    // COM is initialised and uninitialised on every call, so each Link balances its own apartment.
    // A failed ASSERT here returns from Link only: SetUp goes on to the next step, with the
    // failure recorded.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* persist = nullptr;
    // The same shell link object is saved through its IPersistFile. Passing TRUE to Save makes the
    // written file the object's current file.
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)), S_OK);
    EXPECT_EQ(link->SetPath(target.c_str()), S_OK);
    EXPECT_EQ(persist->Save(file.c_str(), TRUE), S_OK);
    // Both interfaces are released before CoUninitialize, which needs the apartment's objects
    // gone.
    persist->Release();
    link->Release();
    CoUninitialize();
  }

  // The handle value of the first window with this title.
  static int Window(const std::wstring& title) {
    // A null class makes FindWindowW match on the title alone. It answers 0 when no window has the
    // title. The handle goes through intptr_t so that it narrows to int.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(FindWindowW(nullptr, title.c_str())));
  }

  // folder_ is declared before user_ and common_ because members are built in declaration order,
  // and both paths are made from it.
  TestFolder folder_;
  const std::wstring user_ = folder_ / L"User";
  const std::wstring common_ = folder_ / L"Common";
};

}  // namespace test
