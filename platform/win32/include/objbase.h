// Our stand-in for the Windows SDK's <objbase.h>: COM initialisation, classes and objects.
#pragma once

#include <windows.h>
