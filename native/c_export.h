// What the C exports share besides platform::Guarded: their text results,
// copies that the caller releases with QlmMonitorFreeString, the empty text
// when the operation throws.
#pragma once

#include <string>

#include "c_text.h"
#include "platform/export_guard.h"
#include "text_conversion.h"

// The operation's wide text up to its first NUL, as UTF-8.
template <typename Operation>
char* TextResult(Operation operation) noexcept {
  return CopyToCText(platform::Guarded(std::string(), [&] { return WStringToUtf8(operation().c_str()); }));
}

// The operation's bytes as it gave them (a monitor's own, with their closing
// NUL).
template <typename Operation>
char* RawTextResult(Operation operation) noexcept {
  return CopyToCText(platform::Guarded(std::string(), operation));
}
