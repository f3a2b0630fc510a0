/*
 * Gets a display monitor's physical monitors on construction and destroys them on destruction.
 */
#include "physical_monitors.h"

PhysicalMonitors::PhysicalMonitors(HMONITOR monitor) {
  DWORD count = 0;
  if (!GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count) || count == 0) return;
  std::vector<PHYSICAL_MONITOR> monitors(count);
  // Kept only on success; otherwise left empty, so nothing is destroyed.
  if (GetPhysicalMonitorsFromHMONITOR(monitor, count, monitors.data())) monitors_ = std::move(monitors);
}

PhysicalMonitors::~PhysicalMonitors() {
  if (!monitors_.empty()) DestroyPhysicalMonitors(static_cast<DWORD>(monitors_.size()), monitors_.data());
}
