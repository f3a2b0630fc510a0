// Our own stand-in for the Windows SDK's <windows.h> on Linux: only what the
// suite calls, with Windows' names, types, constants and return conventions.
// A C file gets the base types and calling-convention words alone, which is
// what a C caller of our modules meets through their headers; the rest is
// C++.
#pragma once

#include "win32/types.h"
#ifdef __cplusplus
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/handles.h"
#include "win32/timing.h"
#include "win32/synch.h"
#include "win32/threads.h"
#include "win32/files.h"
#include "win32/security.h"
#include "win32/profile.h"
#include "win32/console.h"
#include "win32/codepages.h"
#include "win32/environment.h"
#include "win32/resources.h"
#include "win32/crt.h"
#include "win32/display.h"
#include "win32/display_settings.h"
#include "win32/registry.h"
#include "win32/com.h"
#include "win32/windowing.h"
#include "win32/processes.h"
#endif
