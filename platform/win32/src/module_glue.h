// How a module's glue tells the layer what its DllMain answered on attach,
// and learns why the module is detached.
#pragma once

#include <windows.h>

extern "C" void WinapiModuleAttached(HMODULE base, BOOL attachResult);
// Asked as a module is detached: true while the calling thread unloads it
// for FreeLibrary or a failed load; otherwise the module goes with the
// process's exit, which from then on counts as begun.
extern "C" BOOL WinapiModuleFreed();
