// Time on the simulated PC's clock. Tick counts and the performance counter
// are the clock's reading; the wall clock is the host's time when the process
// first asked, moved on by what the simulated clock has advanced since, so in
// virtual time a Sleep (or a counter read) moves it too and nothing else does.
#include <time.h>

#include <chrono>

#include "file_info.h"
#include "sim/world.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr LONGLONG kCounterFrequency = 10'000'000;  // 100 ns, as on current Windows
// In virtual time nothing else moves the clock while a program polls the
// counter, so each read costs a microsecond and a busy-wait on it ends.
constexpr microseconds kCounterReadCost{1};

sim::Clock& TheClock() { return sim::World::Get().TheClock(); }

// Microseconds since 1970 UTC.
microseconds WallClock() {
  static const auto anchor = [] {
    return std::pair{duration_cast<microseconds>(std::chrono::system_clock::now().time_since_epoch()),
                     duration_cast<microseconds>(TheClock().Now())};
  }();
  return anchor.first + (duration_cast<microseconds>(TheClock().Now()) - anchor.second);
}

void FillSystemTime(LPSYSTEMTIME out, bool local) {
  if (!out) return;
  const microseconds now = WallClock();
  const time_t seconds = static_cast<time_t>(now.count() / 1'000'000);
  struct tm parts {};
  if (local) {
    localtime_r(&seconds, &parts);
  } else {
    gmtime_r(&seconds, &parts);
  }
  out->wYear = static_cast<WORD>(parts.tm_year + 1900);
  out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  out->wDay = static_cast<WORD>(parts.tm_mday);
  out->wHour = static_cast<WORD>(parts.tm_hour);
  out->wMinute = static_cast<WORD>(parts.tm_min);
  out->wSecond = static_cast<WORD>(parts.tm_sec);
  out->wMilliseconds = static_cast<WORD>(now.count() / 1000 % 1000);
}

}  // namespace

// INFINITE is a wait like any other here: in virtual time it is recorded and
// returns, where Windows would never come back.
extern "C" void WINAPI Sleep(DWORD milliseconds) { TheClock().Sleep(std::chrono::milliseconds(milliseconds)); }

extern "C" DWORD WINAPI SleepEx(DWORD milliseconds, BOOL) {
  Sleep(milliseconds);
  return 0;
}

extern "C" ULONGLONG WINAPI GetTickCount64() {
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(TheClock().Now()).count());
}

extern "C" DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

extern "C" BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return winapi::Fail(ERROR_NOACCESS, FALSE);
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

extern "C" BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return winapi::Fail(ERROR_NOACCESS, FALSE);
  sim::Clock& clock = TheClock();
  count->QuadPart = duration_cast<microseconds>(clock.Now()).count() * (kCounterFrequency / 1'000'000);
  if (clock.IsVirtual()) clock.Advance(kCounterReadCost);
  return TRUE;
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME time) { FillSystemTime(time, true); }
extern "C" void WINAPI GetSystemTime(LPSYSTEMTIME time) { FillSystemTime(time, false); }

extern "C" void WINAPI GetSystemTimeAsFileTime(LPFILETIME time) {
  if (!time) return;
  const microseconds now = WallClock();
  const struct timespec host {
    static_cast<time_t>(now.count() / 1'000'000), static_cast<long>(now.count() % 1'000'000 * 1000)
  };
  *time = winapi::FileTimeOf(host);
}
