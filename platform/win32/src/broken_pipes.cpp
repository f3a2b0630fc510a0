// A write to a pipe whose reader has gone fails on Windows and the program
// goes on. Here the host would end the process with SIGPIPE instead, so every
// program and module of the suite ignores it (the layer is loaded into each):
// the write then fails with EPIPE, which the calls answer as Windows does.
// A handler the host process installed (a JVM's, say) is left alone.
#include <signal.h>

namespace {

__attribute__((constructor)) void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace
