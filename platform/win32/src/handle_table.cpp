#include "handle_table.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace winapi {

namespace {

// Values are never reused, so a handle used after CloseHandle fails instead
// of reaching another object. Multiples of four, as Windows hands them out.
struct Table {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t next = 0x1000;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every static that holds a handle
  return *table;
}

// GetCurrentProcess() and GetCurrentThread(): closing them does nothing.
bool IsPseudoHandle(HANDLE handle) {
  return handle == reinterpret_cast<HANDLE>(-1) || handle == reinterpret_cast<HANDLE>(-2);
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  auto& table = TheTable();
  std::lock_guard lock(table.mutex);
  const std::uintptr_t value = table.next;
  table.next += 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ObjectOf(HANDLE handle) {
  auto& table = TheTable();
  std::lock_guard lock(table.mutex);
  const auto found = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return found == table.objects.end() ? nullptr : found->second;
}

void ForEachObject(const std::function<void(KernelObject&)>& visit) {
  std::vector<std::shared_ptr<KernelObject>> snapshot;
  {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    snapshot.reserve(table.objects.size());
    for (const auto& [value, object] : table.objects) snapshot.push_back(object);
  }
  for (const auto& object : snapshot) visit(*object);
}

}  // namespace winapi

extern "C" BOOL WINAPI CloseHandle(HANDLE handle) {
  if (winapi::IsPseudoHandle(handle)) return TRUE;
  std::shared_ptr<winapi::KernelObject> closing;  // released after the lock
  auto& table = winapi::TheTable();
  std::lock_guard lock(table.mutex);
  const auto found = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (found == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  closing = std::move(found->second);
  table.objects.erase(found);
  return TRUE;
}
