// Windows ends a Sleep at a tick of the system timer, some 15.6 ms apart, so
// a pause of 2 ms would last a whole tick. A ShortPause waits on a
// high-resolution waitable timer instead, which needs no DLL beyond kernel32
// and changes no timer of the system's; where Windows has no such timer
// (before Windows 10 1803) it sleeps. Its timer is closed however the scope
// is left.
#pragma once

#include <cstdint>

namespace writer::orchestration {

class ShortPause {
 public:
  ShortPause();
  ~ShortPause();
  ShortPause(const ShortPause&) = delete;
  ShortPause& operator=(const ShortPause&) = delete;

  void Wait(std::uint32_t milliseconds);

 private:
  void* timer_;  // the timer's handle, or null
};

}  // namespace writer::orchestration
