// How a module's glue tells the layer what its DllMain answered on attach,
// and learns why the module is detached.
#pragma once

#include <windows.h>

extern "C" void WinapiModuleAttached(HMODULE base, BOOL attachResult);
// True while the calling thread unloads a module for FreeLibrary or a failed
// load; a module detached otherwise goes with the process's exit.
extern "C" BOOL WinapiUnloadingModule();
