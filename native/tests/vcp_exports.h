// The C exports of the VCP features, bound by name from a loaded DisplayKit.
#pragma once

#include <string>

#include "displaykit_module.h"

namespace test {

struct VcpExports {
  explicit VcpExports(const DisplayKit& module)
      : module_(module),
        getAblitiy(Bind<decltype(&QlmMonitorGetAblitiy)>("QlmMonitorGetAblitiy")),
        getWinAblitiy(Bind<decltype(&QlmMonitorGetWinAblitiy)>("QlmMonitorGetWinAblitiy")),
        getVcpValue(Bind<decltype(&QlmMonitorGetVcpValue)>("QlmMonitorGetVcpValue")),
        getWinVcpValue(Bind<decltype(&QlmMonitorGetWinVcpValue)>("QlmMonitorGetWinVcpValue")),
        getVcpStringValue(Bind<decltype(&QlmMonitorGetVcpStringValue)>("QlmMonitorGetVcpStringValue")),
        setVcpValue(Bind<decltype(&QlmMonitorSetVcpValue)>("QlmMonitorSetVcpValue")),
        setWinVcpValue(Bind<decltype(&QlmMonitorSetWinVcpValue)>("QlmMonitorSetWinVcpValue")),
        setVcpStringValue(Bind<decltype(&QlmMonitorSetVCPStringValue)>("QlmMonitorSetVCPStringValue")) {}

  bool Bound() const {
    return getAblitiy && getWinAblitiy && getVcpValue && getWinVcpValue && getVcpStringValue && setVcpValue &&
           setWinVcpValue && setVcpStringValue;
  }
  // A raw text result with every byte up to the buffer's closing NUL.
  std::string Take(char* text) const {
    EXPECT_NE(text, nullptr);
    std::string copy = text ? text : "";
    module_.FreeString(text);
    return copy;
  }

  const DisplayKit& module_;
  decltype(&QlmMonitorGetAblitiy) getAblitiy;
  decltype(&QlmMonitorGetWinAblitiy) getWinAblitiy;
  decltype(&QlmMonitorGetVcpValue) getVcpValue;
  decltype(&QlmMonitorGetWinVcpValue) getWinVcpValue;
  decltype(&QlmMonitorGetVcpStringValue) getVcpStringValue;
  decltype(&QlmMonitorSetVcpValue) setVcpValue;
  decltype(&QlmMonitorSetWinVcpValue) setWinVcpValue;
  decltype(&QlmMonitorSetVCPStringValue) setVcpStringValue;

 private:
  template <typename Function>
  Function Bind(const char* name) const {
    return reinterpret_cast<Function>(module_.Export(name));
  }
};

}  // namespace test
