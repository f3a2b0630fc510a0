// Each thread's message queue. GetMessage first calls what was sent to the
// thread's windows (the desktop's broadcasts, SendMessage from another
// thread) and the WinEvent calls due to its hooks, then hands out posted
// messages, then WM_QUIT, then WM_TIMER of a timer whose time on the
// simulated clock has come. A thread waiting in GetMessage (or
// MsgWaitForMultipleObjectsEx) looks at the clock again every millisecond of
// host time, so a timer fires once the clock (virtual in tests) has moved
// past it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "handle_table.h"
#include "layer.h"
#include "message_queues.h"
#include "sim/desktop.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

using winapi::Fail;
using Clock = sim::Clock::Duration;

struct Timer {
  Clock period;
  Clock due;
};

struct WinEventCall {
  HWINEVENTHOOK hook;
  WINEVENTPROC proc;
  DWORD event;
  HWND window;
};

struct Hook {
  HWINEVENTHOOK handle;
  DWORD threadId;
  DWORD eventMin, eventMax;
  WINEVENTPROC proc;
};

// The answer to a SendMessage from another thread, which waits for it.
struct Reply {
  bool done = false;
  LRESULT result = 0;
};

// To one of the thread's windows: the procedure is called. A broadcast waits
// for no answer.
struct Sent {
  MSG message;
  std::shared_ptr<Reply> reply;
};

struct Queue {
  std::deque<Sent> sent;
  std::deque<WinEventCall> events;
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  bool waiting = false;
  std::map<std::pair<HWND, UINT_PTR>, Timer> timers;
};

struct OwnWindow {
  WNDPROC proc;
  DWORD threadId;
  std::uint64_t classSerial;
};

// Leaked: threads may still use it while the process exits.
struct State {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<DWORD, Queue> queues;
  std::map<HWND, OwnWindow> windows;
  std::vector<Hook> hooks;
  std::uintptr_t nextHook = 0x1000;
};

State& TheState();

Clock Now() { return sim::World::Get().TheClock().Now(); }

void OnDesktopEvent(const sim::DesktopEvent& event) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (event.kind == sim::DesktopEvent::Kind::Foreground) {
    for (const Hook& hook : state.hooks) {
      if (EVENT_SYSTEM_FOREGROUND < hook.eventMin || EVENT_SYSTEM_FOREGROUND > hook.eventMax) continue;
      const auto queue = state.queues.find(hook.threadId);
      if (queue == state.queues.end()) continue;
      queue->second.events.push_back(
          {hook.handle, hook.proc, EVENT_SYSTEM_FOREGROUND, reinterpret_cast<HWND>(event.window)});
    }
  } else {
    const UINT message = event.kind == sim::DesktopEvent::Kind::DisplayChange ? WM_DISPLAYCHANGE : WM_DEVICECHANGE;
    for (const auto& [window, own] : state.windows) {
      const auto queue = state.queues.find(own.threadId);
      if (queue == state.queues.end()) continue;
      queue->second.sent.push_back({MSG{window, message, event.wParam, event.lParam, 0, {0, 0}}, nullptr});
    }
  }
  state.changed.notify_all();
}

State& TheState() {
  static State* const state = [] {
    auto* s = new State();
    sim::Desktop::Get().Listen(OnDesktopEvent);
    return s;
  }();
  return *state;
}

// The thread that has a queue; it ends with the thread (EndThreadQueue), for
// threads that CreateThread did not make at their exit.
thread_local DWORD t_queueThread = 0;
struct QueueEnd {
  ~QueueEnd() { winapi::EndThreadQueue(); }
};
thread_local QueueEnd t_queueEnd;

// The current thread's queue, made on first use; the state's lock is held.
Queue& OwnQueue(State& state) {
  const DWORD id = GetCurrentThreadId();
  t_queueThread = id;
  static_cast<void>(&t_queueEnd);  // registers its destructor on this thread
  return state.queues[id];
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
  if (window && message.hwnd != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return message.message >= filterMin && message.message <= filterMax;
}

std::map<std::pair<HWND, UINT_PTR>, Timer>::iterator DueTimer(Queue& queue, HWND window) {
  const Clock now = Now();
  for (auto it = queue.timers.begin(); it != queue.timers.end(); ++it)
    if (it->second.due <= now && (!window || it->first.first == window)) return it;
  return queue.timers.end();
}

// The kinds of input the queue holds (QS_ bits): WinEvent calls count as
// sent messages, WM_QUIT as a posted one.
DWORD InputKinds(Queue& queue) {
  DWORD kinds = 0;
  if (!queue.sent.empty() || !queue.events.empty()) kinds |= QS_SENDMESSAGE;
  if (!queue.posted.empty() || queue.quit) kinds |= QS_POSTMESSAGE;
  if (DueTimer(queue, nullptr) != queue.timers.end()) kinds |= QS_TIMER;
  return kinds;
}

bool Idle(Queue& queue) { return queue.waiting && InputKinds(queue) == 0; }

// Waits at most a millisecond of host time for the queue to change; the
// thread counts as blocked meanwhile. The state's lock is held.
void AwaitChange(State& state, std::unique_lock<std::mutex>& lock) {
  OwnQueue(state).waiting = true;
  state.changed.wait_for(lock, std::chrono::milliseconds(1));
  OwnQueue(state).waiting = false;
}

// Gives a waiting sender its answer, unless it has one (ReplyMessage). The
// state's lock is held.
void Respond(State& state, const std::shared_ptr<Reply>& reply, LRESULT result) {
  if (!reply || reply->done) return;
  reply->done = true;
  reply->result = result;
  state.changed.notify_all();
}

// The message from another thread whose procedure the thread runs, the
// innermost of those it calls while it waits in one; a broadcast has no
// reply to give.
struct Received {
  std::shared_ptr<Reply> reply;
};
thread_local Received* t_received = nullptr;

// Calls the procedure of the next message sent to the thread's windows;
// false when none is there. A window gone meanwhile answers 0. The state's
// lock is held and released for the call.
bool CallNextSent(State& state, std::unique_lock<std::mutex>& lock) {
  Queue& queue = OwnQueue(state);
  if (queue.sent.empty()) return false;
  const Sent sent = queue.sent.front();
  queue.sent.pop_front();
  const auto own = state.windows.find(sent.message.hwnd);
  LRESULT result = 0;
  if (own != state.windows.end()) {
    const WNDPROC proc = own->second.proc;
    lock.unlock();
    Received received{sent.reply};
    Received* const outer = std::exchange(t_received, &received);
    result = proc(sent.message.hwnd, sent.message.message, sent.message.wParam, sent.message.lParam);
    t_received = outer;
    lock.lock();
  }
  Respond(state, sent.reply, result);
  return true;
}

// What a message to a window of no thread here answers: `answer` for one of
// another program, whose messages are not simulated, a failure for none.
// The state's lock is given up first (the desktop has its own).
template <typename Result>
Result ToForeignWindow(HWND window, std::unique_lock<std::mutex>& lock, Result answer) {
  lock.unlock();
  return IsWindow(window) ? answer : Fail(ERROR_INVALID_WINDOW_HANDLE, Result{});
}

enum class Take { Message, Quit, Nothing };

// One step of GetMessage and PeekMessage: calls what is to be called, then
// takes the next message of the kinds asked for (QS_ bits; what was sent is
// always called). The state's lock is held and released for calls.
Take Step(State& state, std::unique_lock<std::mutex>& lock, MSG* out, HWND window, UINT filterMin, UINT filterMax,
          bool remove, DWORD kinds = QS_ALLINPUT) {
  for (;;) {
    if (CallNextSent(state, lock)) continue;
    Queue& queue = OwnQueue(state);
    if (!queue.events.empty()) {
      const WinEventCall call = queue.events.front();
      queue.events.pop_front();
      lock.unlock();
      call.proc(call.hook, call.event, call.window, OBJID_WINDOW, CHILDID_SELF, 0,
                static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count()));
      lock.lock();
      continue;
    }
    for (auto it = queue.posted.begin(); (kinds & QS_POSTMESSAGE) && it != queue.posted.end(); ++it) {
      if (!Matches(*it, window, filterMin, filterMax)) continue;
      *out = *it;
      if (remove) queue.posted.erase(it);
      return Take::Message;
    }
    if ((kinds & QS_POSTMESSAGE) && queue.quit) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, 0, {0, 0}};
      if (remove) queue.quit = false;
      return Take::Quit;
    }
    if (const auto timer = DueTimer(queue, window); (kinds & QS_TIMER) && timer != queue.timers.end()) {
      if (Matches(MSG{timer->first.first, WM_TIMER, 0, 0, 0, {0, 0}}, window, filterMin, filterMax)) {
        *out = MSG{timer->first.first, WM_TIMER, timer->first.second, 0, 0, {0, 0}};
        if (remove) timer->second.due = Now() + timer->second.period;
        return Take::Message;
      }
    }
    return Take::Nothing;
  }
}

}  // namespace

namespace winapi {

void EndThreadQueue() {
  const DWORD threadId = std::exchange(t_queueThread, 0);
  if (!threadId) return;
  std::vector<HWND> windows;
  {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // A sender still waiting for one of its windows gets 0, as from a
    // window that is gone.
    for (const Sent& sent : state.queues[threadId].sent) Respond(state, sent.reply, 0);
    state.queues.erase(threadId);
    std::erase_if(state.hooks, [&](const Hook& h) { return h.threadId == threadId; });
    for (auto it = state.windows.begin(); it != state.windows.end();) {
      if (it->second.threadId == threadId) {
        windows.push_back(it->first);
        it = state.windows.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HWND window : windows) sim::Desktop::Get().Close(reinterpret_cast<std::uintptr_t>(window));
}

HWND OpenOwnWindow(const sim::Window& window, WNDPROC proc, std::uint64_t classSerial) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);  // a broadcast takes it to find the windows
  OwnQueue(state);
  const HWND handle = reinterpret_cast<HWND>(sim::Desktop::Get().Open(window));
  state.windows[handle] = {proc, GetCurrentThreadId(), classSerial};
  return handle;
}

bool HasOwnWindowOfClass(std::uint64_t classSerial) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return std::any_of(state.windows.begin(), state.windows.end(),
                     [&](const auto& entry) { return entry.second.classSerial == classSerial; });
}

WNDPROC OwnWindowProc(HWND window) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const auto it = state.windows.find(window);
  return it == state.windows.end() ? nullptr : it->second.proc;
}

void RemoveOwnWindow(HWND window) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const auto it = state.windows.find(window);
  if (it == state.windows.end()) return;
  const auto queue = state.queues.find(it->second.threadId);
  if (queue != state.queues.end())
    std::erase_if(queue->second.timers, [&](const auto& timer) { return timer.first.first == window; });
  state.windows.erase(it);
}

bool WaitUntilMessageLoopsIdle(std::chrono::milliseconds bound) {
  State& state = TheState();
  const auto end = std::chrono::steady_clock::now() + bound;
  const DWORD self = GetCurrentThreadId();  // not in a loop while it asks
  for (;;) {
    {
      std::lock_guard lock(state.mutex);
      bool idle = true;
      for (auto& [id, queue] : state.queues) idle = idle && (id == self || Idle(queue));
      if (idle) return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace winapi

extern "C" BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
  if (!message) return Fail(ERROR_NOACCESS, -1);
  State& state = TheState();
  std::unique_lock lock(state.mutex);
  for (;;) {
    switch (Step(state, lock, message, window, filterMin, filterMax, true)) {
      case Take::Message:
        return TRUE;
      case Take::Quit:
        return FALSE;
      case Take::Nothing:
        break;
    }
    AwaitChange(state, lock);
  }
}

// Any of the objects, or input of the kinds asked for already in the queue
// (MWMO_INPUTAVAILABLE, the one form here: without it Windows waits for
// input newer than the thread's last look at its queue). The objects are
// looked at first, in order, as Windows answers the lowest index.
extern "C" DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                                    DWORD wakeMask, DWORD flags) {
  if (flags != MWMO_INPUTAVAILABLE || count > MAXIMUM_WAIT_OBJECTS || (count && !handles))
    return Fail(ERROR_INVALID_PARAMETER, WAIT_FAILED);
  std::vector<std::shared_ptr<winapi::Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    objects.push_back(winapi::HandleAs<winapi::Waitable>(handles[i]));
    if (!objects.back()) return WAIT_FAILED;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  State& state = TheState();
  std::unique_lock lock(state.mutex);
  for (;;) {
    lock.unlock();
    for (DWORD i = 0; i < count; ++i)
      if (objects[i]->WaitSignalled(std::chrono::milliseconds(0))) return WAIT_OBJECT_0 + i;
    lock.lock();
    if (InputKinds(OwnQueue(state)) & wakeMask) return WAIT_OBJECT_0 + count;
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= end) {
      lock.unlock();
      sim::World::Get().TheClock().Advance(std::chrono::milliseconds(milliseconds));
      return WAIT_TIMEOUT;
    }
    AwaitChange(state, lock);
  }
}

extern "C" BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
  if (!message) return Fail(ERROR_NOACCESS, FALSE);
  State& state = TheState();
  std::unique_lock lock(state.mutex);
  const DWORD kinds = removeMessage >> 16;  // PM_QS_ flags; none is every kind
  return Step(state, lock, message, window, filterMin, filterMax, removeMessage & PM_REMOVE,
              kinds ? kinds : QS_ALLINPUT) != Take::Nothing;
}

// No keyboard input is simulated: nothing to translate.
extern "C" BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

extern "C" LRESULT WINAPI DispatchMessageW(const MSG* message) {
  if (!message || !message->hwnd) return 0;
  const WNDPROC proc = winapi::OwnWindowProc(message->hwnd);
  if (!proc) return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  return proc(message->hwnd, message->message, message->wParam, message->lParam);
}

// To a window of another thread the call waits until that thread takes its
// messages (GetMessage, PeekMessage, a wait for sent input that then peeks),
// calling meanwhile what is sent to the caller's own windows; a wait for an
// object alone takes none.
extern "C" LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& state = TheState();
  std::unique_lock lock(state.mutex);
  const auto own = state.windows.find(window);
  if (own == state.windows.end()) return ToForeignWindow<LRESULT>(window, lock, 0);
  if (own->second.threadId == GetCurrentThreadId()) {
    const WNDPROC proc = own->second.proc;
    lock.unlock();
    return proc(window, message, wParam, lParam);
  }
  const auto reply = std::make_shared<Reply>();
  state.queues[own->second.threadId].sent.push_back({MSG{window, message, wParam, lParam, 0, {0, 0}}, reply});
  state.changed.notify_all();
  while (!reply->done)
    if (!CallNextSent(state, lock)) state.changed.wait_for(lock, std::chrono::milliseconds(1));
  return reply->result;
}

// Whether the thread runs the procedure of a message that another thread
// sent and that waits for the answer, as Wine answers: no longer once it was
// replied to.
extern "C" BOOL WINAPI InSendMessage() {
  if (!t_received || !t_received->reply) return FALSE;
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return !t_received->reply->done;
}

// Inside a message from another thread the sender goes on with `result`;
// the procedure's own answer is then dropped.
extern "C" BOOL WINAPI ReplyMessage(LRESULT result) {
  if (!t_received) return FALSE;
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  Respond(state, t_received->reply, result);
  return TRUE;
}

extern "C" BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& state = TheState();
  std::unique_lock lock(state.mutex);
  const auto own = state.windows.find(window);
  if (own == state.windows.end()) return ToForeignWindow<BOOL>(window, lock, TRUE);
  state.queues[own->second.threadId].posted.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
  state.changed.notify_all();
  return TRUE;
}

extern "C" BOOL WINAPI PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const auto queue = state.queues.find(threadId);
  if (queue == state.queues.end()) return Fail(ERROR_INVALID_THREAD_ID, FALSE);
  queue->second.posted.push_back(MSG{nullptr, message, wParam, lParam, 0, {0, 0}});
  state.changed.notify_all();
  return TRUE;
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  Queue& queue = OwnQueue(state);
  queue.quit = true;
  queue.quitCode = exitCode;
  state.changed.notify_all();
}

// Only timers of a window of the calling thread, without a timer procedure.
extern "C" UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
  if (!window || timerProc) return Fail(ERROR_INVALID_PARAMETER, 0);
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const auto own = state.windows.find(window);
  if (own == state.windows.end() || own->second.threadId != GetCurrentThreadId())
    return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
  const Clock period = std::chrono::milliseconds(std::max<UINT>(elapse, 10));  // USER_TIMER_MINIMUM
  OwnQueue(state).timers[{window, id}] = Timer{period, Now() + period};
  state.changed.notify_all();
  return id;
}

extern "C" BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (OwnQueue(state).timers.erase({window, id}) == 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);  // ERROR_INVALID_TIMER_ID
  return TRUE;
}

// Out of context only: the procedure is called on the hooking thread from
// its message loop. Events of every process and thread are reported.
extern "C" HWINEVENTHOOK WINAPI SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC proc,
                                                DWORD processId, DWORD threadId, DWORD flags) {
  if (!proc || eventMin > eventMax || (flags & WINEVENT_INCONTEXT) || processId || threadId)
    return Fail(ERROR_INVALID_PARAMETER, static_cast<HWINEVENTHOOK>(nullptr));
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  OwnQueue(state);
  const auto handle = reinterpret_cast<HWINEVENTHOOK>(state.nextHook += 4);
  state.hooks.push_back({handle, GetCurrentThreadId(), eventMin, eventMax, proc});
  return handle;
}

extern "C" BOOL WINAPI UnhookWinEvent(HWINEVENTHOOK hook) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (std::erase_if(state.hooks, [&](const Hook& h) { return h.handle == hook; }) == 0)
    return Fail(ERROR_INVALID_HOOK_HANDLE, FALSE);
  for (auto& [id, queue] : state.queues)
    std::erase_if(queue.events, [&](const WinEventCall& call) { return call.hook == hook; });
  return TRUE;
}
