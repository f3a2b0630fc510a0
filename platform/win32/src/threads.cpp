// CreateThread over host threads. The thread object is signalled when the
// thread's routine returns; its exit code is the routine's result.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "handle_table.h"
#include "layer.h"
#include "message_queues.h"

namespace {

using winapi::Fail;

class ThreadObject : public winapi::Waitable {
 public:
  void Finish(DWORD exitCode) {
    {
      std::lock_guard lock(mutex_);
      exitCode_ = exitCode;
      finished_ = true;
    }
    changed_.notify_all();
  }

  // The thread's id, once the thread has started and said it.
  void Started(DWORD id) {
    {
      std::lock_guard lock(mutex_);
      id_ = id;
    }
    changed_.notify_all();
  }

  DWORD Id() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return id_ != 0; });
    return id_;
  }

  DWORD ExitCode() {
    std::lock_guard lock(mutex_);
    return finished_ ? exitCode_ : STILL_ACTIVE;
  }

  bool WaitSignalled(std::optional<std::chrono::milliseconds> timeout) override {
    std::unique_lock lock(mutex_);
    const auto done = [this] { return finished_; };
    if (!timeout) {
      changed_.wait(lock, done);
      return true;
    }
    return changed_.wait_for(lock, *timeout, done);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  DWORD id_ = 0;
  bool finished_ = false;
  DWORD exitCode_ = STILL_ACTIVE;
};

// How a thread leaves through ExitThread: the host's thread exit unwinds the
// routine's frames, which still belong to a loaded module; the module is
// freed once they are gone.
struct ThreadExit {
  bool exiting = false;
  DWORD code = 0;
  HMODULE module = nullptr;
};
thread_local ThreadExit t_exit;

}  // namespace

extern "C" void WINAPI ExitThread(DWORD code) {
  t_exit = {true, code, nullptr};
  pthread_exit(nullptr);
}

extern "C" void WINAPI FreeLibraryAndExitThread(HMODULE module, DWORD code) {
  t_exit = {true, code, module};
  pthread_exit(nullptr);
}

namespace {

struct ThreadStart {
  std::shared_ptr<ThreadObject> thread;  // kept alive until the routine has finished
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

void* RunThread(void* argument) {
  const std::unique_ptr<ThreadStart> run(static_cast<ThreadStart*>(argument));
  ThreadObject& thread = *run->thread;
  thread.Started(GetCurrentThreadId());
  const auto end = [&thread](DWORD code) {
    winapi::EndThreadQueue();
    thread.Finish(code);
  };
  try {
    end(run->start(run->parameter));
  } catch (...) {  // the host's thread exit (a forced unwind) goes on after
    if (!t_exit.exiting) throw;
    if (t_exit.module) FreeLibrary(t_exit.module);
    end(t_exit.code);
    throw;
  }
  return nullptr;
}

// A reserved size is the thread's whole stack, as on Windows, so that code
// which overflows a small stack there overflows here too. A committed size
// leaves the host's default.
bool SetStackSize(pthread_attr_t& attributes, SIZE_T size, DWORD creationFlags) {
  if (size == 0 || !(creationFlags & STACK_SIZE_PARAM_IS_A_RESERVATION)) return true;
  const auto page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  const SIZE_T rounded = std::max<SIZE_T>((size + page - 1) / page * page, PTHREAD_STACK_MIN);
  return pthread_attr_setstacksize(&attributes, rounded) == 0;
}

}  // namespace

extern "C" HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                      LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  if (!start) return Fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
  if (creationFlags & ~static_cast<DWORD>(STACK_SIZE_PARAM_IS_A_RESERVATION))
    return Fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
  auto thread = std::make_shared<ThreadObject>();
  auto run = std::make_unique<ThreadStart>(ThreadStart{thread, start, parameter});
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HANDLE>(nullptr));
  pthread_t host;
  const bool started = SetStackSize(attributes, stackSize, creationFlags) &&
                       pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                       pthread_create(&host, &attributes, RunThread, run.get()) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) return Fail(ERROR_NOT_ENOUGH_MEMORY, static_cast<HANDLE>(nullptr));
  run.release();  // the thread's own now
  if (threadId) *threadId = thread->Id();
  return winapi::AddHandle(thread);
}

extern "C" BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  const auto object = winapi::HandleAs<ThreadObject>(thread);
  if (!object) return FALSE;
  if (!exitCode) return Fail(ERROR_NOACCESS, FALSE);
  *exitCode = object->ExitCode();
  return TRUE;
}

extern "C" DWORD WINAPI GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
extern "C" DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
