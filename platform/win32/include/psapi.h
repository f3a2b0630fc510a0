// Our stand-in for the Windows SDK's <psapi.h>: the module paths of another
// process.
#pragma once

#include <windows.h>

#define GetModuleFileNameExW K32GetModuleFileNameExW
