// The AMD driver path: a request over the AMD Display Library on the lowest
// mapped display of the ADL adapter whose display name is the request's
// adapter name. The library's state is process-wide: one request (or probe)
// at a time.
#pragma once

#include <cstdint>
#include <string>

class MonitorApi;

// Logged when the library cannot be set up.
inline constexpr char kAdlInitFailed[] = "amd_i2c_main \xB3\xF5\xCA\xBC\xBB\xAF" "ADL\xCA\xA7\xB0\xDC";  // amd_i2c_main 初始化ADL失败

int amd_i2c_main(MonitorApi& request);

// Loads the library, finds its entry points and creates its control.
bool InitADL();
// Frees the adapter and display lists, destroys the control and unloads the library.
void ReleaseADL();
// Whether the library sets up; it is released again.
bool HasAmdDriver();

bool vGetCapabilitiesCommand(int adapter, int display, std::string& text);
bool vGetVcpCommand(std::uint8_t code, std::uint32_t& maximum, std::uint32_t& current, int adapter, int display);
bool vGetVcpStringCommand(std::uint8_t code, std::string& text, int adapter, int display);
bool vSetVcpCommand(std::uint8_t code, std::uint32_t value, int adapter, int display);
bool vSetVcpStringCommand(std::uint8_t code, std::string text, int adapter, int display);
