/*
 * Implements ShortPause with one high-resolution waitable timer per object. The timer is created
 * in the constructor and closed in the destructor, and Sleep is the fallback.
 */
#include "writer/orchestration/short_pause.h"

#include <windows.h>

#include "platform/high_resolution_timer.h"

namespace writer::orchestration {

ShortPause::ShortPause()
    : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS)) {}

ShortPause::~ShortPause() {
  if (timer_) CloseHandle(timer_);
}

void ShortPause::Wait(std::uint32_t milliseconds) {
  if (timer_) {
    LARGE_INTEGER due;
    // A negative due time is relative, so a pause of 2 ms gives -20000.
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10'000;  // relative, in 100 ns units
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) && WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0)
      return;
  }
  // Reached when no timer exists, or when setting or waiting on it fails.
  Sleep(milliseconds);
}

}  // namespace writer::orchestration
