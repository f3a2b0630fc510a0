// Waitable timers on the simulated clock. A timer set to a due time signals
// a wait once the clock reaches it: the wait sleeps on the clock until then,
// so in virtual time it returns at once, moves the clock on and is recorded
// as a wait, as a Sleep is. A timer never set signals nothing. Only what the
// suite uses is supported: one-shot timers with a relative due time, no
// completion routine; the resolution flag changes nothing, as the clock
// counts microseconds.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "handle_table.h"
#include "layer.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

using winapi::Fail;
using Duration = sim::Clock::Duration;

constexpr DWORD kTimerFlags = CREATE_WAITABLE_TIMER_MANUAL_RESET | CREATE_WAITABLE_TIMER_HIGH_RESOLUTION;

class WaitableTimer : public winapi::Waitable {
 public:
  explicit WaitableTimer(bool manualReset) : manualReset_(manualReset) {}

  // Setting a timer makes it unsignalled until its new due time.
  void Set(Duration due) {
    {
      std::lock_guard lock(mutex_);
      due_ = due;
      signalled_ = false;
      ++settings_;
    }
    changed_.notify_all();
  }

  bool WaitSignalled(std::optional<std::chrono::milliseconds> timeout) override {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (signalled_) {
        if (!manualReset_) signalled_ = false;
        return true;
      }
      if (!due_) {
        // Only a setting from another thread can end this wait.
        const auto set = [this] { return due_.has_value(); };
        if (!timeout) {
          changed_.wait(lock, set);
        } else if (!changed_.wait_for(lock, *timeout, set)) {
          return false;
        }
        continue;
      }
      const Duration now = sim::World::Get().TheClock().Now();
      if (*due_ > now) {
        const Duration left = *due_ - now;
        if (timeout && *timeout < left) return false;
        const std::uint64_t setting = settings_;
        lock.unlock();
        sim::World::Get().TheClock().Sleep(left);
        lock.lock();
        if (setting != settings_) continue;  // set again meanwhile
      }
      due_.reset();
      signalled_ = true;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  std::optional<Duration> due_;  // while set and not yet due
  bool signalled_ = false;
  std::uint64_t settings_ = 0;
};

}  // namespace

// A name is refused: nothing in the suite shares a timer between processes.
extern "C" HANDLE WINAPI CreateWaitableTimerExW(LPSECURITY_ATTRIBUTES, LPCWSTR name, DWORD flags, DWORD) {
  if (auto error = winapi::InjectedError("kernel32.CreateWaitableTimerExW")) return Fail(*error, HANDLE{nullptr});
  if (flags & ~kTimerFlags) return Fail(ERROR_INVALID_PARAMETER, HANDLE{nullptr});
  if (name) return Fail(ERROR_NOT_SUPPORTED, HANDLE{nullptr});
  SetLastError(ERROR_SUCCESS);
  return winapi::AddHandle(std::make_shared<WaitableTimer>((flags & CREATE_WAITABLE_TIMER_MANUAL_RESET) != 0));
}

// A negative due time is relative, in 100 ns units; a positive one is a
// point in time, which is not supported, nor are periods and routines.
// Resuming a sleeping machine means nothing here.
extern "C" BOOL WINAPI SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* dueTime, LONG period,
                                        PTIMERAPCROUTINE routine, LPVOID, BOOL) {
  const auto object = winapi::HandleAs<WaitableTimer>(timer);
  if (!object) return FALSE;
  if (!dueTime) return Fail(ERROR_NOACCESS, FALSE);
  if (dueTime->QuadPart > 0 || period != 0 || routine) return Fail(ERROR_NOT_SUPPORTED, FALSE);
  if (auto error = winapi::InjectedError("kernel32.SetWaitableTimer")) return Fail(*error, FALSE);
  // Microseconds, rounded up: the timer never fires early.
  const LONGLONG units = dueTime->QuadPart;
  const Duration after(-(units / 10) + (units % 10 != 0));
  object->Set(sim::World::Get().TheClock().Now() + after);
  return TRUE;
}

namespace winapi {

std::size_t OpenWaitableTimers() {
  std::size_t open = 0;
  ForEachObject([&](KernelObject& object) { open += dynamic_cast<WaitableTimer*>(&object) != nullptr; });
  return open;
}

}  // namespace winapi
