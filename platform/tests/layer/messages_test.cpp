// Timers run on the simulated clock: in virtual time a timer is due once the
// clock has moved past it, however little host time went by.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sim/desktop.h"
#include "sim/world.h"

namespace {

LRESULT CALLBACK QuietProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// An empty machine and a window class of the program's.
void RegisterOnEmptyDesktop(const wchar_t* className, WNDPROC proc) {
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = proc;
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
}

TEST(Timers, FireWhenTheSimulatedClockReachesThem) {
  ASSERT_NO_FATAL_FAILURE(RegisterOnEmptyDesktop(L"TimerWindow", QuietProc));
  HWND window = CreateWindowExW(0, L"TimerWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(SetTimer(window, 2, 500, nullptr), 2u);
  MSG message;
  sim::World::Get().TheClock().Advance(std::chrono::milliseconds(499));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(SetTimer(window, 2, 500, nullptr), 2u);  // set again: the wait starts over
  sim::World::Get().TheClock().Advance(std::chrono::milliseconds(499));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  sim::World::Get().TheClock().Advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));  // next due 500 ms on
  EXPECT_TRUE(KillTimer(window, 2));
  sim::World::Get().TheClock().Advance(std::chrono::milliseconds(1000));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(DestroyWindow(window));
}

std::atomic<bool> g_displayChangeSeen{false};

LRESULT CALLBACK DisplayChangeProc(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_DISPLAYCHANGE) g_displayChangeSeen = true;
  return 0;
}

// A window another thread can find is one a broadcast reaches: a program
// that waits for a window and then changes the display must not lose the
// change. The window is made and found many times over, so that the broadcast
// lands at every point of the creation.
TEST(Broadcasts, ReachAWindowAsSoonAsItCanBeFound) {
  ASSERT_NO_FATAL_FAILURE(RegisterOnEmptyDesktop(L"FreshWindow", DisplayChangeProc));
  for (int round = 0; round < 200; ++round) {
    g_displayChangeSeen = false;
    std::atomic<bool> broadcast{false};
    std::thread owner([&] {
      HWND window = CreateWindowExW(0, L"FreshWindow", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      MSG message;
      // What was sent before the broadcast ended is called by the last look.
      while (!broadcast) PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
      PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
      DestroyWindow(window);
    });
    while (!FindWindowW(L"FreshWindow", nullptr)) std::this_thread::yield();
    sim::Desktop::Get().BroadcastDisplayChange(32, 1920, 1080);
    broadcast = true;
    owner.join();
    ASSERT_TRUE(g_displayChangeSeen) << "round " << round;
  }
  UnregisterClassW(L"FreshWindow", nullptr);
}

}  // namespace
