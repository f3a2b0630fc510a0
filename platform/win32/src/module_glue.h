// How a module's glue tells the layer what its DllMain answered on attach.
#pragma once

#include <windows.h>

extern "C" void WinapiModuleAttached(HMODULE base, BOOL attachResult);
