// A module's exit handlers (its globals' destructors, its atexit functions),
// kept by the layer under a key of its own rather than the module's, so that
// the layer knows who runs them: the module's own finalisation, as something
// unloads it, or else the exit. The first one the exit runs marks it begun,
// whoever the host is (a program of ours, a C host returning from main or
// calling exit, a JVM in System.exit), before any of the module's code runs;
// a FreeLibrary on another thread then unmaps nothing under the exit, as on
// Windows, whose exit ends the other threads before any module detaches.
#include <cxxabi.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "module_glue.h"
#include "module_registry.h"

namespace {

// One load of a module, the key its handlers are registered under.
struct ModuleHandlers {
  std::atomic<bool> finalised{false};
};

struct Handler {
  void (*function)(void*);
  void* argument;
  std::shared_ptr<ModuleHandlers> module;
};

// A leaf lock: taken while the dynamic loader's lock may be held (a module's
// constructors registering), never around a load or a free.
std::mutex g_modulesMutex;
// Never destroyed: a module loaded by a thread still at work during the exit
// registers here.
auto& g_modules = *new std::unordered_map<HMODULE, std::shared_ptr<ModuleHandlers>>;
// The module whose handlers this thread runs as the module is unloaded.
thread_local const ModuleHandlers* t_finalising = nullptr;

void RunHandler(void* data) {
  const std::unique_ptr<Handler> handler(static_cast<Handler*>(data));
  if (t_finalising != handler->module.get()) {
    // The exit runs it. The mark waits for a free under way; a module that
    // free unloaded is gone, and with it what the handler would destroy.
    winapi::MarkProcessExiting();
    if (handler->module->finalised) return;
  }
  handler->function(handler->argument);
}

}  // namespace

extern "C" int WinapiModuleAtExit(HMODULE base, void (*function)(void*), void* argument) {
  std::shared_ptr<ModuleHandlers> module;
  {
    std::lock_guard lock(g_modulesMutex);
    auto& slot = g_modules[base];
    if (!slot) slot = std::make_shared<ModuleHandlers>();
    module = slot;
  }
  auto* handler = new Handler{function, argument, module};
  const int result = abi::__cxa_atexit(RunHandler, handler, module.get());
  if (result != 0) delete handler;
  return result;
}

// The handlers a module registers while they run are run too; the entry goes
// once they all have, so a later load of the module at the same place gets a
// key of its own.
extern "C" void WinapiModuleFinalised(HMODULE base) {
  std::shared_ptr<ModuleHandlers> module;
  {
    std::lock_guard lock(g_modulesMutex);
    const auto found = g_modules.find(base);
    if (found == g_modules.end()) return;
    module = found->second;
  }
  const ModuleHandlers* outer = std::exchange(t_finalising, module.get());
  abi::__cxa_finalize(module.get());
  t_finalising = outer;
  module->finalised = true;
  std::lock_guard lock(g_modulesMutex);
  g_modules.erase(base);
}
