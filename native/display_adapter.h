// Which graphics adapter drives a GDI display device: the adapter's LUID, as
// the display configuration gives it for each source, and the device's
// position among that adapter's display devices.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct DisplayAdapterPlace {
  LUID adapter;
  int outputIndex;  // counts the adapter's display devices before it, attached or not
};

// None when the display configuration cannot be read or does not name the
// device's source, or when a device that no source names comes before it
// while a source of its adapter has no name: that device may be the
// adapter's. A source whose name cannot be read leaves the devices before it
// and the other adapters' devices their places.
std::optional<DisplayAdapterPlace> FindDisplayAdapter(const std::wstring& gdiName);
