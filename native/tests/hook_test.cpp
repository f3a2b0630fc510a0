// The hook thread through the C exports: the events it reports while tests
// focus windows, plug monitors and change display modes on the simulated
// clock, and its start and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "hook_events.h"
#include "hook_stop_in_sent_message.h"
#include "platform/testing/child_process.h"
#include "test_paths.h"

namespace {

using namespace std::chrono_literals;

const test::DisplayKit* g_displayKit = nullptr;
std::mutex g_eventsMutex;
std::vector<std::string> g_events;

void Record(std::string event) {
  std::lock_guard lock(g_eventsMutex);
  g_events.push_back(std::move(event));
}

std::vector<std::string> TakeEvents() {
  std::lock_guard lock(g_eventsMutex);
  return std::exchange(g_events, {});
}

void OnWindowChange(char* appName, char* windowSetting) {
  Record(std::string("window ") + appName + " [" + windowSetting + "]");
  g_displayKit->FreeString(appName);
  g_displayKit->FreeString(windowSetting);
}

void OnMonitorChange(int delta) { Record("count " + std::to_string(delta)); }

void OnMonitorAttrChange(char* monitorId, int width, int height, int refreshRate) {
  Record(std::string("attributes ") + monitorId + " " + std::to_string(width) + "x" + std::to_string(height) + "@" +
         std::to_string(refreshRate));
  g_displayKit->FreeString(monitorId);
}

// A device of the monitor class, whose hardware id begins with its
// enumerator.
sim::Monitor NewMonitor(const std::string& pnp, const std::string& instance, const std::string& enumerator = "MONITOR") {
  sim::Monitor monitor;
  monitor.deviceId = enumerator + "\\" + pnp + "\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\" + instance;
  monitor.name = pnp;
  return monitor;
}

const std::string kBrandId = test::Branded("MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001");

class HookThread : public test::SimulatedDesktop {
 protected:
  void SetUp() override {
    SimulatedDesktop::SetUp();
    ASSERT_TRUE(displayKit_.Loaded());
    g_displayKit = &displayKit_;
    TakeEvents();
    displayKit_.SetWindowChangeCallback(OnWindowChange);
    displayKit_.SetMonitorChangeCallback(OnMonitorChange);
    displayKit_.SetMonitorAttrChangeCallback(OnMonitorAttrChange);
    displayKit_.SetLogCallback(reinterpret_cast<void*>(&Record));  // not kept
    // Kept in memory: the shared config.json beside DisplayKit stays as it is.
    displayKit_.SetWinConfig(L"\u8BB0\u4E8B\u672C", L"{\"monitor\":2}");
    displayKit_.SetWinHook();
    ASSERT_TRUE(test::HookThreadRuns());
  }
  void TearDown() override {
    displayKit_.UnsetWinHook();
    displayKit_.SetWindowChangeCallback(nullptr);
    displayKit_.SetMonitorChangeCallback(nullptr);
    displayKit_.SetMonitorAttrChangeCallback(nullptr);
  }

  test::DisplayKit displayKit_;
};

// The program by the name the window list gives it, with its stored setting
// or an empty one; a window whose program cannot be named gives no event.
TEST_F(HookThread, ForegroundChangeReportsTheProgramAndItsSetting) {
  test::Focus(L"notes.txt - \u8BB0\u4E8B\u672C");
  test::Focus(L"\u753B\u56FE");
  test::Focus(L"Secret");
  test::Focus(L"Tool");
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"window 记事本 [{\"monitor\":2}]", "window 画图.exe []",
                                                    "window 工具 [管理员] []"}));
}

struct Burst {
  const char* name;
  void (*change)();
  int messages;
  std::vector<std::string> events;
};

void PrintTo(const Burst& b, std::ostream* os) { *os << b.name; }

class DeviceChange : public HookThread, public ::testing::WithParamInterface<Burst> {};

// The count is looked at 500 ms after the last message of a burst, once.
TEST_P(DeviceChange, GivesOneCountEventPerBurst) {
  GetParam().change();
  test::DeviceChangeBurst(GetParam().messages, 200ms);
  test::Elapse(499ms);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
  test::Elapse(1ms);
  EXPECT_EQ(TakeEvents(), GetParam().events);
  test::Elapse(5000ms);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, DeviceChange,
    ::testing::Values(Burst{"PlugOne", [] { test::PlugMonitors({NewMonitor("DEF0001", "0003")}); }, 3, {"count 1"}},
                      Burst{"PlugTwoAtOnce",
                            [] { test::PlugMonitors({NewMonitor("DEF0001", "0003"), NewMonitor("DEF0002", "0004")}); },
                            5, {"count 1"}},
                      Burst{"Unplug", [] { test::UnplugLastMonitor(); }, 2, {"count -1"}},
                      // Not counted: its hardware id does not begin with "MONITOR\".
                      Burst{"PlugOneOfAnotherEnumerator",
                            [] { test::PlugMonitors({NewMonitor("DEF0001", "0003", "ROOT")}); }, 3, {}},
                      Burst{"NothingChanged", [] {}, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the thread cannot set up, it reports in its words and goes on
// without: foreground changes are reported either way (without COM no
// shortcut names the program, so its file does), monitor counts only with
// the hidden window.
struct StartFault {
  const char* name;
  sim::FaultRule fault;  // its `after` counted from the calls so far
  const char* logged;    // on the console, as the log goes there too; null: no COM failure logged
  std::string standardError;
  std::vector<std::string> events;  // of a foreground change, then a monitor plugged
};

void PrintTo(const StartFault& f, std::ostream* os) { *os << f.name; }

class HookStart : public HookThread, public ::testing::WithParamInterface<StartFault> {};

TEST_P(HookStart, GoesOnWithoutWhatFailed) {
  displayKit_.UnsetWinHook();
  sim::Faults& faults = sim::World::Get().TheFaults();
  sim::FaultRule fault = GetParam().fault;
  fault.after = faults.CallsAt(fault.point);
  faults.Add(fault);
  // The window is asked for once COM and the hook are set up; the thread
  // then waits in its loop.
  const int windows = faults.CallsAt("user32.CreateWindowExW");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  displayKit_.SetWinHook();
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (faults.CallsAt("user32.CreateWindowExW") == windows && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(50us);
  const bool looping = winapi::WaitUntilMessageLoopsIdle();
  const std::string standardOutput = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().standardError);
  ASSERT_TRUE(looping);
  if (GetParam().logged)
    EXPECT_NE(standardOutput.find(GetParam().logged), std::string::npos) << standardOutput;
  else
    EXPECT_EQ(standardOutput.find("COM initialization failed"), std::string::npos) << standardOutput;

  test::Focus(L"Tool");
  test::PlugMonitors({NewMonitor("DEF0001", "0003")});
  test::DeviceChangeBurst(1, 0ms);
  test::Elapse(500ms);
  EXPECT_EQ(TakeEvents(), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, HookStart,
    ::testing::Values(StartFault{"ComCannotBeInitialised", {"ole32.CoInitializeEx", 0, 1, "0x8007000E"},
                                 "ERROR [default] COM initialization failed, hr=8007000e", "",
                                 {"window tool.exe []", "count 1"}},
                      StartFault{"HiddenWindowCannotBeMade", {"user32.CreateWindowExW", 0, 1, "8"}, nullptr,
                                 "CreateWindow failed.\n", {"window 工具 [管理员] []"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HookThread, DeviceChangesOfOtherKindsAreIgnored) {
  test::PlugMonitors({NewMonitor("DEF0001", "0003")});
  sim::Desktop::Get().BroadcastDeviceChange(DBT_DEVICEARRIVAL);
  test::Elapse(1000ms);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
}

// Every monitor of the brand with its present mode; the other brand's none.
TEST_F(HookThread, DisplayChangeAt32BitsReportsEachBrandMonitor) {
  auto adapters = sim::Displays::Get().Adapters();
  adapters[0].outputs[0].monitors[0].signal = {1920, 1080, 60, 1};
  sim::Monitor second = NewMonitor(test::Branded("QLM3201"), "0005");
  second.signal = {3840, 2160, 120, 1};
  sim::Output output;
  output.monitors = {second};
  adapters[0].outputs.push_back(output);
  sim::Displays::Get().Set(adapters);
  test::DisplayChange(32);
  test::Elapse(300ms);
  test::DisplayChange(32);
  test::Elapse(499ms);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
  test::Elapse(1ms);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                             "attributes " + kBrandId + " 1920x1080@60",
                             "attributes " + test::Branded("MONITOR\\QLM3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0005") +
                                 " 3840x2160@120"}));
}

TEST_F(HookThread, DisplayChangeAtAnotherDepthIsIgnored) {
  test::DisplayChange(16);
  test::Elapse(1000ms);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
}

TEST_F(HookThread, WithoutCallbacksNothingIsReported) {
  displayKit_.SetWindowChangeCallback(nullptr);
  displayKit_.SetMonitorChangeCallback(nullptr);
  displayKit_.SetMonitorAttrChangeCallback(nullptr);
  test::Focus(L"Tool");
  test::PlugMonitors({NewMonitor("DEF0001", "0003")});
  test::DeviceChangeBurst(1, 0ms);
  test::DisplayChange(32);
  test::Elapse(600ms);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
}

// The stop waits for the thread: once it returns the hidden window is gone
// and nothing more is reported, whatever was pending.
TEST_F(HookThread, NoEventAfterTheStopReturns) {
  test::PlugMonitors({NewMonitor("DEF0001", "0003")});
  test::DeviceChangeBurst(1, 0ms);
  sim::Desktop::Get().Focus(reinterpret_cast<std::uintptr_t>(FindWindowW(nullptr, L"Tool")));
  displayKit_.UnsetWinHook();
  const auto reported = TakeEvents();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  test::Elapse(1000ms);
  test::Focus(L"\u753B\u56FE");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
  EXPECT_LE(reported.size(), 1u);
}

TEST_F(HookThread, StopRightAfterAStartStopsTheThread) {
  for (int i = 0; i < 50; ++i) {
    displayKit_.SetWinHook();
    displayKit_.UnsetWinHook();
    ASSERT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr) << "round " << i;
  }
  test::Focus(L"Tool");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>());
}

// The hook reports from the moment it is set: a window that comes to the
// front while the thread still makes its hidden window is reported too.
TEST_F(HookThread, AForegroundChangeAsTheHookStartsIsReported) {
  const auto tool = reinterpret_cast<std::uintptr_t>(FindWindowW(nullptr, L"Tool"));
  for (int round = 0; round < 100; ++round) {
    displayKit_.UnsetWinHook();
    TakeEvents();
    displayKit_.SetWinHook();
    ASSERT_TRUE(test::HiddenWindowAppears());
    ASSERT_TRUE(sim::Desktop::Get().Focus(tool));
    ASSERT_TRUE(winapi::WaitUntilMessageLoopsIdle());
    ASSERT_EQ(TakeEvents(), std::vector<std::string>{"window 工具 [管理员] []"}) << "round " << round;
  }
}

// A tool that ends tasks posts WM_CLOSE to every top-level window, the
// hidden one too, which the default procedure destroys: the hook ends, and a
// new start runs and reports.
TEST_F(HookThread, AfterItsWindowIsClosedANewStartRunsAndReports) {
  ASSERT_TRUE(PostMessageW(FindWindowW(L"HiddenMsgWnd", nullptr), WM_CLOSE, 0, 0));
  ASSERT_TRUE(test::HiddenWindowGoes());
  displayKit_.SetWinHook();
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"Tool");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"window 工具 [管理员] []"});
}

// A window host's callback that sends to the host's window (as setting a
// label's text does), once the host's window thread is about to stop the
// hook; it records the answer.
struct HostWindow {
  std::mutex mutex;
  std::condition_variable changed;
  HWND window = nullptr;
  bool entered = false;
  bool stopping = false;
} g_host;

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return message == WM_USER ? 7 : DefWindowProcW(window, message, wParam, lParam);
}

void SendToTheHostWindow(char* appName, char* windowSetting) {
  g_displayKit->FreeString(appName);
  g_displayKit->FreeString(windowSetting);
  HWND window = nullptr;
  {
    std::unique_lock lock(g_host.mutex);
    if (std::exchange(g_host.entered, true)) return;
    g_host.changed.notify_all();
    g_host.changed.wait(lock, [] { return g_host.stopping; });
    window = g_host.window;
  }
  Record("answer " + std::to_string(SendMessageW(window, WM_USER, 0, 0)));
}

// The stop lets what is sent to its thread's windows through while it waits
// for the hook thread, whose callback waits for the answer.
TEST_F(HookThread, AStopOnAWindowThreadThatTheCallbackSendsToReturns) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.lpszClassName = L"HookHostWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  g_host.entered = g_host.stopping = false;
  displayKit_.SetWindowChangeCallback(SendToTheHostWindow);
  // A stop that never returns would hold the test: it runs beside it, bounded.
  auto stopped = std::make_shared<std::promise<void>>();
  std::thread([unsetWinHook = displayKit_.Export("QlmMonitorUnsetWinHook"), stopped] {
    const HWND window = CreateWindowExW(0, L"HookHostWindow", L"Host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                        nullptr, nullptr, nullptr);
    sim::Desktop::Get().Focus(reinterpret_cast<std::uintptr_t>(FindWindowW(nullptr, L"Tool")));
    {
      std::unique_lock lock(g_host.mutex);
      g_host.window = window;
      g_host.changed.wait(lock, [] { return g_host.entered; });
      g_host.stopping = true;
      g_host.changed.notify_all();
    }
    reinterpret_cast<decltype(&QlmMonitorUnsetWinHook)>(unsetWinHook)();
    DestroyWindow(window);
    stopped->set_value();
  }).detach();
  ASSERT_EQ(stopped->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"answer 7"});
  EXPECT_TRUE(UnregisterClassW(L"HookHostWindow", nullptr));
}

// A window procedure stops the hook while it handles what the callback sent
// to it: the callback has its answer first, and the stop returns once the
// thread has ended.
TEST_F(HookThread, AStopInsideTheMessageTheCallbackSentReturns) {
  const test::StopInSentMessage outcome = test::StopInsideTheCallbacksMessage(displayKit_, [](HWND) {
    sim::Desktop::Get().Focus(reinterpret_cast<std::uintptr_t>(FindWindowW(nullptr, L"Tool")));
  });
  ASSERT_TRUE(outcome.stopReturned);
  EXPECT_EQ(outcome.answer, 0);
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
}

// A second start replaces the running thread: one thread, one event each.
TEST_F(HookThread, SecondStartReplacesTheRunningThread) {
  displayKit_.SetWinHook();
  ASSERT_TRUE(test::HookThreadRuns());
  int hiddenWindows = 0;
  EnumWindows([](HWND window, LPARAM count) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring_view(name) == L"HiddenMsgWnd") ++*reinterpret_cast<int*>(count);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&hiddenWindows));
  EXPECT_EQ(hiddenWindows, 1);
  test::Focus(L"Tool");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"window 工具 [管理员] []"});
}

// Without a hook the stop only clears the state: a hook started after it
// runs and reports as usual.
TEST_F(HookThread, StopWithoutAHookChangesNothingElse) {
  displayKit_.UnsetWinHook();
  displayKit_.UnsetWinHook();
  displayKit_.UnsetWinHook();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  displayKit_.SetWinHook();
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"Tool");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"window 工具 [管理员] []"});
}

// The hidden window's class belongs to DisplayKit and goes with the thread:
// none is left registered, neither DisplayKit's nor the program's.
TEST_F(HookThread, LeavesNoWindowClassBehind) {
  displayKit_.UnsetWinHook();
  for (HMODULE module : {GetModuleHandleW(L"DisplayKit.dll"), GetModuleHandleW(nullptr)}) {
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(L"HiddenMsgWnd", module));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  }
}

class HookAfterReload : public test::SimulatedDesktop {};

// DisplayKit freed and loaded again, elsewhere in memory: the hook of the
// new one makes its window of its own class, with its own procedure, and
// reports.
TEST_F(HookAfterReload, RunsAndReports) {
  const std::wstring first = test::ProgramFolder() + L"\\DisplayKit.dll";
  std::optional<test::DisplayKit> before(std::in_place, first);
  ASSERT_TRUE(before->Loaded());
  before->SetWinHook();
  ASSERT_TRUE(test::HookThreadRuns());
  before->UnsetWinHook();
  std::filesystem::copy_file(platform::HostPath(first), platform::HostPath(folder_ / L"DisplayKit.dll"));
  test::DisplayKit again(folder_ / L"DisplayKit.dll");  // loaded while the first is, so at another place
  ASSERT_TRUE(again.Loaded());
  before.reset();
  ASSERT_EQ(GetModuleHandleW(first.c_str()), nullptr);

  g_displayKit = &again;
  TakeEvents();
  again.SetWindowChangeCallback(OnWindowChange);
  again.SetWinHook();
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"Tool");
  again.UnsetWinHook();
  again.SetWindowChangeCallback(nullptr);
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"window 工具 [管理员] []"});
}

// A host that ends while DisplayKit is still at work ends with its own
// status: it frees DisplayKit while the hook thread runs, or returns from
// main while another of its threads or the hook thread makes the monitor
// list. The exit races the work, so each way is run 20 times.
struct HostEnd {
  const char* name;
  const wchar_t* argument;
};

void PrintTo(const HostEnd& end, std::ostream* os) { *os << end.name; }

class ExitingHost : public ::testing::TestWithParam<HostEnd> {};

TEST_P(ExitingHost, EndsWithItsOwnStatus) {
  for (int run = 0; run < 20; ++run) {
    const auto outcome = platform::testing::RunProgram(test::ProgramFolder() + L"\\displaykit_exit_host.exe",
                                                       {GetParam().argument}, test::ProgramFolder());
    ASSERT_EQ(outcome.exitStatus, 0u) << "run " << run << ": " << outcome.standardError;
  }
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, ExitingHost,
                         ::testing::Values(HostEnd{"FreesDisplayKitWhileTheHookRuns", L"free-with-hook"},
                                           HostEnd{"ReturnsDuringARequest", L"requests"},
                                           HostEnd{"ReturnsDuringTheHooksMonitorList", L"hook-list"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
