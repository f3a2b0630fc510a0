// Our stand-in for <aclapi.h>: the security calls by handle.
#pragma once

#include "windows.h"
