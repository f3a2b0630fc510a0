// Time in our layer runs on the simulated PC's clock, virtual in tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/high_resolution_timer.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

using namespace std::chrono_literals;

// Every test reaches the one simulated clock through the world singleton, so whatever a test
// changes on it (sleeps recorded, the start time, time passed) stays for the tests after it unless
// cleared.
sim::Clock& Clock() { return sim::World::Get().TheClock(); }

TEST(VirtualTime, SleepReturnsAtOnceAndAdvancesTheClock) {
  ASSERT_TRUE(Clock().IsVirtual());
  // Empties the record of sleeps so the check at the end sees only this test's Sleep.
  Clock().ClearSleeps();
  LARGE_INTEGER counterBefore{}, counterAfter{}, frequency{};
  // Each counter read costs a microsecond of simulated time, so reading it before the clock and
  // the tick count keeps that microsecond out of their differences below.
  QueryPerformanceCounter(&counterBefore);
  QueryPerformanceFrequency(&frequency);
  const auto clockBefore = Clock().Now();
  const DWORD ticksBefore = GetTickCount();
  // The host's own steady clock is read too, to show that the ten-minute sleep did not really
  // wait.
  const auto hostBefore = std::chrono::steady_clock::now();

  // Ten minutes: a real wait would stand out however loaded the machine is.
  Sleep(600'000);

  EXPECT_LT(std::chrono::steady_clock::now() - hostBefore, 5min);
  EXPECT_EQ(Clock().Now() - clockBefore, 10min);
  // DWORD subtraction is unsigned, so it gives the elapsed milliseconds even if the 32-bit count
  // wrapped between the two reads.
  EXPECT_EQ(GetTickCount() - ticksBefore, 600'000u);
  // With f counts a second, the expected difference is 600 f for the sleep plus f / 1,000,000 for
  // the first read's microsecond; for example, f = 10,000,000 gives 6,000,000,000 + 10 =
  // 6,000,000,010.
  QueryPerformanceCounter(&counterAfter);
  // The first read cost a microsecond of its own.
  EXPECT_EQ(counterAfter.QuadPart - counterBefore.QuadPart, frequency.QuadPart * 600 + frequency.QuadPart / 1'000'000);
  // The sleep is recorded once, as its full ten-minute length.
  EXPECT_EQ(Clock().Sleeps(), std::vector<sim::Clock::Duration>{10min});
}

TEST(VirtualTime, APollingLoopOnTheCounterEnds) {
  LARGE_INTEGER frequency{}, start{}, now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  int reads = 0;
  // Only the counter reads move time here, so a busy-wait on the counter ends instead of spinning
  // forever; with f = 10,000,000 the bound is 20,000 counts, reached by the 2000th read at ten
  // counts a microsecond.
  do {
    QueryPerformanceCounter(&now);
    ++reads;
  } while (now.QuadPart - start.QuadPart < frequency.QuadPart * 2 / 1000);
  EXPECT_EQ(reads, 2000);  // a microsecond a read
  // No Sleep ran, so nothing is recorded even though the clock moved.
  EXPECT_TRUE(Clock().Sleeps().empty());
}

TEST(VirtualTime, TickCountsStartWhereTheClockDoes) {
  // Fifty days is 4,320,000,000 ms, which is more than 2^32 = 4,294,967,296.
  Clock().SetStart(std::chrono::hours(24 * 50));
  // The 32-bit cast keeps the low bits: 4,320,000,000 - 4,294,967,296 = 25,032,704.
  EXPECT_EQ(GetTickCount64(), 50ULL * 24 * 3600 * 1000);
  // The 32-bit count wraps after 49.7 days, as on Windows.
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(50ULL * 24 * 3600 * 1000));
}

TEST(VirtualTime, WallClockMovesWithTheSimulatedClockOnly) {
  FILETIME before{}, after{};
  GetSystemTimeAsFileTime(&before);
  Sleep(2000);
  GetSystemTimeAsFileTime(&after);
  // Joins the two 32-bit halves into one count of 100-ns units.
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // 2000 ms is 2000 * 10,000 = 20,000,000 hundred-nanosecond units.
  EXPECT_EQ(ticks(after) - ticks(before), 2000ULL * 10000);
}

TEST(VirtualTime, TimedOutWaitAdvancesTheClockByItsTimeout) {
  // Manual reset and created unsignaled, so the event stays signaled once SetEvent has run.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const auto before = Clock().Now();
  EXPECT_EQ(WaitForSingleObject(never, 30), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Clock().Now() - before, 30ms);
  SetEvent(never);
  // A signaled object answers at once: the clock stays 30 ms past before.
  EXPECT_EQ(WaitForSingleObject(never, 30), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Clock().Now() - before, 30ms);
  CloseHandle(never);
}

// Returns the count negated, which SetWaitableTimer reads as a delay from now in 100-ns units;
// 10,000 is 1 ms.
LARGE_INTEGER RelativeDue(LONGLONG hundredsOfNanoseconds) {
  LARGE_INTEGER due{};
  due.QuadPart = -hundredsOfNanoseconds;
  return due;
}

// A timer's wait sleeps on the clock until the due time.
TEST(VirtualTime, ATimersWaitMovesTheClockToItsDueTime) {
  const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  // The layer counts its open timers: 1 after this create, 0 after CloseHandle.
  EXPECT_EQ(winapi::OpenWaitableTimers(), 1u);
  Clock().ClearSleeps();
  const auto start = Clock().Now();
  const LARGE_INTEGER due = RelativeDue(20'005);  // 2000.5 us: the timer never fires early
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  // The 1 ms wait times out before the due time and leaves the clock at 1 ms.
  EXPECT_EQ(WaitForSingleObject(timer, 1), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(Clock().Now() - start, 1ms);
  EXPECT_EQ(WaitForSingleObject(timer, INFINITE), WAIT_OBJECT_0);
  // The 2000.5 µs due time is rounded up to 2001 µs, so the infinite wait adds 1001 µs to the 1000
  // already passed.
  EXPECT_EQ(Clock().Now() - start, 2001us);
  EXPECT_EQ(Clock().Sleeps(), std::vector<sim::Clock::Duration>{1001us});  // what was left after the time-out

  // A due time the clock has passed signals at once.
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  // Five milliseconds take the clock past the timer's new due time, 2000.5 µs after it was set.
  Sleep(5);
  const auto slept = Clock().Now();
  Clock().ClearSleeps();
  // A zero-timeout wait on a passed due time signals without moving the clock or recording a
  // sleep.
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_OBJECT_0);
  EXPECT_EQ(Clock().Now(), slept);
  EXPECT_TRUE(Clock().Sleeps().empty());
  EXPECT_TRUE(CloseHandle(timer));
  EXPECT_EQ(winapi::OpenWaitableTimers(), 0u);
}

TEST(VirtualTime, TimersOutsideWhatTheLayerModelsAreRefused) {
  EXPECT_EQ(CreateWaitableTimerExW(nullptr, nullptr, 0x4, TIMER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateWaitableTimerExW(nullptr, L"shared", 0, TIMER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

  const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  const LARGE_INTEGER relative = RelativeDue(10'000);
  LARGE_INTEGER absolute{};
  // A positive due time is absolute, and the layer refuses absolute times; only the sign of this
  // value matters here.
  absolute.QuadPart = 133485408000000000LL;
  const auto routine = [](LPVOID, DWORD, DWORD) {};
  struct Setting {
    const LARGE_INTEGER* due;
    LONG period;
    PTIMERAPCROUTINE routine;
    DWORD error;
  };
  // Each setting changes one thing from a plain one-shot relative timer: an absolute due time, a
  // 10 ms period, a completion routine, or no due time at all.
  for (const Setting& s : {Setting{&absolute, 0, nullptr, ERROR_NOT_SUPPORTED},
                           Setting{&relative, 10, nullptr, ERROR_NOT_SUPPORTED},
                           Setting{&relative, 0, routine, ERROR_NOT_SUPPORTED},
                           Setting{nullptr, 0, nullptr, ERROR_NOACCESS}}) {
    EXPECT_FALSE(SetWaitableTimer(timer, s.due, s.period, s.routine, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), s.error);
  }
  EXPECT_EQ(WaitForSingleObject(timer, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still never set
  EXPECT_TRUE(CloseHandle(timer));
  // After CloseHandle the handle no longer names a timer.
  EXPECT_FALSE(SetWaitableTimer(timer, &relative, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Windows before 10 1803 refuses the high-resolution flag; a test makes the
// layer do so at the fault point.
TEST(VirtualTime, TimerFaultPointsFailTheirCalls) {
  sim::Faults& faults = sim::World::Get().TheFaults();
  // The fault starts at the call count the point has reached so far and fails only the next call,
  // as the second create shows; its text "87" becomes ERROR_INVALID_PARAMETER as the last error.
  faults.Add({"kernel32.CreateWaitableTimerExW", faults.CallsAt("kernel32.CreateWaitableTimerExW"), 1, "87"});
  EXPECT_EQ(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  faults.Add({"kernel32.SetWaitableTimer", faults.CallsAt("kernel32.SetWaitableTimer"), 1, "fail"});
  const LARGE_INTEGER due = RelativeDue(10'000);
  EXPECT_FALSE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  // A fault given the text "fail" gives ERROR_GEN_FAILURE.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  EXPECT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_TRUE(CloseHandle(timer));
}

}  // namespace
