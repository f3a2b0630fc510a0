// Windows ends a Sleep at a tick of the system timer, some 15.6 ms apart
// unless a process asks for a finer one, so a pause of 2 ms would last a whole
// tick. For its lifetime a FineTimer asks for a 1 ms timer, and gives the
// request back however the scope is left.
#pragma once

namespace writer::orchestration {

class FineTimer {
 public:
  FineTimer();
  ~FineTimer();
  FineTimer(const FineTimer&) = delete;
  FineTimer& operator=(const FineTimer&) = delete;

 private:
  bool granted_;
};

}  // namespace writer::orchestration
