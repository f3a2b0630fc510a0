// Text results of the C exports: a buffer from the C runtime's allocator,
// zero-filled, one byte longer than the text, released by QlmMonitorFreeString.
#pragma once

#include <string_view>

// Null only when not even one byte can be had.
char* CopyToCText(std::string_view text) noexcept;
