// The one handle table of the layer. Every object a HANDLE names (files,
// find searches, threads, events, the standard handles) is a KernelObject;
// the table holds one reference, and a call working on an object holds
// another, so CloseHandle in one thread never pulls an object from under a
// call in another.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace winapi {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// An object WaitForSingleObject can wait on.
class Waitable : public KernelObject {
 public:
  // Waits up to `timeout` of host time (for ever when none); true when the
  // object was signalled, which consumes the signal of an auto-reset event.
  virtual bool WaitSignalled(std::optional<std::chrono::milliseconds> timeout) = 0;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind `handle`, if it is one of type T; else null with
// ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> ObjectOf(HANDLE handle);
template <typename T>
std::shared_ptr<T> HandleAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(ObjectOf(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
// Calls `visit` for every object in the table, outside the table's lock.
void ForEachObject(const std::function<void(KernelObject&)>& visit);

}  // namespace winapi
