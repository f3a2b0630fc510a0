// What the hook thread shares with the callers' threads, one set for the
// library. Defined beside the two global objects and before them, so that it
// outlives their destructors, which stop the thread.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>

class QLMMonitors;

struct HookThreadState {
  std::mutex mutex;
  QLMMonitors* currentInstance = nullptr;
  bool run = false;
  DWORD hookThreadId = 0;  // of the running loop; 0 when none is known
  // What a stop needs beyond that: the thread to wait for, the object it
  // serves, and its id from the start on (before its loop runs). The thread
  // stays here until a stop has seen it end, so that every stop waits for
  // it; each waiting stop holds the handle, which the last one closes.
  std::shared_ptr<void> thread;
  DWORD startedThreadId = 0;
  QLMMonitors* owner = nullptr;
};

extern HookThreadState HookThread;
