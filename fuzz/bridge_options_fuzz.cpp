// LumoBridge's command line: the input is its arguments, NUL between them,
// widened from UTF-8 as a program's arguments are. The options are parsed,
// matched against a fixed set of displays and echoed in an event line, which
// must be one JSON object that gives back what was asked.
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge_options.h"
#include "bridge_text.h"
#include "check.h"
#include "event_line.h"
#include "target_matching.h"
#include "platform/code_page_text.h"

namespace {

std::vector<std::wstring> Arguments(std::string_view input) {
  std::vector<std::wstring> arguments{L"LumoBridge.exe"};
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\0', start);
    arguments.push_back(platform::ToWide(input.substr(start, end - start), CP_UTF8));
    if (end == std::string_view::npos) return arguments;
    start = end + 1;
  }
}

std::string Utf8(const std::wstring& text) { return WideToNarrow(text, CP_UTF8); }

const std::vector<BridgeMonitor>& Displays() {
  static const std::vector<BridgeMonitor> displays{
      {0, "QLM 27 Pro", L"QLM 27 Pro"},
      {2, "QLM 27", L"QLM 27"},
      {5, "", L""},
      {7, "\\\\.\\DISPLAY3 Monitor", L"\\\\.\\DISPLAY3 Monitor"}};
  return displays;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto arguments = Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<const wchar_t*> argv;
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const BridgeOptions options = ParseBridgeOptions(static_cast<int>(arguments.size()), argv.data());

  EventLine event;
  event.kind = "matched";
  event.success = true;
  event.options = options;
  event.match = MatchTargetMonitor(Displays(), options);
  event.devices = DeviceListing{static_cast<std::int32_t>(Displays().size()), FormatDeviceList(Displays())};
  event.message = options.firmwarePath;
  const std::string line = FormatEventLine(event);

  FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
  const auto json = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  FUZZ_CHECK(json.is_object());
  FUZZ_CHECK(json["monitorId"] == Utf8(options.monitorId));
  FUZZ_CHECK(json["sourceName"] == Utf8(options.sourceName));
  FUZZ_CHECK(json["requestedName"] == Utf8(options.monitorName));
  FUZZ_CHECK(json["requestedIndex"] == options.requestedIndex);
  FUZZ_CHECK(json["message"] == Utf8(options.firmwarePath));
  if (event.match) FUZZ_CHECK(json["deviceName"] == Utf8(event.match->monitor.wideName));
  return 0;
}
