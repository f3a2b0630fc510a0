// What the hook thread shares with the callers' threads, one set for the
// library. Made beside the two global objects and before them, so that it
// outlives their destructors, which stop the thread.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

class QLMMonitors;

struct HookThreadState {
  std::mutex mutex;
  QLMMonitors* currentInstance = nullptr;
  bool run = false;
  // The thread the last start made, from the start on (before its loop
  // runs), while it is wanted and until its loop ends; and the object it
  // serves.
  DWORD startedThreadId = 0;
  QLMMonitors* owner = nullptr;
  // Every thread started that no stop has yet seen end, also one that a
  // start from a callback replaced and that still runs that callback: every
  // stop waits for all of them. `wake` is the thread's own event, which a
  // stop sets to end its loop: a modal loop in a callback (a dialog, a
  // message box) would drop a message posted to the thread, and a set event
  // stays set. Each waiting stop holds the handles, which the last one
  // closes. The list may hold ended threads, whose ids the system gives to
  // new threads.
  struct Thread {
    std::shared_ptr<void> handle;
    DWORD id = 0;
    std::shared_ptr<void> wake;
  };
  std::vector<Thread> threads;
  // How many hook threads are inside a callback.
  int callbacksRunning = 0;
};

extern HookThreadState& HookThread;
