// DpcdLink's candidate test of a display that a backend addresses: the DPCD
// OUI check, the slave probe (table, extra slave) and the specific-DPCD
// check, as the options ask. Each backend probes through its own read and
// words its probe lines its own way.
#pragma once

#include <windows.h>

#include <functional>

#include "comm/graphics_backend.h"

struct SlaveProbeLines {
  LPCWSTR tableAck;    // with the slave byte (and the display's name, for a line that shows it)
  LPCWSTR extraCheck;  // the same
  bool probeWholeTable = false;  // every table address is probed, even after one answered
};

// A one-byte read at sub-address 0x23 from the slave; true when it answered.
using SlaveProbe = std::function<bool(BYTE slave)>;

bool AnswersSlaveProbe(const SlaveProbe& probe, const SlaveProbeLines& lines, LPCWSTR name = L"");
bool PassesCandidateTest(IGraphicsBackend& backend, const SlaveProbe& probe, const SlaveProbeLines& lines,
                         LPCWSTR name = L"");
