// The monitor devices the device manager lists as present, which the hook
// thread counts after a device change.
#pragma once

#include <string>
#include <vector>

// The friendly names of the present devices of the monitor class whose
// hardware id begins with "MONITOR\" ("Unknown Monitor" for one without a
// name); empty when the devices cannot be listed.
std::vector<std::wstring> ListMonitorDeviceNames();

// The list the hook thread took last: when its hidden window was created,
// and again whenever the count changed.
std::vector<std::wstring> MonitorSnapshot();
void SetMonitorSnapshot(std::vector<std::wstring> names);
