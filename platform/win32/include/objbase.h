// Our stand-in for the Windows SDK's <objbase.h>: COM initialisation, classes, objects and security.
#pragma once

#include <windows.h>

#include "win32/com_security.h"
