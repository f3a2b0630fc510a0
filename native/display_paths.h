// One look at the display configuration: its paths and modes as Windows
// lists them for the given kind of query.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

struct DisplayPaths {
  std::vector<DISPLAYCONFIG_PATH_INFO> paths;
  std::vector<DISPLAYCONFIG_MODE_INFO> modes;
};

// The call of a query that failed, and its code.
struct DisplayQueryFailure {
  const char* call;
  LONG code;
};

// Sizes the arrays and fills them; the failing call when one fails.
std::optional<DisplayQueryFailure> ReadDisplayPaths(UINT32 flags, DisplayPaths& config);

// ReadDisplayPaths, a failing call logged with its code: false.
bool QueryDisplayPaths(UINT32 flags, DisplayPaths& config);

bool SameAdapter(const LUID& a, const LUID& b);

// A device request for one source or target: its header filled, the rest of
// the record zeroed.
template <typename Record>
Record DeviceRequest(DISPLAYCONFIG_DEVICE_INFO_TYPE type, const LUID& adapter, UINT32 id) {
  Record record{};
  record.header.type = type;
  record.header.size = sizeof(Record);
  record.header.adapterId = adapter;
  record.header.id = id;
  return record;
}
