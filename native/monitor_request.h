// A driver request addressed to the monitor at a place of the monitor walk.
#pragma once

#include "monitor_api.h"
#include "monitor_walk.h"

// Sets the adapter's UTF-8 GDI name, its GPU kind and the monitor's index
// (the output's position on its graphics adapter plus the monitor index);
// for Intel also the adapter's LUID when the display configuration gives it.
void AddressTo(MonitorApi& request, const MonitorLocation& at);
