#include "writer/orchestration/fine_timer.h"

#include <windows.h>
// after windows.h, which it needs
#include <mmsystem.h>

namespace writer::orchestration {

namespace {
constexpr UINT kPeriodMs = 1;
}  // namespace

FineTimer::FineTimer() : granted_(timeBeginPeriod(kPeriodMs) == TIMERR_NOERROR) {}

FineTimer::~FineTimer() {
  if (granted_) timeEndPeriod(kPeriodMs);
}

}  // namespace writer::orchestration
