// The process's requests for a finer system timer. Sleep runs on the
// simulated clock whatever is asked; the requests are kept so a test can see
// what a program asks for while it waits. As winmm does, each period counts
// its own requests, and one given back must have been asked for.
#include <mmsystem.h>

#include <mutex>
#include <set>

#include "win32/layer_testing.h"

namespace {

// Windows' range (timeGetDevCaps: wPeriodMin, wPeriodMax).
constexpr UINT kFinestTimerPeriod = 1;
constexpr UINT kCoarsestTimerPeriod = 1'000'000;

struct TimerRequests {
  std::mutex mutex;
  std::multiset<UINT> periods;
};

TimerRequests& TheTimerRequests() {
  static TimerRequests* const requests = new TimerRequests();  // asked for and given back by modules at exit too
  return *requests;
}

bool IsTimerPeriod(UINT period) { return period >= kFinestTimerPeriod && period <= kCoarsestTimerPeriod; }

}  // namespace

extern "C" MMRESULT WINAPI timeBeginPeriod(UINT period) {
  if (!IsTimerPeriod(period)) return TIMERR_NOCANDO;
  TimerRequests& requests = TheTimerRequests();
  std::lock_guard lock(requests.mutex);
  requests.periods.insert(period);
  return TIMERR_NOERROR;
}

extern "C" MMRESULT WINAPI timeEndPeriod(UINT period) {
  if (!IsTimerPeriod(period)) return TIMERR_NOCANDO;
  TimerRequests& requests = TheTimerRequests();
  std::lock_guard lock(requests.mutex);
  const auto request = requests.periods.find(period);
  if (request == requests.periods.end()) return TIMERR_NOCANDO;
  requests.periods.erase(request);
  return TIMERR_NOERROR;
}

namespace winapi {

std::vector<unsigned> RequestedTimerPeriods() {
  TimerRequests& requests = TheTimerRequests();
  std::lock_guard lock(requests.mutex);
  return {requests.periods.begin(), requests.periods.end()};
}

}  // namespace winapi
