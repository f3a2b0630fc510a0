/*
 * Logs a failed COM initialisation; the cast to DWORD prints a negative result's 32 bits, not a
 * minus sign.
 */
#include "com_scope.h"

#include <sstream>

#include "logging.h"

void LogComFailure(const ComScope& com) {
  if (SUCCEEDED(com.Result())) return;
  LOG(ERROR) << "COM initialization failed, hr=" << ComResultText(com.Result());
}

std::string ComResultText(HRESULT result) {
  std::ostringstream text;
  text << std::hex << static_cast<DWORD>(result);
  return text.str();
}
