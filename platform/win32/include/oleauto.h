// Our stand-in for the Windows SDK's <oleauto.h>: COM strings and automation values.
#pragma once

#include <windows.h>

#include "win32/variant.h"
