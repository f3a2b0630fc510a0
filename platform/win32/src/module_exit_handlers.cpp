// A module's exit handlers (its globals' destructors, its atexit functions),
// kept by the layer for each load of the module, as Windows' C runtime keeps
// a list of its own in each DLL, so that the layer knows who runs them: the
// module's own finalisation, as something unloads it, or else the exit. The
// exit's entry for a module marks the exit begun, whoever the host is (a
// program of ours, a C host returning from main or calling exit, a JVM in
// System.exit), before any of the module's code runs; a FreeLibrary on
// another thread then unmaps nothing under the exit, as on Windows, whose
// exit ends the other threads before any module detaches.
#include <cxxabi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "module_glue.h"
#include "module_registry.h"

namespace {

struct Handler {
  void (*function)(void*);
  void* argument;
};

// One load of a module: its handlers, kept here rather than in the C
// runtime's list, and run by whoever takes them first, the module's
// finalisation or the exit. The runtime's list holds one entry per load, the
// layer's, so no other thread ever walks that list while the exit runs it
// (a walk that runs a handler lets go of the runtime's lock, and the exit
// frees the list's blocks it has passed).
struct ModuleHandlers {
  std::mutex mutex;
  std::vector<Handler> handlers;
  std::atomic<bool> taken{false};
};

// A leaf lock: taken while the dynamic loader's lock may be held (a module's
// constructors registering), never around a load or a free.
std::mutex g_modulesMutex;
// Never destroyed: a module loaded by a thread still at work during the exit
// registers here.
auto& g_modules = *new std::unordered_map<HMODULE, std::shared_ptr<ModuleHandlers>>;

// Newest first, also those registered while they run.
void RunAll(ModuleHandlers& module) {
  if (module.taken.exchange(true)) return;
  for (;;) {
    Handler handler{};
    {
      std::lock_guard lock(module.mutex);
      if (module.handlers.empty()) return;
      handler = module.handlers.back();
      module.handlers.pop_back();
    }
    handler.function(handler.argument);
  }
}

// The exit's entry for one load. The mark waits for a free under way; a
// module that free unloaded has run its handlers, and nothing is left.
void RunAtExit(void* data) {
  const std::unique_ptr<std::shared_ptr<ModuleHandlers>> module(static_cast<std::shared_ptr<ModuleHandlers>*>(data));
  winapi::MarkProcessExiting();
  RunAll(**module);
}

}  // namespace

extern "C" int WinapiModuleAtExit(HMODULE base, void (*function)(void*), void* argument) {
  std::shared_ptr<ModuleHandlers> module;
  {
    std::lock_guard lock(g_modulesMutex);
    auto& slot = g_modules[base];
    if (!slot) {
      auto* entry = new std::shared_ptr<ModuleHandlers>(std::make_shared<ModuleHandlers>());
      if (abi::__cxa_atexit(RunAtExit, entry, nullptr) != 0) {
        delete entry;
        g_modules.erase(base);
        return -1;
      }
      slot = *entry;
    }
    module = slot;
  }
  std::lock_guard lock(module->mutex);
  module->handlers.push_back({function, argument});
  return 0;
}

// The entry goes once the handlers have run, so a later load of the module
// at the same place gets one of its own.
extern "C" void WinapiModuleFinalised(HMODULE base) {
  std::shared_ptr<ModuleHandlers> module;
  {
    std::lock_guard lock(g_modulesMutex);
    const auto found = g_modules.find(base);
    if (found == g_modules.end()) return;
    module = found->second;
  }
  RunAll(*module);
  std::lock_guard lock(g_modulesMutex);
  g_modules.erase(base);
}
