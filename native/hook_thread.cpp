#include "hook_thread.h"

#include <mutex>
#include <utility>

#include "monitors.h"

namespace {

// Shared by both sides and by the destructors of the global objects, so it
// is constant-initialised and never destroyed.
struct HookThreadState {
  std::mutex mutex;
  QLMMonitors* currentInstance = nullptr;
  bool run = false;
  DWORD hookThreadId = 0;  // of the running loop; 0 when none is known
  // What a stop needs beyond that: the thread to wait for, the object it
  // serves, and its id from the start on (before its loop runs).
  HANDLE thread = nullptr;
  DWORD startedThreadId = 0;
  QLMMonitors* owner = nullptr;
};
constinit HookThreadState g_hook;

struct StartArguments {
  HookThreadBody body;
};

DWORD WINAPI HookThreadRoutine(LPVOID parameter) {
  const HookThreadBody body = static_cast<StartArguments*>(parameter)->body;
  delete static_cast<StartArguments*>(parameter);
  // The thread holds DisplayKit loaded while it runs its code, so that an
  // unload never waits for it (or pulls the code from under it). Linked into
  // a program, the code needs no such hold.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HookThreadRoutine),
                          &module) ||
      module == GetModuleHandleW(nullptr))
    module = nullptr;
  body();
  if (module) FreeLibraryAndExitThread(module, 0);
  return 0;
}

}  // namespace

void StartHookThread(QLMMonitors& owner, HookThreadBody body) {
  StopHookThread();
  std::unique_lock lock(g_hook.mutex);
  while (g_hook.thread) {  // another start came in between
    lock.unlock();
    StopHookThread();
    lock.lock();
  }
  auto* arguments = new StartArguments{body};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, HookThreadRoutine, arguments, 0, &id);
  if (!thread) {  // nothing to report to: the start has no result
    delete arguments;
    return;
  }
  g_hook.run = true;
  g_hook.thread = thread;
  g_hook.startedThreadId = id;
  g_hook.owner = &owner;
}

void StopHookThread() {
  HANDLE thread = nullptr;
  DWORD startedId = 0;
  {
    std::lock_guard lock(g_hook.mutex);
    g_hook.run = false;
    if (g_hook.hookThreadId != 0) {
      PostThreadMessageW(g_hook.hookThreadId, WM_NULL, 0, 0);
      g_hook.hookThreadId = 0;
    }
    g_hook.currentInstance = nullptr;
    thread = std::exchange(g_hook.thread, nullptr);
    startedId = std::exchange(g_hook.startedThreadId, 0);
    g_hook.owner = nullptr;
  }
  if (!thread) return;
  if (startedId != GetCurrentThreadId()) WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
}

void ForgetHookThreadOf(QLMMonitors& monitors) {
  bool serves = false;
  {
    std::lock_guard lock(g_hook.mutex);
    serves = g_hook.owner == &monitors;
    g_hook.currentInstance = nullptr;
  }
  if (serves) StopHookThread();
}

QLMMonitors* CurrentHookInstance() {
  std::lock_guard lock(g_hook.mutex);
  return g_hook.currentInstance;
}

bool HookThreadShouldRun() {
  std::lock_guard lock(g_hook.mutex);
  return g_hook.run && g_hook.startedThreadId == GetCurrentThreadId();
}

bool EnterHookLoop(QLMMonitors& monitors) {
  std::lock_guard lock(g_hook.mutex);
  // Stopped (or replaced) before the loop ran: the start is undone.
  if (!g_hook.run || g_hook.startedThreadId != GetCurrentThreadId()) return false;
  g_hook.currentInstance = &monitors;
  g_hook.hookThreadId = GetCurrentThreadId();
  return true;
}
