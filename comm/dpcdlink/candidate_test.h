// DpcdLink's candidate test of a display that a backend addresses: the DPCD
// OUI check, the slave probe (table, extra slave) and the specific-DPCD
// check, as the options ask. Each backend words its probe lines its own way.
#pragma once

#include <windows.h>

#include "comm/graphics_backend.h"

struct SlaveProbeLines {
  LPCWSTR tableAck;    // with the slave byte (and the display's name, for a line that shows it)
  LPCWSTR extraCheck;  // the same
  bool probeWholeTable = false;  // every table address is probed, even after one answered
};

bool PassesCandidateTest(IGraphicsBackend& backend, const SlaveProbeLines& lines, LPCWSTR name = L"");
