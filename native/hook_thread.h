// The hook thread: the one thread DisplayKit starts. It reports foreground
// changes and, 500 ms after the last message of a burst, monitor-count and
// monitor-attribute changes, through the callbacks of the object that
// started it.
#pragma once

#include <windows.h>

class QLMMonitors;

// What the thread runs for its side: it installs the side's callbacks and
// runs QLMMonitors::SetWinHook.
using HookThreadBody = void (*)();

// Starts the thread for `owner` and returns at once; a thread that runs
// already is stopped first, so one runs at a time.
void StartHookThread(QLMMonitors& owner, HookThreadBody body);
// Stops the thread, whichever side started it, and waits for it and for
// every thread a start from a callback replaced to end (except on a hook
// thread), so that no callback runs once this returns; messages sent to the
// waiting thread's windows run meanwhile. Called inside a message that
// another thread sent while a callback runs, it first lets the sender go on
// (answering 0), since that callback may be the sender. Without a thread it
// only clears the run flag and the current instance.
void StopHookThread();
// For the process's exit, under the loader lock: only sets a flag (no lock,
// no allocation), after which no event starts and the loop, should its
// thread still run, ends at its next message.
void EndHookEventsForExit();
// For a free of DisplayKit, under the loader lock: forgets every hook thread
// and waits for none. Each thread that runs holds DisplayKit, so at a free
// none is left to run its code.
void ForgetHookThreadsForFree();
// The destructor's part: stops a thread that serves `monitors` and clears
// the current instance.
void ForgetHookThreadOf(QLMMonitors& monitors);

// The object whose thread runs, or null; its callbacks may be called.
QLMMonitors* CurrentHookInstance();
// Held by a hook thread while it calls a callback.
class HookCallbackScope {
 public:
  HookCallbackScope();
  ~HookCallbackScope();
  HookCallbackScope(const HookCallbackScope&) = delete;
  HookCallbackScope& operator=(const HookCallbackScope&) = delete;
};
// The thread's loop goes on while this holds for it.
bool HookThreadShouldRun();
// Called on the thread before it sets its hook: while it is still wanted,
// the event that a stop sets to end its loop, and it is then the current
// instance's thread; else null.
HANDLE EnterHookLoop(QLMMonitors& monitors);

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK ForegroundEventProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId, LONG childId,
                                  DWORD eventThread, DWORD eventTime);
