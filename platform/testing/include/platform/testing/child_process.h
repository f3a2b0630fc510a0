// Running a program of the suite as a process of its own, the same way in
// both builds, for tests that check what a program prints and returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

struct ProcessOutcome {
  std::uint32_t exitStatus = 0;  // as the host reports it, see ExitStatusOf
  std::string standardOutput;    // the bytes as written
  std::string standardError;
};

// How long a program run by a test may take before it is killed and the test
// fails, instead of hanging until the test runner gives up.
inline constexpr int kChildTimeLimitMs = 30'000;

inline std::string TimeLimitMessage() {
  return "the program did not end within " + std::to_string(kChildTimeLimitMs / 1000) + " s and was killed";
}

// Runs `program` (a Windows path) with `arguments` in `folder` and waits for
// it to end, at most kChildTimeLimitMs. On Linux the child finds the suite's
// shared libraries in the calling program's folder, wherever the program
// itself lies.
ProcessOutcome RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          const std::wstring& folder);

// As RunProgram, but the program's standard output is a pipe whose reader
// has gone before the program starts: every write to it fails, as when the
// program's output is piped to a reader that quit early (`| head`).
ProcessOutcome RunProgramWithClosedOutput(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                          const std::wstring& folder);

// A program of the suite started to run beside the caller, for tests of what
// several processes share: waited for, or killed at once wherever it is
// (SIGKILL on Linux, TerminateProcess on Windows); killed if still running
// when the object goes. Its output goes where the caller's goes.
class RunningProgram {
 public:
  RunningProgram(const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& folder);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Its exit status (see ExitStatusOf) once it ends, within kChildTimeLimitMs
  // (else it is killed and this throws).
  std::uint32_t Wait();
  void Kill();

 private:
  std::intptr_t process_;  // the process id on Linux, its handle on Windows
  bool ended_ = false;
};

// The exit status the host reports for a program that returned `code`: all
// 32 bits on Windows, only the low 8 on Linux.
std::uint32_t ExitStatusOf(std::int32_t code);

}  // namespace platform::testing
