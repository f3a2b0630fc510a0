// A module's exit handlers (its globals' destructors, its atexit functions),
// kept by the layer for each load of the module, as Windows' C runtime keeps
// a list of its own in each DLL, so that the layer knows who runs them: the
// module's own finalisation, as something unloads it, or else the exit. The
// exit's entry marks the exit begun, whoever the host is (a program of ours,
// a C host returning from main or calling exit, a JVM in System.exit), before
// any of the modules' code runs; a FreeLibrary on another thread then unmaps
// nothing under the exit, as on Windows, whose exit ends the other threads
// before any module detaches.
#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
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
// finalisation or the exit. No other thread then walks that list while the
// exit runs it (a walk that runs a handler lets go of the runtime's lock,
// and the exit frees the list's blocks it has passed).
struct ModuleLoad {
  ModuleLoad(HMODULE base, bool runByTheExit) : base(base), runByTheExit(runByTheExit) {}
  const HMODULE base;
  // A module the program came with is finalised by the dynamic loader at
  // the exit's last pass, after the program's own handlers.
  const bool runByTheExit;
  std::mutex mutex;
  std::vector<Handler> handlers;
  std::atomic<bool> taken{false};
};

// A leaf lock: taken while the dynamic loader's lock may be held (a module's
// constructors registering), never around a load or a free.
std::mutex g_moduleLoadsMutex;
// Oldest first, each there from its first handler until its handlers have
// run. Never destroyed: a module loaded by a thread still at work during the
// exit registers here.
auto& g_moduleLoads = *new std::vector<std::shared_ptr<ModuleLoad>>;

std::shared_ptr<ModuleLoad> FindLoad(HMODULE base) {
  const auto found = std::ranges::find(g_moduleLoads, base, &ModuleLoad::base);
  return found == g_moduleLoads.end() ? nullptr : *found;
}

// Newest first, also those registered while they run; the load's record goes
// with them, so a later load of the module at the same place gets its own.
void RunAndForget(const std::shared_ptr<ModuleLoad>& load) {
  if (load->taken.exchange(true)) return;
  for (;;) {
    Handler handler{};
    {
      std::lock_guard lock(load->mutex);
      if (load->handlers.empty()) break;
      handler = load->handlers.back();
      load->handlers.pop_back();
    }
    handler.function(handler.argument);
  }
  std::lock_guard lock(g_moduleLoadsMutex);
  std::erase(g_moduleLoads, load);
}

std::shared_ptr<ModuleLoad> NewestLeftToTheExit() {
  std::lock_guard lock(g_moduleLoadsMutex);
  const auto found = std::find_if(g_moduleLoads.rbegin(), g_moduleLoads.rend(),
                                  [](const auto& load) { return load->runByTheExit && !load->taken; });
  return found == g_moduleLoads.rend() ? nullptr : *found;
}

// The exit's one entry, for every load not of the program. The mark waits
// for a free under way; a module that free unloaded has run its handlers,
// and nothing is left of it.
void RunAtExit(void*) {
  winapi::MarkProcessExiting();
  while (const auto load = NewestLeftToTheExit()) RunAndForget(load);
}

// Registered with the C runtime once, as the first module not of the program
// registers its first handler: after the program has started, so it runs
// before the dynamic loader's own exit handler, whose last pass finalises
// the modules of the program. One entry, as the C runtime's list has no
// removal: an entry for each load would hold memory until the exit.
bool RegisterTheExitsEntry() {
  static const bool registered = abi::__cxa_atexit(RunAtExit, nullptr, nullptr) == 0;
  return registered;
}

}  // namespace

extern "C" int WinapiModuleAtExit(HMODULE base, void (*function)(void*), void* argument) {
  std::shared_ptr<ModuleLoad> load;
  {
    std::lock_guard lock(g_moduleLoadsMutex);
    load = FindLoad(base);
  }
  if (!load) {
    const bool runByTheExit = !winapi::CameWithTheProgram(base);
    if (runByTheExit && !RegisterTheExitsEntry()) return -1;
    std::lock_guard lock(g_moduleLoadsMutex);
    load = FindLoad(base);
    if (!load) load = g_moduleLoads.emplace_back(std::make_shared<ModuleLoad>(base, runByTheExit));
  }
  std::lock_guard lock(load->mutex);
  load->handlers.push_back({function, argument});
  return 0;
}

extern "C" void WinapiModuleFinalised(HMODULE base) {
  std::shared_ptr<ModuleLoad> load;
  {
    std::lock_guard lock(g_moduleLoadsMutex);
    load = FindLoad(base);
  }
  if (load) RunAndForget(load);
}
