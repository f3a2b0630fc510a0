// Threads, waits, events and critical sections.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Shared between the test and the thread: go is the manual-reset event the thread waits on, seenId
// the id the thread reports for itself.
struct Start {
  HANDLE go = nullptr;
  DWORD seenId = 0;
};

// Records its id before it blocks, so once the test sees the thread end, seenId is set; 42 is the
// exit code the test checks.
DWORD WINAPI RunWhenTold(LPVOID parameter) {
  auto* start = static_cast<Start*>(parameter);
  start->seenId = GetCurrentThreadId();
  WaitForSingleObject(start->go, INFINITE);
  return 42;
}

TEST(Threads, RunWaitAndExitCode) {
  Start start;
  start.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, RunWhenTold, &start, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());

  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  // While the thread waits on go, its exit code reads STILL_ACTIVE and a zero-timeout wait on it
  // times out.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // Releases the thread; only after this can it return.
  ASSERT_TRUE(SetEvent(start.go));
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(start.seenId, id);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  // A finished thread stays signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_TRUE(CloseHandle(start.go));
  EXPECT_NE(GetCurrentProcessId(), 0u);
}

// Written by the thread and read by the test; atomic so the read after the wait sees the write.
std::atomic<bool> g_ran{false};

DWORD WINAPI SignalAndReturn(LPVOID event) {
  g_ran = true;
  SetEvent(static_cast<HANDLE>(event));
  return 0;
}

TEST(Threads, ClosingTheHandleLeavesTheThreadRunning) {
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, SignalAndReturn, done, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Only the handle goes; the thread still runs, sets g_ran and signals done.
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(WaitForSingleObject(done, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(g_ran);
  CloseHandle(done);
}

TEST(Events, AutoResetReleasesOneWaitManualResetStaysSet) {
  // Created signalled: the first zero-timeout wait takes the signal and resets the event, so the
  // second times out.
  HANDLE autoReset = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(autoReset, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // A manual-reset event stays signalled across waits until ResetEvent.
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(autoReset);
  CloseHandle(manual);

  // Once closed, the handle value is invalid: the wait returns WAIT_FAILED with
  // ERROR_INVALID_HANDLE and SetEvent fails.
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(manual));
}

// counter is changed only while lock is held.
struct Counted {
  CRITICAL_SECTION lock;
  long counter = 0;
};

DWORD WINAPI CountUnderLock(LPVOID p) {
  auto* shared = static_cast<Counted*>(p);
  for (int i = 0; i < 10000; ++i) {
    EnterCriticalSection(&shared->lock);
    // Read and write are two steps, so without the lock the two threads could lose increments and
    // end below 20000.
    shared->counter = shared->counter + 1;
    LeaveCriticalSection(&shared->lock);
  }
  return 0;
}

TEST(CriticalSections, AreRecursiveAndExclusive) {
  Counted shared;
  InitializeCriticalSection(&shared.lock);
  EnterCriticalSection(&shared.lock);
  // The owner enters again, so two entries need two leaves before other threads may enter.
  EXPECT_TRUE(TryEnterCriticalSection(&shared.lock));  // the owner may enter again
  LeaveCriticalSection(&shared.lock);
  LeaveCriticalSection(&shared.lock);

  HANDLE threads[] = {CreateThread(nullptr, 0, CountUnderLock, &shared, 0, nullptr),
                      CreateThread(nullptr, 0, CountUnderLock, &shared, 0, nullptr)};
  for (HANDLE t : threads) {
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  }
  // Two threads times 10000 increments each.
  EXPECT_EQ(shared.counter, 20000);
  DeleteCriticalSection(&shared.lock);
}

}  // namespace
