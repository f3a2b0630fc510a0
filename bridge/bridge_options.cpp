#include "bridge_options.h"

#include <climits>
#include <cwchar>

#include "bridge_text.h"

namespace {

// The C library's wide integer conversion: leading digits count, text that is
// not a number gives 0, values beyond 32 bits stop at the nearest limit.
std::int32_t ToInt32(const std::wstring& text) {
  const long long value = std::wcstoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

BridgeOptions ParseBridgeOptions(int argc, const wchar_t* const argv[]) {
  BridgeOptions options;
  if (argc < 2) return options;
  options.command = argv[1];
  for (int i = 2; i + 1 < argc; ++i) {
    const std::wstring_view option = argv[i];
    const std::wstring value = argv[i + 1];
    if (SameTextIgnoringCase(option, L"--firmware")) {
      options.firmwarePath = value;
    } else if (SameTextIgnoringCase(option, L"--requested-index")) {
      options.requestedIndex = ToInt32(value);
    } else if (SameTextIgnoringCase(option, L"--monitor-name")) {
      options.monitorName = value;
    } else if (SameTextIgnoringCase(option, L"--monitor-id")) {
      options.monitorId = value;
    } else if (SameTextIgnoringCase(option, L"--source-name")) {
      options.sourceName = value;
    } else {
      continue;
    }
    ++i;
  }
  return options;
}
