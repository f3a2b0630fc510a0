#include "com_scope.h"

#include <sstream>

#include "logging.h"

void LogComFailure(const ComScope& com) {
  if (SUCCEEDED(com.Result())) return;
  std::ostringstream message;
  message << "COM initialization failed, hr=" << std::hex << static_cast<DWORD>(com.Result());
  LOG(ERROR) << message.str();
}
