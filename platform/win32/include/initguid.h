// Our stand-in for the Windows SDK's <initguid.h>: our GUIDs are constants
// already, so there is nothing to define.
#pragma once
