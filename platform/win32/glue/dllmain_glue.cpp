// Linked last into every Linux module: runs the module's DllMain on attach and
// detach however the module came into the process (LoadLibrary, a JVM, a
// direct link), after the module's own globals exist, as on Windows.
#include <dlfcn.h>

#include "../src/module_glue.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) __attribute__((weak, visibility("hidden")));

namespace {

HINSTANCE OwnModule() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&OwnModule), &info);
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void AttachModule() {
  const BOOL ok = DllMain ? DllMain(OwnModule(), DLL_PROCESS_ATTACH, nullptr) : TRUE;
  WinapiModuleAttached(OwnModule(), ok);
}

__attribute__((destructor)) void DetachModule() {
  if (DllMain) DllMain(OwnModule(), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
