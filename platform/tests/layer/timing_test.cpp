// Time in our layer runs on the simulated PC's clock, virtual in tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "sim/world.h"

namespace {

using namespace std::chrono_literals;

sim::Clock& Clock() { return sim::World::Get().TheClock(); }

TEST(VirtualTime, SleepReturnsAtOnceAndAdvancesTheClock) {
  ASSERT_TRUE(Clock().IsVirtual());
  Clock().ClearSleeps();
  LARGE_INTEGER counterBefore{}, counterAfter{}, frequency{};
  QueryPerformanceCounter(&counterBefore);
  QueryPerformanceFrequency(&frequency);
  const auto clockBefore = Clock().Now();
  const DWORD ticksBefore = GetTickCount();
  const auto hostBefore = std::chrono::steady_clock::now();

  // Ten minutes: a real wait would stand out however loaded the machine is.
  Sleep(600'000);

  EXPECT_LT(std::chrono::steady_clock::now() - hostBefore, 5min);
  EXPECT_EQ(Clock().Now() - clockBefore, 10min);
  EXPECT_EQ(GetTickCount() - ticksBefore, 600'000u);
  QueryPerformanceCounter(&counterAfter);
  // The first read cost a microsecond of its own.
  EXPECT_EQ(counterAfter.QuadPart - counterBefore.QuadPart, frequency.QuadPart * 600 + frequency.QuadPart / 1'000'000);
  EXPECT_EQ(Clock().Sleeps(), std::vector<sim::Clock::Duration>{10min});
}

TEST(VirtualTime, APollingLoopOnTheCounterEnds) {
  LARGE_INTEGER frequency{}, start{}, now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  int reads = 0;
  do {
    QueryPerformanceCounter(&now);
    ++reads;
  } while (now.QuadPart - start.QuadPart < frequency.QuadPart * 2 / 1000);
  EXPECT_EQ(reads, 2000);  // a microsecond a read
  EXPECT_TRUE(Clock().Sleeps().empty());
}

TEST(VirtualTime, TickCountsStartWhereTheClockDoes) {
  Clock().SetStart(std::chrono::hours(24 * 50));
  EXPECT_EQ(GetTickCount64(), 50ULL * 24 * 3600 * 1000);
  // The 32-bit count wraps after 49.7 days, as on Windows.
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(50ULL * 24 * 3600 * 1000));
}

TEST(VirtualTime, WallClockMovesWithTheSimulatedClockOnly) {
  FILETIME before{}, after{};
  GetSystemTimeAsFileTime(&before);
  Sleep(2000);
  GetSystemTimeAsFileTime(&after);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  EXPECT_EQ(ticks(after) - ticks(before), 2000ULL * 10000);
}

TEST(VirtualTime, TimedOutWaitAdvancesTheClockByItsTimeout) {
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto before = Clock().Now();
  EXPECT_EQ(WaitForSingleObject(never, 30), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Clock().Now() - before, 30ms);
  SetEvent(never);
  EXPECT_EQ(WaitForSingleObject(never, 30), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Clock().Now() - before, 30ms);
  CloseHandle(never);
}

}  // namespace
