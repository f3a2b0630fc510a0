// The EDID details of a monitor-list entry, read through the monitor's
// graphics driver.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "monitor_walk.h"

// Removes every byte that is not an ASCII letter or digit.
void KeepAlnum(std::string& text);

// Sends the EDID request for the entry's monitor; when it succeeds, adds
// "active_refreshrate", "active_resolution", "height" and "width" and
// replaces a non-empty "model" and "sn".
void AddEdidDetails(nlohmann::json& entry, const MonitorLocation& at);
