#include "hook_thread.h"
#include "hook_thread_state.h"

#include <mutex>
#include <utility>

#include "monitors.h"

namespace {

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
  std::unique_lock lock(HookThread.mutex);
  // Another start may have come in between. Started from a callback on the
  // running thread, which ends once the callback returns, the new thread
  // takes that one's place.
  while (HookThread.thread && HookThread.startedThreadId != GetCurrentThreadId()) {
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
  HookThread.run = true;
  HookThread.thread = std::shared_ptr<void>(thread, CloseHandle);
  HookThread.startedThreadId = id;
  HookThread.owner = &owner;
}

void StopHookThread() {
  std::shared_ptr<void> thread;
  DWORD startedId = 0;
  {
    std::lock_guard lock(HookThread.mutex);
    HookThread.run = false;
    if (HookThread.hookThreadId != 0) {
      PostThreadMessageW(HookThread.hookThreadId, WM_NULL, 0, 0);
      HookThread.hookThreadId = 0;
    }
    HookThread.currentInstance = nullptr;
    HookThread.owner = nullptr;
    thread = HookThread.thread;
    startedId = HookThread.startedThreadId;
  }
  // A callback on the thread itself cannot wait for it: the thread ends
  // once the callback returns.
  if (!thread || startedId == GetCurrentThreadId()) return;
  WaitForSingleObject(thread.get(), INFINITE);
  std::lock_guard lock(HookThread.mutex);
  if (HookThread.thread == thread) {
    HookThread.thread.reset();
    HookThread.startedThreadId = 0;
  }
}

void ForgetHookThreadOf(QLMMonitors& monitors) {
  bool serves = false;
  {
    std::lock_guard lock(HookThread.mutex);
    serves = HookThread.owner == &monitors;
    HookThread.currentInstance = nullptr;
  }
  if (serves) StopHookThread();
}

QLMMonitors* CurrentHookInstance() {
  std::lock_guard lock(HookThread.mutex);
  return HookThread.currentInstance;
}

bool HookThreadShouldRun() {
  std::lock_guard lock(HookThread.mutex);
  return HookThread.run && HookThread.startedThreadId == GetCurrentThreadId();
}

bool EnterHookLoop(QLMMonitors& monitors) {
  std::lock_guard lock(HookThread.mutex);
  // Stopped (or replaced) before the loop ran: the start is undone.
  if (!HookThread.run || HookThread.startedThreadId != GetCurrentThreadId()) return false;
  HookThread.currentInstance = &monitors;
  HookThread.hookThreadId = GetCurrentThreadId();
  return true;
}
