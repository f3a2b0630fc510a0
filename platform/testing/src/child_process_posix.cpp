/*
 * Runs suite programs as child processes on Linux. Start forks and execs the program in the given
 * folder, with arguments in the ANSI code page and LD_LIBRARY_PATH set to the test program's own
 * folder. WaitFor watches the child through a pidfd within the time limit, then reaps it, killing
 * it on timeout. Run sends the child's output and error to files in that folder, or its output to
 * a pipe without a reader, and reads the files back once the child ends. RunningProgram keeps the
 * pid and kills and reaps it unless Wait already ran.
 */
#include "platform/testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/code_page_text.h"
#include "platform/host_path.h"

namespace platform::testing {

namespace {

// Arguments reach a Linux program in the ANSI code page (UTF-8 for valid
// text, any bytes otherwise), which our wmain widens again.
std::string Ansi(const std::wstring& text) { return platform::ToNarrow(text, CP_ACP); }

// The capture file is removed after reading, so none is left in the test's folder.
std::string ReadAndRemove(const std::filesystem::path& path) {
  std::stringstream bytes;
  bytes << std::ifstream(path, std::ios::binary).rdbuf();
  std::filesystem::remove(path);
  return bytes.str();
}

// Waits for the child to end, within the time limit.
bool EndsInTime(pid_t child) {
  // A pidfd becomes readable when the process ends, which lets poll wait with a timeout that
  // waitpid lacks. Failing to open one throws.
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (handle < 0) throw std::runtime_error("cannot watch the program");
  pollfd watch{handle, POLLIN, 0};
  int ready = 0;
  // poll is restarted when a signal interrupts it, and each restart waits the full limit again; a
  // result above 0 means the child ended, 0 means the time ran out.
  while ((ready = poll(&watch, 1, kChildTimeLimitMs)) < 0 && errno == EINTR) {
  }
  close(handle);
  return ready > 0;
}

// Starts `program` in `folder`; `redirect` runs in the child first and
// answers whether it could set up its output.
template <typename Redirect>
pid_t Start(const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& folder,
            Redirect redirect) {
  const std::filesystem::path hostFolder = HostPath(std::wstring_view(folder));
  // argv[0] is the program's host path, which execv also takes as the file to run.
  std::vector<std::string> argv{HostPath(std::wstring_view(program)).string()};
  for (const auto& argument : arguments) argv.push_back(Ansi(argument));
  std::vector<char*> argvPointers;
  for (auto& argument : argv) argvPointers.push_back(argument.data());
  argvPointers.push_back(nullptr);
  // Read before fork from the link to the running executable, so the child looks for shared
  // libraries beside the test program.
  const std::string libraries = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start the program");
  if (child == 0) {
    // Only _exit is used in the child, so a failed setup does not run the parent's exit handlers
    // or flush its copied stdio buffers. The parent sees status 127 for a failed setup as well as
    // for a failed execv.
    if (!redirect() || chdir(hostFolder.c_str()) != 0) _exit(127);
    setenv("LD_LIBRARY_PATH", libraries.c_str(), 1);
    execv(argv[0].c_str(), argvPointers.data());
    _exit(127);
  }
  return child;
}

// Waits for the child's end, within the time limit (else kills it and throws).
std::uint32_t WaitFor(pid_t child) {
  // waitpid after the kill reaps the child before the throw, so no zombie remains.
  if (!EndsInTime(child)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    throw std::runtime_error(TimeLimitMessage());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal reports 128 plus the signal number, for example 137 for SIGKILL (9).
  return WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status))
                           : 128u + static_cast<std::uint32_t>(WTERMSIG(status));
}

ProcessOutcome Run(const std::wstring& program, const std::vector<std::wstring>& arguments, const std::wstring& folder,
                   bool closedOutput) {
  const std::filesystem::path hostFolder = HostPath(std::wstring_view(folder));
  const std::filesystem::path outPath = hostFolder / ".child-stdout";
  const std::filesystem::path errPath = hostFolder / ".child-stderr";
  // A pipe's write end alone: its reader is closed before the child starts.
  int pipeEnds[2] = {-1, -1};
  // O_CLOEXEC keeps the write end from reaching the program under its own number; dup2 onto
  // STDOUT_FILENO makes a copy without that flag. The read end is closed at once, so the child's
  // writes find no reader.
  if (closedOutput && (pipe2(pipeEnds, O_CLOEXEC) != 0 || close(pipeEnds[0]) != 0))
    throw std::runtime_error("cannot make a pipe");
  const pid_t child = Start(program, arguments, folder, [&] {
    // Runs in the child after fork, so the capture files are opened there and the parent holds no
    // descriptor to them.
    const int out = closedOutput ? pipeEnds[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return out >= 0 && err >= 0 && dup2(out, STDOUT_FILENO) >= 0 && dup2(err, STDERR_FILENO) >= 0;
  });
  // The parent's copy of the write end is closed because only the child uses it.
  if (closedOutput) close(pipeEnds[1]);
  const std::uint32_t exitStatus = WaitFor(child);
  // With closed output there is no capture file for standard output, so that field stays empty.
  return ProcessOutcome{exitStatus, closedOutput ? std::string() : ReadAndRemove(outPath), ReadAndRemove(errPath)};
}

}  // namespace

ProcessOutcome RunProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                          const std::wstring& folder) {
  return Run(program, arguments, folder, false);
}

ProcessOutcome RunProgramWithClosedOutput(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                          const std::wstring& folder) {
  return Run(program, arguments, folder, true);
}

RunningProgram::RunningProgram(const std::wstring& program, const std::vector<std::wstring>& arguments,
                               const std::wstring& folder)
    : process_(Start(program, arguments, folder, [] { return true; })) {}

RunningProgram::~RunningProgram() { Kill(); }

std::uint32_t RunningProgram::Wait() {
  // ended_ is set before waiting, so the destructor does not kill or reap the pid again, even when
  // WaitFor throws after its own kill.
  ended_ = true;
  return WaitFor(static_cast<pid_t>(process_));
}

void RunningProgram::Kill() {
  if (ended_) return;
  ended_ = true;
  kill(static_cast<pid_t>(process_), SIGKILL);
  waitpid(static_cast<pid_t>(process_), nullptr, 0);
}

// Keeps the low 8 bits Linux reports: -1 becomes 255, and 256 becomes 0.
std::uint32_t ExitStatusOf(std::int32_t code) { return static_cast<std::uint32_t>(code) & 0xFFu; }

}  // namespace platform::testing
