// Our stand-in for the Windows SDK's <objbase.h>: COM initialisation.
#pragma once

#include <windows.h>
