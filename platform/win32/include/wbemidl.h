// Our stand-in for the Windows SDK's <wbemidl.h>: the WMI client interfaces.
#pragma once

#include <wbemcli.h>
