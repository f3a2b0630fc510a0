#include "hook_thread.h"
#include "hook_thread_state.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "monitors.h"

namespace {

// Set once the process exits: a plain flag, since the exit takes no lock
// (on Windows another thread may have held one as it was ended). Never
// destroyed, so a thread still at work on Linux reads it.
constinit std::atomic<bool> g_processExiting{false};

struct StartArguments {
  HookThreadBody body;
  HMODULE module;  // the starter's reference, which the thread gives back as it ends
};

DWORD WINAPI HookThreadRoutine(LPVOID parameter) {
  const StartArguments arguments = *static_cast<StartArguments*>(parameter);
  delete static_cast<StartArguments*>(parameter);
  arguments.body();
  if (arguments.module) FreeLibraryAndExitThread(arguments.module, 0);
  return 0;
}

// A reference to DisplayKit, taken on the starting thread: held from
// before the thread exists until its code has run, an unload (a free right
// after the start among them) never waits for the thread, nor pulls its code
// from under it. Linked into a program, the code needs no such hold: null.
HMODULE HoldDisplayKit() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HookThreadRoutine),
                          &module))
    return nullptr;
  return module == GetModuleHandleW(nullptr) ? nullptr : module;
}

bool HasEnded(const HookThreadState::Thread& thread) {
  return WaitForSingleObject(thread.handle.get(), 0) == WAIT_OBJECT_0;
}

// The calling thread's entry, or null on any other thread. The state's lock
// is held. Ended threads go first: the system may have given an ended
// thread's id to the caller.
const HookThreadState::Thread* OwnHookThread() {
  std::erase_if(HookThread.threads, HasEnded);
  const DWORD self = GetCurrentThreadId();
  for (const HookThreadState::Thread& thread : HookThread.threads)
    if (thread.id == self) return &thread;
  return nullptr;
}

// What a stop does before it waits; the threads to wait for, none on a hook
// thread: that one ends only once its callback returns, and another hook
// thread may be waiting for it.
std::vector<HookThreadState::Thread> EndHookLoop() {
  std::lock_guard lock(HookThread.mutex);
  HookThread.run = false;
  for (const HookThreadState::Thread& thread : HookThread.threads) SetEvent(thread.wake.get());
  HookThread.currentInstance = nullptr;
  HookThread.owner = nullptr;
  HookThread.startedThreadId = 0;
  if (OwnHookThread()) return {};
  return HookThread.threads;
}

}  // namespace

void StartHookThread(QLMMonitors& owner, HookThreadBody body) {
  StopHookThread();
  std::unique_lock lock(HookThread.mutex);
  // Another start may have come in between. Started from a callback on a
  // hook thread, which ends once the callback returns, the new thread runs
  // beside the ending one, which later stops still wait for.
  while (!OwnHookThread() && !HookThread.threads.empty()) {
    lock.unlock();
    StopHookThread();
    lock.lock();
  }
  // Nothing to report to: the start has no result.
  const std::shared_ptr<void> wake(CreateEventW(nullptr, TRUE, FALSE, nullptr), CloseHandle);
  if (!wake.get()) return;
  auto* arguments = new StartArguments{body, HoldDisplayKit()};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, HookThreadRoutine, arguments, 0, &id);
  if (!thread) {
    if (arguments->module) FreeLibrary(arguments->module);
    delete arguments;
    return;
  }
  HookThread.run = true;
  HookThread.threads.push_back({std::shared_ptr<void>(thread, CloseHandle), id, wake});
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

void EndHookEventsForExit() { g_processExiting = true; }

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
  if (g_processExiting) return nullptr;
  std::lock_guard lock(HookThread.mutex);
  return HookThread.currentInstance;
}

bool HookThreadShouldRun() {
  if (g_processExiting) return false;
  std::lock_guard lock(HookThread.mutex);
  return HookThread.run && HookThread.startedThreadId == GetCurrentThreadId();
}

HANDLE EnterHookLoop(QLMMonitors& monitors) {
  std::lock_guard lock(HookThread.mutex);
  // Stopped (or replaced) before the loop ran: the start is undone.
  if (g_processExiting || !HookThread.run || HookThread.startedThreadId != GetCurrentThreadId()) return nullptr;
  HookThread.currentInstance = &monitors;
  // Its entry, and with it the event, stays while it runs.
  const HookThreadState::Thread* own = OwnHookThread();
  return own ? own->wake.get() : nullptr;
}
