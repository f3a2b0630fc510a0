// The modules that are in the process, as the dynamic loader sees them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace winapi {

// Host path of the module whose image starts at `base`.
std::optional<std::string> ModulePathOf(HMODULE base);
// The same, without a copy, valid while the module stays loaded (null when
// it is not): for GetProcAddress, which asks on every call.
const char* LoadedModulePath(HMODULE base);
// Base of the loaded module with this host path, or with this file name
// (compared without regard to case) when `fileNameOnly`.
HMODULE FindLoadedModule(std::string_view hostPathOrName, bool fileNameOnly);
// Base of the module that contains `address`.
HMODULE ModuleContaining(const void* address);
HMODULE MainProgram();
// Whether the module was loaded with the program, as one the program needs
// or one of those needs, and so stays until the exit.
bool CameWithTheProgram(HMODULE base);
// From here on the process exits: FreeLibrary unloads nothing and
// LoadLibrary maps no new module. The wait for a load or free under way
// makes every later one see it.
void MarkProcessExiting();

}  // namespace winapi
