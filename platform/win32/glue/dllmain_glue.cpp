// Linked last into every Linux module: runs the module's DllMain on attach and
// detach however the module came into the process (LoadLibrary, a JVM, a
// direct link), after the module's own globals exist and before they are
// destroyed, as on Windows. The detach tells, as Windows does, whether the
// module is freed (a null reserved argument) or goes with the process's exit.
#include <dlfcn.h>

#include "../src/module_glue.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) __attribute__((weak, visibility("hidden")));

namespace {

HINSTANCE FindOwnModule() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&FindOwnModule), &info);
  return static_cast<HINSTANCE>(info.dli_fbase);
}

HINSTANCE OwnModule() {
  static const HINSTANCE self = FindOwnModule();
  return self;
}

// Set as the dynamic loader runs the module's finalisers, before they destroy
// its globals: when something unloads the module, or at the exit's last pass
// over the modules still there that the exit's handlers have not destroyed.
// The layer then runs the handlers the exit has not.
bool g_finalised = false;
__attribute__((destructor)) void Finalise() {
  g_finalised = true;
  WinapiModuleFinalised(OwnModule());
}

// Made once the module's globals exist and DllMain attached it, so
// destroyed before them, by the module's unload or by the exit.
struct Detach {
  ~Detach() {
    static int processExit;
    if (DllMain)
      DllMain(OwnModule(), DLL_PROCESS_DETACH, WinapiModuleFreed(OwnModule(), g_finalised) ? nullptr : &processExit);
  }
};

__attribute__((constructor)) void AttachModule() {
  const BOOL ok = DllMain ? DllMain(OwnModule(), DLL_PROCESS_ATTACH, nullptr) : TRUE;
  static const Detach detach;
  WinapiModuleAttached(OwnModule(), ok);
}

}  // namespace

// Every exit handler of the module, its globals' destructors and its atexit
// functions (the C runtime's atexit registers through here), goes to the
// layer, which tells its own finalisation from the exit.
extern "C" __attribute__((visibility("hidden"))) int __cxa_atexit(void (*function)(void*), void* argument, void*) {
  return WinapiModuleAtExit(OwnModule(), function, argument);
}
