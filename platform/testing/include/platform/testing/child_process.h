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

// Runs `program` (a Windows path) with `arguments` in `folder` and waits for
// it to end. On Linux the child finds the suite's shared libraries in the
// calling program's folder, wherever the program itself lies.
ProcessOutcome RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          const std::wstring& folder);

// As RunProgram, but the program's standard output is a pipe whose reader
// has gone before the program starts: every write to it fails, as when the
// program's output is piped to a reader that quit early (`| head`).
ProcessOutcome RunProgramWithClosedOutput(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                          const std::wstring& folder);

// The exit status the host reports for a program that returned `code`: all
// 32 bits on Windows, only the low 8 on Linux.
std::uint32_t ExitStatusOf(std::int32_t code);

}  // namespace platform::testing
