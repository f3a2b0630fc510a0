// The process's standard output caught in memory while the object lives, for
// tests that run a program's entry in their own process and check what it
// prints. Linux build (the tests that use it run on the virtual clock).
#pragma once

#include <cstdio>
#include <string>

namespace platform::testing {

class StandardOutputCapture {
 public:
  StandardOutputCapture();
  ~StandardOutputCapture();  // the standard output is the one before again
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // Every byte written to the standard output since the capture began.
  std::string Text() const;

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

}  // namespace platform::testing
