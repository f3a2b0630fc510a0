// DisplayKit's own module, as DllMain hands it over, and the folder it lies in.
#pragma once

#include <windows.h>

#include <string>

extern HMODULE DisplayKitModule;

// The folder of the DisplayKit file without a trailing backslash; empty when
// the module is unknown or its path does not fit into MAX_PATH characters.
std::wstring GetModuleDirectory();
