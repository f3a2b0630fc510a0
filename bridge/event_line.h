// The JSON event lines that LumoBridge writes to standard output, one object
// per line, members in a fixed order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bridge_options.h"
#include "target_matching.h"

struct DeviceListing {
  std::int32_t count = 0;
  std::wstring list;
};

struct ResultCode {
  std::int32_t code = 0;
  const char* name = "";
};

struct EventLine {
  const char* kind = "";  // "matched", "progress" or "completed"
  bool success = false;
  BridgeOptions options;
  std::optional<MatchResult> match;
  std::optional<DeviceListing> devices;
  std::optional<std::int32_t> progress;
  std::optional<ResultCode> result;  // written only when its code is 0 or more
  std::wstring message;
};

// The name of a public Writer code, WRITER_ERR_UNKNOWN for those LumoBridge
// does not name.
const char* WriterCodeName(std::int32_t code);

// The line's bytes, closing line feed included.
std::string FormatEventLine(const EventLine& event);

// Writes the line with one write to the standard output handle.
void EmitEvent(const EventLine& event);

// A "completed" failure with default options, no match and no device list;
// returns the code.
std::int32_t EmitError(std::int32_t code, const std::wstring& message);
