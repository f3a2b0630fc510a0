// The driver probe: the first attached adapter of a known kind decides.
#include <windows.h>

#include "AMD_i2c.h"
#include "Intel_i2c.h"
#include "NV_i2c.h"
#include "driver_lock.h"
#include "field_text.h"
#include "logging.h"
#include "monitors.h"
#include "text_conversion.h"

// Answers for the first adapter attached to the desktop whose kind is known. It returns false once
// enumeration runs out, so unattached and unknown adapters never decide.
bool QLMMonitors::HasDriver() {
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    if (!EnumDisplayDevicesW(nullptr, i, &adapter, 0)) return false;
    if (!(adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    const std::wstring description = FieldText(adapter.DeviceString);
    const GpuKind kind = GetGpuKind(description);
    // The lock is taken for each adapter and held through that kind's driver check, which uses
    // process-wide driver state; for an unknown kind it is released at the end of the pass.
    const auto lock = LockDriverRequests();
    if (kind == L"intel") return HasIntelDriver();
    if (kind == L"amd") return HasAmdDriver();
    if (kind == L"nvidia") return HasNvDriver();
    // An unknown kind is only logged, and the walk goes on to the next adapter.
    LOG(ERROR) << "Unsupported GPU type: " << WStringToAnsi(LowerCase(description));
  }
}
