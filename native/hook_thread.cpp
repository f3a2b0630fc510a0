#include "hook_thread.h"
#include "hook_thread_state.h"

#include <mutex>
#include <utility>
#include <vector>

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

// The state's lock is held.
bool OnHookThread() {
  const DWORD self = GetCurrentThreadId();
  for (const HookThreadState::Thread& thread : HookThread.threads)
    if (thread.id == self) return true;
  return false;
}

bool HasEnded(const HookThreadState::Thread& thread) {
  return WaitForSingleObject(thread.handle.get(), 0) == WAIT_OBJECT_0;
}

// What a stop does before it waits; the threads to wait for, none on a hook
// thread: that one ends only once its callback returns, and another hook
// thread may be waiting for it.
std::vector<HookThreadState::Thread> EndHookLoop() {
  std::lock_guard lock(HookThread.mutex);
  HookThread.run = false;
  if (HookThread.hookThreadId != 0) {
    PostThreadMessageW(HookThread.hookThreadId, WM_NULL, 0, 0);
    HookThread.hookThreadId = 0;
  }
  HookThread.currentInstance = nullptr;
  HookThread.owner = nullptr;
  HookThread.startedThreadId = 0;
  if (OnHookThread()) return {};
  return HookThread.threads;
}

}  // namespace

void StartHookThread(QLMMonitors& owner, HookThreadBody body) {
  StopHookThread();
  std::unique_lock lock(HookThread.mutex);
  // Another start may have come in between. Started from a callback on a
  // hook thread, which ends once the callback returns, the new thread runs
  // beside the ending one, which later stops still wait for.
  while (!HookThread.threads.empty() && !OnHookThread()) {
    lock.unlock();
    StopHookThread();
    lock.lock();
  }
  std::erase_if(HookThread.threads, HasEnded);
  auto* arguments = new StartArguments{body};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, HookThreadRoutine, arguments, 0, &id);
  if (!thread) {  // nothing to report to: the start has no result
    delete arguments;
    return;
  }
  HookThread.run = true;
  HookThread.threads.push_back({std::shared_ptr<void>(thread, CloseHandle), id});
  HookThread.startedThreadId = id;
  HookThread.owner = &owner;
}

void StopHookThread() {
  const std::vector<HookThreadState::Thread> ending = EndHookLoop();
  for (const HookThreadState::Thread& thread : ending) WaitForSingleObject(thread.handle.get(), INFINITE);
  std::lock_guard lock(HookThread.mutex);
  std::erase_if(HookThread.threads, [&](const HookThreadState::Thread& thread) {
    for (const HookThreadState::Thread& ended : ending)
      if (ended.handle == thread.handle) return true;
    return false;
  });
}

void AskHookThreadToStop() { EndHookLoop(); }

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
