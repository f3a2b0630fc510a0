// Whether the calling thread has entered a COM apartment, and the objects of
// the classes the simulated PC has registered (com.cpp).
#pragma once

#include <windows.h>

namespace winapi {
bool ComEntered();
// REGDB_E_CLASSNOTREG when the class, its server or the server's
// DllGetClassObject is missing.
HRESULT CreateRegisteredObject(REFCLSID clsid, DWORD context, REFIID riid, LPVOID* object);
}  // namespace winapi
