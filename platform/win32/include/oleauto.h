// Our stand-in for the Windows SDK's <oleauto.h>: COM strings.
#pragma once

#include <windows.h>
