// Driving the hook thread in the simulated PC: focusing windows, plugging
// and unplugging monitors, changing display modes, and moving the simulated
// clock until the thread has nothing left to do.
#pragma once

#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim/desktop.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace test {

// Waits (host time, bounded) until the hook thread's hidden window is there,
// or gone; whether it came to that.
inline bool HiddenWindowComesTo(bool there) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const auto found = [] { return FindWindowW(L"HiddenMsgWnd", nullptr) != nullptr; };
  while (found() != there && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  return found() == there;
}
inline bool HiddenWindowAppears() { return HiddenWindowComesTo(true); }
inline bool HiddenWindowGoes() { return HiddenWindowComesTo(false); }

// Waits for the hidden window and then for the thread's loop to wait for
// the next message.
inline bool HookThreadRuns() { return HiddenWindowAppears() && winapi::WaitUntilMessageLoopsIdle(); }

// Moves the simulated clock on and lets the loops handle what came due.
inline void Elapse(std::chrono::milliseconds time) {
  sim::World::Get().TheClock().Advance(time);
  ASSERT_TRUE(winapi::WaitUntilMessageLoopsIdle());
}

inline void Focus(const wchar_t* title) {
  ASSERT_TRUE(sim::Desktop::Get().Focus(reinterpret_cast<std::uintptr_t>(FindWindowW(nullptr, title))));
  ASSERT_TRUE(winapi::WaitUntilMessageLoopsIdle());
}

// A burst of device-change messages, `gap` apart, as Windows sends while
// devices come and go.
inline void DeviceChangeBurst(int messages, std::chrono::milliseconds gap) {
  for (int i = 0; i < messages; ++i) {
    if (i > 0) Elapse(gap);
    sim::Desktop::Get().BroadcastDeviceChange(DBT_DEVNODES_CHANGED);
    ASSERT_TRUE(winapi::WaitUntilMessageLoopsIdle());
  }
}

inline void DisplayChange(std::uint32_t bitsPerPixel) {
  sim::Desktop::Get().BroadcastDisplayChange(bitsPerPixel, 2560, 1440);
  ASSERT_TRUE(winapi::WaitUntilMessageLoopsIdle());
}

// Adds monitors to the first output of the first adapter.
inline void PlugMonitors(std::vector<sim::Monitor> monitors) {
  auto adapters = sim::Displays::Get().Adapters();
  for (auto& monitor : monitors) adapters.at(0).outputs.at(0).monitors.push_back(monitor);
  sim::Displays::Get().Set(adapters);
}

inline void UnplugLastMonitor() {
  auto adapters = sim::Displays::Get().Adapters();
  adapters.at(0).outputs.back().monitors.pop_back();
  sim::Displays::Get().Set(adapters);
}

}  // namespace test
