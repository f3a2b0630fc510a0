// The shell link object: a .lnk file in the shell's binary link format,
// holding the local path of its target.
#pragma once

#include <windows.h>

namespace winapi {

// A new link object with one reference.
IUnknown* NewShellLink();

}  // namespace winapi
