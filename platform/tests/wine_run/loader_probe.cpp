// A program for the test of scripts/wine-run (64-bit Wine on Linux): it
// counts its runs in a file, writes the output it is told to, and ends its
// first run as it is told to; a later run ends with 0.
//   loader_probe <count file> passed|failed|cut signal|fault|status139
// "signal" ends the Wine loader that runs it by SIGSEGV, as a fault of the
// loader itself would: Linux system calls, past Wine, reset the signal's
// handler and raise it. "fault" is the program's own access violation, which
// ends it with the exception's code (without starting Wine's debugger, which
// would outlive the test).
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

long long LinuxCall(long long number, long long a = 0, long long b = 0, long long c = 0, long long d = 0) {
  long long result;
  register long long r10 asm("r10") = d;
  asm volatile("syscall" : "=a"(result) : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10) : "rcx", "r11", "memory");
  return result;
}

[[noreturn]] void KillTheLoaderBySegv() {
  constexpr long long kRtSigaction = 13, kGetpid = 39, kGettid = 186, kTgkill = 234, kSigsegv = 11;
  const long long defaultAction[4] = {};  // SIG_DFL, no flags, no restorer, no mask
  LinuxCall(kRtSigaction, kSigsegv, reinterpret_cast<long long>(defaultAction), 0, sizeof(long long));
  LinuxCall(kTgkill, LinuxCall(kGetpid), LinuxCall(kGettid), kSigsegv);
  ExitProcess(1);
}

LONG WINAPI EndWithTheExceptionsCode(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// Appends a line to the count file; whether this is the first run.
bool FirstRun(const char* countFile) {
  std::FILE* file = std::fopen(countFile, "a+");
  if (!file) return false;
  std::fseek(file, 0, SEEK_END);
  const bool first = std::ftell(file) == 0;
  std::fputs("run\n", file);
  std::fclose(file);
  return first;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const bool first = FirstRun(argv[1]);
  const char* output = argv[2];
  if (std::strcmp(output, "passed") == 0) std::puts("[ RUN      ] Probe.Case\n[       OK ] Probe.Case (0 ms)\n[  PASSED  ] 1 test.");
  if (std::strcmp(output, "failed") == 0) std::puts("[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] Probe.Case\n\n 1 FAILED TEST");
  if (std::strcmp(output, "cut") == 0) std::puts("[ RUN      ] Probe.Case");
  std::fflush(stdout);
  if (!first) return 0;
  const char* end = argv[3];
  if (std::strcmp(end, "signal") == 0) KillTheLoaderBySegv();
  if (std::strcmp(end, "fault") == 0) {
    SetUnhandledExceptionFilter(EndWithTheExceptionsCode);
    *static_cast<volatile int*>(nullptr) = 1;
  }
  if (std::strcmp(end, "status139") == 0) return 139;
  return 0;
}
