// Our stand-in for the Windows SDK's <initguid.h>: our GUIDs are inline
// constants, defined wherever they are included.
#pragma once
