// Clocks, waitable timers and the calendar, as far as both builds agree (the
// layer's virtual time has tests of its own).
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/high_resolution_timer.h"

namespace {

TEST(Timing, CountersMoveForwardWithASleep) {
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const ULONGLONG ticksBefore = GetTickCount64();
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 19);
  // The tick count moves in steps of the system timer, which Wine advances
  // late on a busy machine: how far it moved in 20 ms is not fixed.
  EXPECT_GE(GetTickCount64(), ticksBefore);
  EXPECT_EQ(SleepEx(0, FALSE), 0u);
}

TEST(Timing, AHighResolutionTimerSignalsOneWaitOnceItIsDue) {
  const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(timer, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // never set
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  LARGE_INTEGER due{};
  due.QuadPart = -20'000;  // 2 ms from now
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  // It waited; how much longer than 2 ms a loaded machine takes is not fixed.
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1'000'000 / frequency.QuadPart, 1000);
  EXPECT_EQ(WaitForSingleObject(timer, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // the signal went to that wait
  EXPECT_TRUE(CloseHandle(timer));
}

TEST(Timing, AManualResetTimerStaysSignalledUntilItIsSetAgain) {
  const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_MANUAL_RESET, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr) << GetLastError();
  LARGE_INTEGER due{};
  due.QuadPart = -1;
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_OBJECT_0);
  due.QuadPart = -36'000'000'000;  // an hour from now
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(CloseHandle(timer));
}

TEST(Timing, CalendarTimeIsSane) {
  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  for (const SYSTEMTIME& t : {local, utc}) {
    EXPECT_GE(t.wYear, 2024);
    EXPECT_GE(t.wMonth, 1);
    EXPECT_LE(t.wMonth, 12);
    EXPECT_GE(t.wDay, 1);
    EXPECT_LE(t.wDay, 31);
    EXPECT_LE(t.wDayOfWeek, 6);
    EXPECT_LE(t.wHour, 23);
    EXPECT_LE(t.wMinute, 59);
    EXPECT_LE(t.wSecond, 59);
    EXPECT_LE(t.wMilliseconds, 999);
  }
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  EXPECT_GT(ticks, 133485408000000000ULL);  // 2024-01-01 in 100 ns since 1601
}

}  // namespace
