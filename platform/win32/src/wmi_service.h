// The layer's own WMI service (the class of CLSID_WbemLocator): the namespace
// "ROOT\WMI" with the monitor brightness classes of the simulated PC's panels.
#pragma once

#include <windows.h>

namespace winapi {

// A new locator with one reference.
IUnknown* NewWbemLocator();

}  // namespace winapi
