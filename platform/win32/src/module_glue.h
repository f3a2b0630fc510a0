// How a module's glue tells the layer what its DllMain answered on attach,
// hands it the module's exit handlers, and learns why the module is detached.
#pragma once

#include <windows.h>

extern "C" void WinapiModuleAttached(HMODULE base, BOOL attachResult);
// Asked as a module is detached, `finalised` when the dynamic loader runs its
// finalisers: true when it is freed (FreeLibrary, a failed load, or an
// unload the layer did not start, a host's own dlclose); otherwise the module
// goes with the process's exit, which from then on counts as begun.
extern "C" BOOL WinapiModuleFreed(HMODULE base, BOOL finalised);
// Each exit handler the module registers (its globals' destructors, its
// atexit functions), as __cxa_atexit takes it.
extern "C" int WinapiModuleAtExit(HMODULE base, void (*function)(void*), void* argument);
// As the dynamic loader finalises the module: runs its handlers that the exit
// has not run.
extern "C" void WinapiModuleFinalised(HMODULE base);
