// A host program that ends while DisplayKit is still at work, and must end
// with the status main returned:
//   displaykit_exit_host free-with-hook   frees DisplayKit while the hook thread runs
//   displaykit_exit_host requests         returns while another thread asks for the monitor list
//   displaykit_exit_host hook-list        returns as the hook thread makes its monitor list
//                                         after a display change
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "displaykit/qlm_monitor.h"
#include "sim/desktop.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

template <typename Function>
Function Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

// The thread's hidden window shows that it runs (bounded on host time).
bool HookWindowAppears() {
  for (int i = 0; i < 20000 && !FindWindowW(L"HiddenMsgWnd", nullptr); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return FindWindowW(L"HiddenMsgWnd", nullptr) != nullptr;
}

// Runs `work` on four threads of their own without end and returns once
// each has run it a few times, so that main returns in the midst of it.
template <typename Work>
void KeepDoing(Work work) {
  constexpr int kThreads = 4;
  static std::atomic<int> rounds = 0;
  for (int i = 0; i < kThreads; ++i)
    std::thread([work] {
      for (;;) {
        work();
        ++rounds;
      }
    }).detach();
  while (rounds < 3 * kThreads) std::this_thread::yield();
}

// Eight displays, each on a graphics adapter of its own: a monitor list of
// eight entries, each with a driver request for its EDID.
std::string EightDisplays() {
  std::string adapters;
  for (int i = 1; i <= 8; ++i) {
    if (i > 1) adapters += ",";
    adapters += R"({"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{"device_id":
      "MONITOR\\DEF000)" + std::to_string(i) + R"(\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001"}]}]})";
  }
  return R"({"displays": {"adapters": [)" + adapters + "]}}";
}

// The hook thread's first driver call of its list waits until the exit has
// begun, so that the rest of the list runs while the exit goes on.
struct ExitLatch {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool exiting = false;

  void WaitUntilHeld() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
} g_exit;

void HoldTheFirstDriverCallUntilExit() {
  // Registered after DisplayKit was loaded, so run before its part of the exit.
  std::atexit([] {
    std::lock_guard lock(g_exit.mutex);
    g_exit.exiting = true;
    g_exit.changed.notify_all();
  });
  sim::World::Get().TheRecorder().Observe([](const sim::DeviceCall&) {
    std::unique_lock lock(g_exit.mutex);
    if (g_exit.held) return;
    g_exit.held = true;
    g_exit.changed.notify_all();
    g_exit.changed.wait(lock, [] { return g_exit.exiting; });
  });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (!sim::World::Get().LoadText(EightDisplays()).empty()) return 2;
  HMODULE module = LoadLibraryW(L"DisplayKit.dll");
  if (!module || argc != 2) return 2;
  const std::wstring how = argv[1];
  const auto startHook = Bind<decltype(&QlmMonitorSetWinHook)>(module, "QlmMonitorSetWinHook");
  const auto getMonitors = Bind<decltype(&QlmMonitorGetMonitors)>(module, "QlmMonitorGetMonitors");
  const auto freeString = Bind<decltype(&QlmMonitorFreeString)>(module, "QlmMonitorFreeString");
  if (!startHook || !getMonitors || !freeString) return 2;

  if (how == L"free-with-hook") {
    startHook();
    if (!HookWindowAppears()) return 3;
    FreeLibrary(module);
  } else if (how == L"requests") {
    KeepDoing([=] { freeString(getMonitors()); });
  } else if (how == L"hook-list") {
    startHook();
    if (!HookWindowAppears()) return 3;
    HoldTheFirstDriverCallUntilExit();
    // A change at 32 bits per pixel has the thread make the list 500 ms later
    // on the simulated clock.
    sim::Desktop::Get().BroadcastDisplayChange(32, 2560, 1440);
    if (!winapi::WaitUntilMessageLoopsIdle()) return 3;
    sim::World::Get().TheClock().Advance(std::chrono::milliseconds(500));
    g_exit.WaitUntilHeld();
  } else {
    return 2;
  }
  return 0;
}
