/*
 * Runs suite programs as child processes on Windows. Start builds a quoted command line and calls
 * CreateProcessW in the given folder, passing inheritable handles for output and error when the
 * caller supplies them. CaptureFile holds an inheritable file for one stream and reads it back
 * after closing its handle. ClosedPipe gives a pipe write end whose reader is already closed.
 * WaitFor waits within the time limit, terminates the child on timeout, and closes the process
 * handle either way; RunningProgram holds that handle until Wait or Kill.
 */
#include "platform/testing/child_process.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/host_path.h"

namespace platform::testing {

namespace {

// Quoted so that the child's CommandLineToArgvW gives back the argument.
std::wstring QuoteArgument(const std::wstring& argument) {
  // A non-empty argument without space, tab, newline, vertical tab or quote passes unquoted; an
  // empty one must be quoted to survive as an argument.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as literal except before a quote, so a run before a quote is doubled and
    // one more escapes the quote: a\"b becomes "a\\\"b".
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

class CaptureFile {
 public:
  explicit CaptureFile(std::wstring path) : path_(std::move(path)) {
    // Inheritable so the child can take it as a standard handle; CREATE_ALWAYS empties any file
    // left by an earlier run.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a capture file");
  }
  ~CaptureFile() {
    // The file is deleted once the object goes, so no capture file stays in the folder.
    Close();
    DeleteFileW(path_.c_str());
  }
  HANDLE Handle() const { return handle_; }
  std::string Read() {
    // The handle is closed before reading; the child has already ended, so nothing more is
    // written.
    Close();
    std::ifstream in(HostPath(path_), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  void Close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  std::wstring path_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The write end of a pipe whose read end is already closed.
class ClosedPipe {
 public:
  ClosedPipe() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reader = nullptr;
    if (!CreatePipe(&reader, &writer_, &inherit, 0)) throw std::runtime_error("cannot make a pipe");
    // The reader is closed at once, so any write to the remaining end fails.
    CloseHandle(reader);
  }
  ~ClosedPipe() { CloseHandle(writer_); }
  HANDLE Handle() const { return writer_; }

 private:
  HANDLE writer_ = nullptr;
};

// Starts `program` in `folder`, with the given output handles, or with the
// caller's where none are given.
PROCESS_INFORMATION Start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          const std::wstring& folder, HANDLE output, HANDLE error) {
  std::wstring commandLine = QuoteArgument(program);
  for (const auto& argument : arguments) commandLine += L" " + QuoteArgument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Without an output handle STARTF_USESTDHANDLES is not set and the child uses the caller's
  // standard handles; an error handle is expected only together with an output handle.
  startup.dwFlags = output ? STARTF_USESTDHANDLES : 0;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process{};
  // bInheritHandles TRUE lets the child receive the inheritable capture handles; the command line
  // is passed as a writable buffer because CreateProcessW may modify it.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                      &startup, &process))
    throw std::runtime_error("cannot start the program");
  // The thread handle is not needed and is closed at once so it does not stay open.
  CloseHandle(process.hThread);
  return process;
}

// Waits for the end within the time limit (else ends it and throws), and
// closes the handle.
DWORD WaitFor(HANDLE process) {
  // Only WAIT_OBJECT_0 counts as ended; a timeout or a failed wait both lead to termination.
  const bool ended = WaitForSingleObject(process, kChildTimeLimitMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(process, 1);
    // Waiting after TerminateProcess makes sure the process is gone before its exit code is read
    // and its handle closed.
    WaitForSingleObject(process, INFINITE);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process, &exitCode);
  CloseHandle(process);
  // The throw comes after CloseHandle, so the handle is released on timeout too.
  if (!ended) throw std::runtime_error(TimeLimitMessage());
  return exitCode;
}

DWORD Run(const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& folder,
          HANDLE output, HANDLE error) {
  return WaitFor(Start(program, arguments, folder, output, error).hProcess);
}

}  // namespace

ProcessOutcome RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          const std::wstring& folder) {
  CaptureFile out(folder + L"\\.child-stdout");
  CaptureFile err(folder + L"\\.child-stderr");
  // Both capture files are created before the child starts and live across Run, so the child
  // writes into them; Read then closes and reads each one.
  const DWORD exitCode = Run(program, arguments, folder, out.Handle(), err.Handle());
  return ProcessOutcome{exitCode, out.Read(), err.Read()};
}

ProcessOutcome RunProgramWithClosedOutput(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                          const std::wstring& folder) {
  ClosedPipe out;
  CaptureFile err(folder + L"\\.child-stderr");
  const DWORD exitCode = Run(program, arguments, folder, out.Handle(), err.Handle());
  // Standard output went to a pipe without a reader, so that field stays empty.
  return ProcessOutcome{exitCode, {}, err.Read()};
}

RunningProgram::RunningProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                               const std::wstring& folder)
    : process_(reinterpret_cast<std::intptr_t>(Start(program, arguments, folder, nullptr, nullptr).hProcess)) {}

RunningProgram::~RunningProgram() { Kill(); }

std::uint32_t RunningProgram::Wait() {
  // Set before waiting because WaitFor closes the handle even when it throws, and Kill must not
  // use the handle afterwards.
  ended_ = true;
  return WaitFor(reinterpret_cast<HANDLE>(process_));
}

void RunningProgram::Kill() {
  if (ended_) return;
  ended_ = true;
  HANDLE process = reinterpret_cast<HANDLE>(process_);
  TerminateProcess(process, 1);
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
}

// Windows reports all 32 bits, so -1 becomes 0xFFFFFFFF.
std::uint32_t ExitStatusOf(std::int32_t code) { return static_cast<std::uint32_t>(code); }

}  // namespace platform::testing
