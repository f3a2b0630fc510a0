// DisplayKit logs through easylogging++'s default logger in its default
// configuration.
#pragma once

#include <easylogging++.h>
