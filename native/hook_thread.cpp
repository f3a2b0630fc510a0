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

// No thread is wanted, nor any object served. The state's lock is held.
void ClearClaim() {
  HookThread.run = false;
  HookThread.currentInstance = nullptr;
  HookThread.owner = nullptr;
  HookThread.startedThreadId = 0;
}

// A loop that ended by itself (its window closed, a failed wait) leaves the
// thread's claim on the state: it goes before DisplayKit is given back, so
// that no start, stop or free takes the ended thread for a running one.
void ClearOwnClaim() {
  std::lock_guard lock(HookThread.mutex);
  if (HookThread.startedThreadId == GetCurrentThreadId()) ClearClaim();  // else a stop or a start came first
}

DWORD WINAPI HookThreadRoutine(LPVOID parameter) {
  const StartArguments arguments = *static_cast<StartArguments*>(parameter);
  delete static_cast<StartArguments*>(parameter);
  arguments.body();
  ClearOwnClaim();
  if (arguments.module) FreeLibraryAndExitThread(arguments.module, 0);
  return 0;
}

// A reference to DisplayKit, taken on the starting thread: held from
// before the thread exists until its code has run, an unload (a free right
// after the start among them) never waits for the thread, nor pulls its code
// from under it. Linked into a program, the code needs no such hold: null.
// False when the reference cannot be had.
bool HoldDisplayKit(HMODULE& module) {
  module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&HookThreadRoutine),
                          &module))
    return false;
  if (module == GetModuleHandleW(nullptr)) module = nullptr;
  return true;
}

// Waits for a hook thread to end. Its callback may be sending to a window of
// the waiting thread (a label's new text, a message box that the window
// owns), and waits until that thread takes it: what is sent runs meanwhile,
// and no posted message is taken, which the caller's own loop is to get.
void AwaitEnd(HANDLE thread) {
  while (MsgWaitForMultipleObjectsEx(1, &thread, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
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

struct Ending {
  std::vector<HookThreadState::Thread> threads;
  bool inCallback = false;  // one of them calls a callback
};

// What a stop does before it waits; the threads to wait for, none on a hook
// thread: that one ends only once its callback returns, and another hook
// thread may be waiting for it.
Ending EndHookLoop() {
  std::lock_guard lock(HookThread.mutex);
  ClearClaim();
  for (const HookThreadState::Thread& thread : HookThread.threads) SetEvent(thread.wake.get());
  if (OwnHookThread()) return {};
  return {HookThread.threads, HookThread.callbacksRunning > 0};
}

// The start with DisplayKit held for the thread; whether the thread took
// the reference.
bool StartHookThreadHolding(QLMMonitors& owner, HookThreadBody body, HMODULE module) {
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
  const std::shared_ptr<void> wake(CreateEventW(nullptr, TRUE, FALSE, nullptr), CloseHandle);
  if (!wake.get()) return false;
  auto* arguments = new StartArguments{body, module};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, HookThreadRoutine, arguments, 0, &id);
  if (!thread) {
    delete arguments;
    return false;
  }
  HookThread.run = true;
  HookThread.threads.push_back({std::shared_ptr<void>(thread, CloseHandle), id, wake});
  HookThread.startedThreadId = id;
  HookThread.owner = &owner;
  return true;
}

}  // namespace

// Nothing to report to: the start has no result. The reference comes
// before the state's lock, which a free takes under the loader lock that
// the reference takes; a thread that cannot run without it is not started.
void StartHookThread(QLMMonitors& owner, HookThreadBody body) {
  HMODULE module = nullptr;
  if (!HoldDisplayKit(module)) return;
  if (!StartHookThreadHolding(owner, body, module) && module) FreeLibrary(module);
}

void StopHookThread() {
  const Ending ending = EndHookLoop();
  // A window procedure that stops the hook inside a message a callback sent
  // would wait for the callback, which waits for the procedure's answer.
  // Windows does not tell who sent, so whichever thread did is answered now;
  // outside a sent message, or with no callback running, nothing is.
  if (ending.inCallback && InSendMessage()) ReplyMessage(0);
  for (const HookThreadState::Thread& thread : ending.threads) AwaitEnd(thread.handle.get());
  std::lock_guard lock(HookThread.mutex);
  std::erase_if(HookThread.threads, [&](const HookThreadState::Thread& thread) {
    for (const HookThreadState::Thread& ended : ending.threads)
      if (ended.handle == thread.handle) return true;
    return false;
  });
}

void EndHookEventsForExit() { g_processExiting = true; }

void ForgetHookThreadsForFree() {
  std::lock_guard lock(HookThread.mutex);
  ClearClaim();
  HookThread.threads.clear();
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
  if (g_processExiting) return nullptr;
  std::lock_guard lock(HookThread.mutex);
  return HookThread.currentInstance;
}

HookCallbackScope::HookCallbackScope() {
  std::lock_guard lock(HookThread.mutex);
  ++HookThread.callbacksRunning;
}

HookCallbackScope::~HookCallbackScope() {
  std::lock_guard lock(HookThread.mutex);
  --HookThread.callbacksRunning;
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
