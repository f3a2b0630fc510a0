// The physical monitors of one display monitor, held for the length of a
// scope and released on every way out of it.
#pragma once

#include <windows.h>

#include <physicalmonitorenumerationapi.h>

#include <span>
#include <vector>

class PhysicalMonitors {
 public:
  // Obtained() is false when the count or the monitors could not be had,
  // and when there are none: no monitor could answer for the display.
  explicit PhysicalMonitors(HMONITOR monitor);
  ~PhysicalMonitors();
  PhysicalMonitors(const PhysicalMonitors&) = delete;
  PhysicalMonitors& operator=(const PhysicalMonitors&) = delete;

  bool Obtained() const { return !monitors_.empty(); }
  std::span<const PHYSICAL_MONITOR> All() const { return monitors_; }

 private:
  std::vector<PHYSICAL_MONITOR> monitors_;
};
