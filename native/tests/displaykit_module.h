// DisplayKit loaded as a caller loads it, with its C exports bound by name.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "displaykit/qlm_monitor.h"

namespace test {

class DisplayKit {
 public:
  // By name from the program folder, or from a full path.
  explicit DisplayKit(const std::wstring& nameOrPath = L"DisplayKit.dll") : module_(LoadLibraryW(nameOrPath.c_str())) {
    if (!module_) return;
    init_ = Bind<decltype(&QlmMonitorInit)>("QlmMonitorInit");
    getMonitors_ = Bind<decltype(&QlmMonitorGetMonitors)>("QlmMonitorGetMonitors");
    freeString_ = Bind<decltype(&QlmMonitorFreeString)>("QlmMonitorFreeString");
    hasDriver_ = Bind<decltype(&QlmMonitorHasDriver)>("QlmMonitorHasDriver");
  }
  ~DisplayKit() { Unload(); }
  DisplayKit(const DisplayKit&) = delete;
  DisplayKit& operator=(const DisplayKit&) = delete;

  bool Loaded() const { return module_ && init_ && getMonitors_ && freeString_ && hasDriver_; }
  void Unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

  bool Init() const { return init_(); }
  // The monitor list, released again as the caller must.
  std::string GetMonitors() const {
    char* text = getMonitors_();
    EXPECT_NE(text, nullptr);
    std::string copy = text ? text : "";
    freeString_(text);
    return copy;
  }
  void FreeString(char* text) const { freeString_(text); }
  bool HasDriver() const { return hasDriver_(); }
  FARPROC Export(const char* name) const { return GetProcAddress(module_, name); }

 private:
  template <typename Function>
  Function Bind(const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(module_, name));
  }

  HMODULE module_;
  decltype(&QlmMonitorInit) init_ = nullptr;
  decltype(&QlmMonitorGetMonitors) getMonitors_ = nullptr;
  decltype(&QlmMonitorFreeString) freeString_ = nullptr;
  decltype(&QlmMonitorHasDriver) hasDriver_ = nullptr;
};

// A fixture text with the brand id this DisplayKit is built for in place of
// every "QLM".
inline std::string Branded(std::string text) {
  for (auto at = text.find("QLM"); at != std::string::npos; at = text.find("QLM", at + 3))
    text.replace(at, 3, TEST_BRAND_ID);
  return text;
}

}  // namespace test
