// The hook beside Windows' own message handling (built for Windows only, run
// under Wine). A window-change callback shows a message box, whose modal
// loop hands a message posted to the thread to no window: a stop that comes
// while the box is up must still end the hook thread once the callback has
// returned; a stop that waits for it then returns. A callback that sends to
// a window of the thread that stops the hook gets its answer, and the stop
// returns, also one from the procedure of that window while it handles what
// the callback sent. A hook whose hidden window was closed ends; a new start
// reports.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "displaykit_module.h"
#include "hook_stop_in_sent_message.h"

namespace {

constexpr wchar_t kCaption[] = L"Hook callback";
const test::DisplayKit* g_displayKit = nullptr;
std::atomic<bool> g_boxShown = false;
std::atomic<bool> g_callbackReturned = false;

HWND OwnMessageBox() {
  HWND box = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) != L"#32770") return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

// Dispatched by the box's own loop: the stop comes while the box is up (on
// the hook thread it does not wait), and the box is closed after it.
void CALLBACK StopThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = OwnMessageBox();
  if (!box) return;
  KillTimer(nullptr, timer);
  g_displayKit->UnsetWinHook();
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void ShowMessageBoxOnce(char* appName, char* windowSetting) {
  g_displayKit->FreeString(appName);
  g_displayKit->FreeString(windowSetting);
  if (g_boxShown.exchange(true)) return;  // the box coming to the front is reported too
  SetTimer(nullptr, 0, 10, StopThenClose);
  MessageBoxW(nullptr, L"The hook is stopped while this box is up.", kCaption, MB_OK);
  g_callbackReturned = true;
}

HWND HiddenWindow() { return FindWindowW(L"HiddenMsgWnd", nullptr); }

// Handles this thread's messages while `done` does not hold, for 20 s at
// most; whether it came to hold.
template <typename Done>
bool PumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return true;
}

// The hook of `displayKit` runs and reports to `callback`.
void StartHookWith(const test::DisplayKit& displayKit, CWindowChangeCallback callback) {
  ASSERT_TRUE(displayKit.Loaded());
  g_displayKit = &displayKit;
  displayKit.SetWindowChangeCallback(callback);
  displayKit.SetWinHook();
  ASSERT_TRUE(PumpUntil([] { return HiddenWindow() != nullptr; }));
}

TEST(HookUnderAModalLoop, AStopWhileACallbacksMessageBoxIsUpEndsTheThread) {
  test::DisplayKit displayKit;
  ASSERT_NO_FATAL_FAILURE(StartHookWith(displayKit, ShowMessageBoxOnce));

  // A window of this program comes to the front, as the system reports it:
  // the hook reports its program.
  const HWND window = CreateWindowExW(0, L"STATIC", L"In front", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
  ASSERT_TRUE(PumpUntil([] { return g_callbackReturned.load(); }));

  // A stop that never returns would hold the test: it runs beside it, bounded.
  auto stopped = std::make_shared<std::promise<void>>();
  std::future<void> stop = stopped->get_future();
  std::thread([unsetWinHook = displayKit.Export("QlmMonitorUnsetWinHook"), stopped] {
    reinterpret_cast<decltype(&QlmMonitorUnsetWinHook)>(unsetWinHook)();
    stopped->set_value();
  }).detach();
  EXPECT_TRUE(PumpUntil([&] { return stop.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(HiddenWindow(), nullptr);
  DestroyWindow(window);
  displayKit.SetWindowChangeCallback(nullptr);
}

// Once the stop is under way, the callback sets the text of a label whose
// thread stops the hook: SetWindowTextW sends WM_SETTEXT and waits for the
// label's thread to take it.
struct Label {
  HWND window = nullptr;
  HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE stopping = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> set = false;
} g_label;
std::atomic<bool> g_labelCallbackRan = false;

void SetTheLabelOnce(char* appName, char* windowSetting) {
  g_displayKit->FreeString(appName);
  g_displayKit->FreeString(windowSetting);
  if (g_labelCallbackRan.exchange(true)) return;
  SetEvent(g_label.entered);
  WaitForSingleObject(g_label.stopping, INFINITE);
  g_label.set = SetWindowTextW(g_label.window, L"Set by the callback");
}

TEST(HookBesideAWindowHost, AStopOnTheThreadOfAWindowTheCallbackSendsToReturns) {
  test::DisplayKit displayKit;
  ASSERT_NO_FATAL_FAILURE(StartHookWith(displayKit, SetTheLabelOnce));

  // A stop that never returns would hold the test: it runs beside it, bounded.
  auto stopped = std::make_shared<std::promise<void>>();
  std::future<void> stop = stopped->get_future();
  std::thread([unsetWinHook = displayKit.Export("QlmMonitorUnsetWinHook"), stopped] {
    g_label.window = CreateWindowExW(0, L"STATIC", L"Label", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, g_label.window, OBJID_WINDOW, CHILDID_SELF);
    WaitForSingleObject(g_label.entered, INFINITE);
    SetEvent(g_label.stopping);
    reinterpret_cast<decltype(&QlmMonitorUnsetWinHook)>(unsetWinHook)();
    DestroyWindow(g_label.window);
    stopped->set_value();
  }).detach();
  EXPECT_EQ(stop.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(g_label.set);
  EXPECT_EQ(HiddenWindow(), nullptr);
  displayKit.SetWindowChangeCallback(nullptr);
}

// A host window's thread stops the hook from its window procedure, inside the
// message the callback sent: the callback has its answer first, and the stop
// returns.
TEST(HookBesideAWindowHost, AStopInsideTheMessageTheCallbackSentReturns) {
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  displayKit.SetWinHook();
  ASSERT_TRUE(PumpUntil([] { return HiddenWindow() != nullptr; }));
  const test::StopInSentMessage outcome = test::StopInsideTheCallbacksMessage(
      displayKit, [](HWND window) { NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF); });
  ASSERT_TRUE(outcome.stopReturned);
  EXPECT_EQ(outcome.answer, 0);
  EXPECT_EQ(HiddenWindow(), nullptr);
}

std::atomic<int> g_windowChanges = 0;

void CountWindowChange(char* appName, char* windowSetting) {
  g_displayKit->FreeString(appName);
  g_displayKit->FreeString(windowSetting);
  ++g_windowChanges;
}

// A tool that ends tasks posts WM_CLOSE to every top-level window, the
// hidden one too, which the default procedure destroys: the hook thread
// ends, and a new start runs and reports.
TEST(HookBesideAWindowHost, AfterTheHiddenWindowIsClosedANewStartReports) {
  test::DisplayKit displayKit;
  ASSERT_NO_FATAL_FAILURE(StartHookWith(displayKit, CountWindowChange));
  ASSERT_TRUE(PostMessageW(HiddenWindow(), WM_CLOSE, 0, 0));
  ASSERT_TRUE(PumpUntil([] { return HiddenWindow() == nullptr; }));

  displayKit.SetWinHook();
  ASSERT_TRUE(PumpUntil([] { return HiddenWindow() != nullptr; }));
  const HWND window = CreateWindowExW(0, L"STATIC", L"In front", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const int before = g_windowChanges;
  NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, window, OBJID_WINDOW, CHILDID_SELF);
  EXPECT_TRUE(PumpUntil([before] { return g_windowChanges > before; }));
  displayKit.UnsetWinHook();
  DestroyWindow(window);
  displayKit.SetWindowChangeCallback(nullptr);
}

}  // namespace
