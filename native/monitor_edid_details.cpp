/*
 * Fills a monitor-list entry with what the driver's EDID request returns, replacing the model and
 * serial taken from the id.
 */
#include "monitor_edid_details.h"

#include "monitor_request.h"
#include "text_conversion.h"

namespace {

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void KeepAlnum(std::string& text) { std::erase_if(text, [](char c) { return !IsAsciiAlnum(c); }); }

void AddEdidDetails(nlohmann::json& entry, const MonitorLocation& at) {
  MonitorApi request;
  AddressTo(request, at);
  request.requestType = RequestEdid;
  // A failed request leaves the entry exactly as the caller built it.
  if (request.SendRequest() != 0) return;
  if (const std::string model = request.GetModel(); !model.empty()) entry["model"] = ValidUtf8(model);
  if (std::string serial = request.GetSerial(); !serial.empty()) {
    // Only ASCII letters and digits stay, so a serial such as "AB 12." becomes "AB12".
    KeepAlnum(serial);
    entry["sn"] = serial;
  }
  entry["active_resolution"] = std::to_string(request.preferredWidth) + "x" + std::to_string(request.preferredHeight);
  entry["active_refreshrate"] = request.refreshRate;
  entry["width"] = request.imageWidthCm;
  entry["height"] = request.imageHeightCm;
}
