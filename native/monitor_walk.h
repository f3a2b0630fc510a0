// The walk over the attached display adapter outputs and the first active
// monitor behind each, shared by the monitor list and the monitor operations.
#pragma once

#include <functional>
#include <string>

// "intel", "amd", "nvidia" or "unknown".
using GpuKind = std::wstring;

GpuKind GetGpuKind(const std::wstring& adapterDescription);
// Every character through towlower.
std::wstring LowerCase(std::wstring text);

struct MonitorLocation {
  std::wstring adapterName;         // GDI device name, \\.\DISPLAYn
  std::wstring adapterDescription;
  std::wstring monitorId;           // empty when the adapter has no active monitor
  std::wstring monitorDescription;  // empty when none
  int adapterIndex = 0;             // counts every adapter, attached or not
  // Position of the output on its graphics adapter, attached or not: the
  // outputs of one adapter come one after another with its description.
  int outputIndex = 0;
  int monitorIndex = 0;             // the number of monitors seen when none is active
  GpuKind gpuKind;
};

// Calls `visit` for each attached adapter in enumeration order until it
// answers false.
void WalkMonitors(const std::function<bool(const MonitorLocation&)>& visit);
