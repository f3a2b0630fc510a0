// Picking one candidate of a backend's list: the choice rules, DdcLink's
// simple choice, the choice by index, and recording a choice in the
// settings. Information texts compare without regard to the case of ASCII
// letters; a remembered or target text that matches several candidates
// takes none of them, as one that matches none.
#pragma once

#include <afx.h>

#include "comm/graphics_backend.h"

// The slave addresses a candidate test probes, in this order, each with a
// one-byte read at sub-address 0x23: the first byte of each row.
constexpr BYTE g_SlaveAddressTable[7][3] = {
    {0x94, 0x96, 0x6A}, {0x64, 0x64, 0x68}, {0x54, 0x56, 0x58}, {0xFC, 0xFE, 0x6A},
    {0x98, 0x9A, 0x68}, {0x9C, 0x9E, 0x6C}, {0x90, 0x92, 0x60},
};
constexpr BYTE SLAVE_PROBE_SUB_ADDRESS = 0x23;

// The slave probe through the backend's own read, to the display it
// addresses; true when the slave answered.
bool AnswersSlaveProbe(IGraphicsBackend& backend, BYTE slave);
// The first table address whose slave answers the probe; 0 when none does.
BYTE FirstAnsweringSlave(IGraphicsBackend& backend);

bool SameDeviceInfo(LPCWSTR a, LPCWSTR b);

// SelectAUXDisplay's rules: the remembered choice, then by the options
// MutiMonitorSelect and MutiKVMonitorSelect the first candidate, the
// selection dialog (shown for the list of graphicsType / intelSdk) or the
// target device text. True when a candidate was taken.
bool ChooseCandidate(IGraphicsBackend& backend, int graphicsType, int intelSdk);
// Whether the target device text is logged while debug logging is on, or
// whatever the switch says.
enum class TargetLine { IfEnabled, Always };
// DdcLink's simple choice: only with MutiMonitorSelect 1; the dialog's
// selection is taken whichever button closed it.
bool ChooseCandidateSimply(IGraphicsBackend& backend, int graphicsType, int intelSdk,
                           TargetLine targetLine = TargetLine::IfEnabled);
// Takes and records the candidate at `index`; false outside the list.
bool SelectCandidateByIndex(IGraphicsBackend& backend, int index);
