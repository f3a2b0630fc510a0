// WaitForSingleObject, events and critical sections.
//
// A wait with a time-out runs on the host's time, since the object is
// signalled by code that runs in host time; when it times out, the simulated
// clock is moved on by the time-out, as if the wait had lasted that long.
#include <condition_variable>
#include <mutex>

#include "handle_table.h"
#include "layer.h"
#include "sim/world.h"

namespace {

using winapi::Fail;

class EventObject : public winapi::Waitable {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  void Set() {
    {
      std::lock_guard lock(mutex_);
      signalled_ = true;
    }
    if (manualReset_) {
      changed_.notify_all();
    } else {
      changed_.notify_one();
    }
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
  }

  bool WaitSignalled(std::optional<std::chrono::milliseconds> timeout) override {
    std::unique_lock lock(mutex_);
    const auto isSet = [this] { return signalled_; };
    if (timeout) {
      if (!changed_.wait_for(lock, *timeout, isSet)) return false;
    } else {
      changed_.wait(lock, isSet);
    }
    if (!manualReset_) signalled_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool signalled_;
};

std::shared_ptr<EventObject> EventOf(HANDLE handle) { return winapi::HandleAs<EventObject>(handle); }

}  // namespace

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  const auto waitable = winapi::HandleAs<winapi::Waitable>(object);
  if (!waitable) return WAIT_FAILED;
  if (milliseconds == INFINITE) {
    waitable->WaitSignalled(std::nullopt);
    return WAIT_OBJECT_0;
  }
  if (waitable->WaitSignalled(std::chrono::milliseconds(milliseconds))) return WAIT_OBJECT_0;
  sim::World::Get().TheClock().Advance(std::chrono::milliseconds(milliseconds));
  return WAIT_TIMEOUT;
}

// Events are unnamed here: nothing in the suite shares one between processes.
extern "C" HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  SetLastError(ERROR_SUCCESS);
  return winapi::AddHandle(std::make_shared<EventObject>(manualReset, initialState));
}

extern "C" HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR) {
  return CreateEventW(attributes, manualReset, initialState, nullptr);
}

extern "C" BOOL WINAPI SetEvent(HANDLE event) {
  const auto object = EventOf(event);
  if (!object) return FALSE;
  object->Set();
  return TRUE;
}

extern "C" BOOL WINAPI ResetEvent(HANDLE event) {
  const auto object = EventOf(event);
  if (!object) return FALSE;
  object->Reset();
  return TRUE;
}

// A critical section is a recursive mutex kept behind DebugInfo; the other
// fields say who holds it and how often, as Windows fills them.
namespace {
std::recursive_mutex& LockOf(LPCRITICAL_SECTION section) {
  return *static_cast<std::recursive_mutex*>(section->DebugInfo);
}

void Entered(LPCRITICAL_SECTION section) {
  section->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
  ++section->RecursionCount;
}
}  // namespace

extern "C" void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  *section = {new std::recursive_mutex, -1, 0, nullptr, nullptr, 0};
}

extern "C" BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  section->SpinCount = spinCount;
  return TRUE;
}

extern "C" void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  LockOf(section).lock();
  Entered(section);
}

extern "C" BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!LockOf(section).try_lock()) return FALSE;
  Entered(section);
  return TRUE;
}

extern "C" void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  LockOf(section).unlock();
}

extern "C" void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete &LockOf(section);
  section->DebugInfo = nullptr;
}
