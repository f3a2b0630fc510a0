// The hook thread and the object it serves: destroying the object stops the
// thread, so that no event reaches a destroyed object.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desktop_fixture.h"
#include "hook_events.h"
#include "hook_thread.h"
#include "hook_thread_state.h"
#include "monitor_devices.h"
#include "monitors.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

std::optional<QLMMonitors> g_monitors;
int g_windowChanges = 0;

void CountWindowChange(std::wstring, std::wstring) { ++g_windowChanges; }
void RunHookOnTheLocalObject() { g_monitors->SetWinHook(CountWindowChange); }

class HookLifetime : public test::SimulatedDesktop {};

TEST_F(HookLifetime, DestroyingTheObjectStopsItsThread) {
  g_monitors.emplace();
  StartHookThread(*g_monitors, RunHookOnTheLocalObject);
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"Tool");
  EXPECT_EQ(g_windowChanges, 1);
  g_monitors.reset();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  EXPECT_EQ(CurrentHookInstance(), nullptr);
  test::Focus(L"\u753B\u56FE");
  EXPECT_EQ(g_windowChanges, 1);
}

TEST_F(HookLifetime, DestroyingAnotherObjectClearsTheInstanceButLeavesTheThread) {
  g_monitors.emplace();
  StartHookThread(*g_monitors, RunHookOnTheLocalObject);
  ASSERT_TRUE(test::HookThreadRuns());
  { QLMMonitors other; }
  EXPECT_EQ(CurrentHookInstance(), nullptr);
  EXPECT_NE(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  StopHookThread();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  g_monitors.reset();
}

// A window-change callback that stays inside until the test lets it go.
struct Latch {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
};
Latch g_latch;

void BlockingWindowChange(std::wstring, std::wstring) {
  std::unique_lock lock(g_latch.mutex);
  g_latch.entered = true;
  g_latch.changed.notify_all();
  g_latch.changed.wait(lock, [] { return g_latch.released; });
}
void RunBlockingHook() { g_monitors->SetWinHook(BlockingWindowChange); }

// The same, after it restarted the hook: a new thread runs beside this one.
void RunRestartingHook();
void RestartingWindowChange(std::wstring appName, std::wstring setting) {
  StartHookThread(*g_monitors, RunBlockingHook);
  BlockingWindowChange(std::move(appName), std::move(setting));
}
void RunRestartingHook() { g_monitors->SetWinHook(RestartingWindowChange); }

// Starts the hook with `body`, focuses a window so that its callback is
// entered, and lets `stoppers` threads stop the hook (by `stop`) while it
// blocks, each after `beforeStop`. The callback is let go once all stops
// returned, or after half a second, enough for a stop that does not wait to
// return. The stops that returned before it was let go.
int StopsReturnedBeforeTheCallback(HookThreadBody body, int stoppers, void (*beforeStop)() = [] {},
                                   void (*stop)() = StopHookThread) {
  g_monitors.emplace();
  StartHookThread(*g_monitors, body);
  EXPECT_TRUE(test::HookThreadRuns());
  EXPECT_TRUE(sim::Desktop::Get().Focus(reinterpret_cast<std::uintptr_t>(FindWindowW(nullptr, L"Tool"))));
  {
    std::unique_lock lock(g_latch.mutex);
    EXPECT_TRUE(g_latch.changed.wait_for(lock, std::chrono::seconds(20), [] { return g_latch.entered; }));
  }
  std::atomic<int> returned = 0;
  std::atomic<int> returnedEarly = 0;
  const auto stopper = [&] {
    beforeStop();
    stop();
    std::lock_guard lock(g_latch.mutex);
    if (!g_latch.released) ++returnedEarly;
    ++returned;
    g_latch.changed.notify_all();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < stoppers; ++i) threads.emplace_back(stopper);
  {
    std::unique_lock lock(g_latch.mutex);
    g_latch.changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return returned == stoppers; });
    g_latch.released = true;
    g_latch.changed.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  g_monitors.reset();
  return returnedEarly;
}

TEST_F(HookLifetime, EveryStopWaitsForARunningCallback) {
  EXPECT_EQ(StopsReturnedBeforeTheCallback(RunBlockingHook, 2), 0);
}

// A callback that restarted the hook runs on after its thread was replaced:
// a stop waits for it as well as for the new thread.
class HookRestart : public HookLifetime, public ::testing::WithParamInterface<int> {};

TEST_P(HookRestart, EveryStopWaitsForTheReplacedThreadsCallback) {
  EXPECT_EQ(StopsReturnedBeforeTheCallback(RunRestartingHook, GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, HookRestart, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "OneStopper" : "TwoStoppers"; });

// The system gives an ended thread's id to a new thread (Linux soon does):
// the state still lists an ended hook thread with the stopping thread's id,
// and the stop is no stop on a hook thread for that.
void ListAnEndedHookThreadWithThisThreadsId() {
  HANDLE ended = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
  ASSERT_NE(ended, nullptr);
  ASSERT_EQ(WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
  std::lock_guard lock(HookThread.mutex);
  HookThread.threads.insert(HookThread.threads.begin(),
                            {std::shared_ptr<void>(ended, CloseHandle), GetCurrentThreadId(),
                             std::shared_ptr<void>(CreateEventW(nullptr, TRUE, FALSE, nullptr), CloseHandle)});
}

TEST_F(HookLifetime, AStopWaitsThoughAnEndedHookThreadHadItsId) {
  EXPECT_EQ(StopsReturnedBeforeTheCallback(RunBlockingHook, 1, ListAnEndedHookThreadWithThisThreadsId), 0);
}

// The stop from a window procedure, inside a message that a thread other
// than the hook's sent while the callback (which sends nothing) runs: the
// sender has its answer (0) at once, before the callback is let go, and the
// stop still waits for the callback.
std::atomic<bool> g_stoppedInProcedure = false;
std::atomic<bool> g_senderAnsweredFirst = false;

LRESULT CALLBACK StoppingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_USER) return DefWindowProcW(window, message, wParam, lParam);
  StopHookThread();
  g_stoppedInProcedure = true;
  return 7;
}

void StopInsideAnotherThreadsMessage() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = StoppingWindowProc;
  windowClass.lpszClassName = L"StoppingWindow";
  RegisterClassW(&windowClass);
  const HWND window = CreateWindowExW(0, L"StoppingWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                      nullptr, nullptr);
  std::thread sender([window] {
    const LRESULT answer = SendMessageW(window, WM_USER, 0, 0);
    std::lock_guard lock(g_latch.mutex);
    g_senderAnsweredFirst = answer == 0 && !g_latch.released;
  });
  MSG message;
  while (!g_stoppedInProcedure) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  sender.join();
  DestroyWindow(window);
}

TEST_F(HookLifetime, AStopInsideAnotherThreadsMessageAnswersItAndWaits) {
  EXPECT_EQ(StopsReturnedBeforeTheCallback(RunBlockingHook, 1, [] {}, StopInsideAnotherThreadsMessage), 0);
  EXPECT_TRUE(g_senderAnsweredFirst);
}

// A callback that runs a message loop of its own, as a modal dialog or a
// message box does, which hands a message posted to the thread to no window:
// it stops the hook (on the hook thread, so without waiting) and then lets
// its loop run. Once it returns the thread must still see the stop and end.
std::atomic<bool> g_stoppedInCallback = false;
void StopThenRunOwnLoop(std::wstring, std::wstring) {
  if (g_stoppedInCallback.exchange(true)) return;
  StopHookThread();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}
void RunStopInOwnLoopHook() { g_monitors->SetWinHook(StopThenRunOwnLoop); }

TEST_F(HookLifetime, AStopSeenInACallbacksOwnLoopEndsTheThread) {
  g_monitors.emplace();
  StartHookThread(*g_monitors, RunStopInOwnLoopHook);
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"Tool");
  ASSERT_TRUE(g_stoppedInCallback);
  // A stop that never returns would hold the test: it runs beside it, bounded.
  auto stopped = std::make_shared<std::promise<void>>();
  std::thread([stopped] {
    StopHookThread();
    stopped->set_value();
  }).detach();
  ASSERT_EQ(stopped->get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  g_monitors.reset();
}

// DllMain's detach, as the loader calls it (under its lock, on Windows):
// at a free (no reserved argument) and at the process's exit. Neither may
// wait for another thread. Each runs in a process of its own, since it
// leaves DisplayKit's state behind it, and beside the test's thread, bounded.
struct Detach {
  const char* name;
  void (*before)();
  LPVOID reserved;
};

void PrintTo(const Detach& detach, std::ostream* os) { *os << detach.name; }

// Never returns; holds its thread as long as the process lives.
void BlockForGood() { std::promise<void>().get_future().wait(); }

// A hook thread of the C side that gave DisplayKit back and has not ended
// yet (on Windows its end waits for the loader lock that the free holds): it
// stays in its body for good.
void StartAHookThreadThatDoesNotEnd() { StartHookThread(CApiMonitors, BlockForGood); }

// Another thread holds the hook state's lock, as a thread that Windows ended
// at the exit may have left it.
void HoldTheHookStateLockOnAnotherThread() {
  auto held = std::make_shared<std::promise<void>>();
  std::thread([held] {
    HookThread.mutex.lock();
    held->set_value();
    BlockForGood();
  }).detach();
  held->get_future().wait();
}

class DetachOfDisplayKit : public ::testing::TestWithParam<Detach> {};

TEST_P(DetachOfDisplayKit, ReturnsWithoutWaitingForAnotherThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        GetParam().before();
        auto returned = std::make_shared<std::promise<void>>();
        std::thread([reserved = GetParam().reserved, returned] {
          DllMain(nullptr, DLL_PROCESS_DETACH, reserved);
          returned->set_value();
        }).detach();
        const bool bounded =
            returned->get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        std::_Exit(bounded ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, DetachOfDisplayKit,
    ::testing::Values(Detach{"AFreeBesideAHookThreadThatHasNotEnded", StartAHookThreadThatDoesNotEnd, nullptr},
                      Detach{"TheExitWhileAnotherThreadHoldsTheHookStateLock", HoldTheHookStateLockOnAnotherThread,
                             reinterpret_cast<LPVOID>(1)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(MonitorDevices, AreTheConnectedMonitorsByName) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "GPU", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "friendly_name": "QLM 27 Pro"},
                  {"device_id": "MONITOR\\ABC0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002", "attached": false}]},
    {"monitors": [{"device_id": "MONITOR\\DEF0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003"}]}]}]}})"),
            "");
  EXPECT_EQ(ListMonitorDeviceNames(), (std::vector<std::wstring>{L"QLM 27 Pro", L"Unknown Monitor"}));
}

TEST(MonitorDevices, AFailedListingIsReportedAndEmpty) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"faults": [{"at": "setupapi.class_devs"}]})"), "");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(ListMonitorDeviceNames().empty());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "SetupDiGetClassDevs failed.\n");
}

}  // namespace
