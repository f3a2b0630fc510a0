// Our own stand-in for the Windows SDK's <windows.h> on Linux: only what the
// suite calls, with Windows' names, types, constants and return conventions.
#pragma once

#include "win32/types.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/display.h"
#include "win32/com.h"
