// The C exports of the VCP features, bound by name from a loaded DisplayKit.
#pragma once

#include <string>

#include "displaykit_module.h"

namespace test {

// Holds one function pointer per export, each typed by decltype of the export's declaration, so a
// call is checked against that signature. The DisplayKit is held by reference and must outlive
// this object.
struct VcpExports {
  // Binds each pointer by its export name. Bound then tells whether all of them came out non-null.
  explicit VcpExports(const DisplayKit& module)
      : module_(module),
        getAblitiy(module.Bind<decltype(&QlmMonitorGetAblitiy)>("QlmMonitorGetAblitiy")),
        getWinAblitiy(module.Bind<decltype(&QlmMonitorGetWinAblitiy)>("QlmMonitorGetWinAblitiy")),
        getVcpValue(module.Bind<decltype(&QlmMonitorGetVcpValue)>("QlmMonitorGetVcpValue")),
        getWinVcpValue(module.Bind<decltype(&QlmMonitorGetWinVcpValue)>("QlmMonitorGetWinVcpValue")),
        getVcpStringValue(module.Bind<decltype(&QlmMonitorGetVcpStringValue)>("QlmMonitorGetVcpStringValue")),
        setVcpValue(module.Bind<decltype(&QlmMonitorSetVcpValue)>("QlmMonitorSetVcpValue")),
        setWinVcpValue(module.Bind<decltype(&QlmMonitorSetWinVcpValue)>("QlmMonitorSetWinVcpValue")),
        setVcpStringValue(module.Bind<decltype(&QlmMonitorSetVCPStringValue)>("QlmMonitorSetVCPStringValue")) {}

  // True only when all eight pointers are set. The tests assert it before calling any of them.
  bool Bound() const {
    return getAblitiy && getWinAblitiy && getVcpValue && getWinVcpValue && getVcpStringValue && setVcpValue &&
           setWinVcpValue && setVcpStringValue;
  }
  // A raw text result with every byte up to the buffer's closing NUL.
  std::string Take(char* text) const { return module_.Take(text); }

  // Used only by Take.
  const DisplayKit& module_;
  decltype(&QlmMonitorGetAblitiy) getAblitiy;
  decltype(&QlmMonitorGetWinAblitiy) getWinAblitiy;
  decltype(&QlmMonitorGetVcpValue) getVcpValue;
  decltype(&QlmMonitorGetWinVcpValue) getWinVcpValue;
  decltype(&QlmMonitorGetVcpStringValue) getVcpStringValue;
  decltype(&QlmMonitorSetVcpValue) setVcpValue;
  decltype(&QlmMonitorSetWinVcpValue) setWinVcpValue;
  decltype(&QlmMonitorSetVCPStringValue) setVcpStringValue;

};

}  // namespace test
