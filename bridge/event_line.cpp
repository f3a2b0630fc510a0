/*
 * Builds one JSON object per event by appending members in call order to a string, and writes it
 * to standard output. FormatEventLine always writes the fixed members, adds the match, device and
 * progress groups only when set, and ends with the message. EmitError is the short path for
 * failures: it fills a "completed" event with a code and its name and emits it.
 */
#include "event_line.h"

#include <windows.h>

#include "bridge_text.h"
#include "writer_api.h"

namespace {

// Members are appended as added, with no check for repeated names; names go in unescaped, so
// callers pass literal names only.
class JsonObject {
 public:
  void Text(const char* name, std::wstring_view value) { Member(name, "\"" + JsonEscape(value) + "\""); }
  void Text(const char* name, const char* value) { Member(name, "\"" + JsonEscapeUtf8(value) + "\""); }
  void Number(const char* name, std::int32_t value) { Member(name, IntToString(value)); }
  void Unsigned(const char* name, std::uint32_t value) { Member(name, std::to_string(value)); }
  void Boolean(const char* name, bool value) { Member(name, value ? "true" : "false"); }
  std::string Line() const { return "{" + body_ + "}\n"; }

 private:
  void Member(const char* name, const std::string& value) {
    // A comma goes before every member except the first.
    if (!body_.empty()) body_ += ',';
    body_ += '"';
    body_ += name;
    body_ += "\":";
    body_ += value;
  }
  std::string body_;
};

}  // namespace

const char* WriterCodeName(std::int32_t code) {
  switch (code) {
    case WRITER_SUCCESS: return "WRITER_SUCCESS";
    case WRITER_ERR_CONNECTION_FAILED: return "WRITER_ERR_CONNECTION_FAILED";
    case WRITER_ERR_NO_DISPLAY_FOUND: return "WRITER_ERR_NO_DISPLAY_FOUND";
    case WRITER_ERR_FILE_NOT_FOUND: return "WRITER_ERR_FILE_NOT_FOUND";
    case WRITER_ERR_INVALID_FILE_FORMAT: return "WRITER_ERR_INVALID_FILE_FORMAT";
    case WRITER_ERR_MCU_NOT_FOUND: return "WRITER_ERR_MCU_NOT_FOUND";
    case WRITER_ERR_FLASH_NOT_FOUND: return "WRITER_ERR_FLASH_NOT_FOUND";
    case WRITER_ERR_ERASE_FAILED: return "WRITER_ERR_ERASE_FAILED";
    case WRITER_ERR_PROGRAM_FAILED: return "WRITER_ERR_PROGRAM_FAILED";
    case WRITER_ERR_VERIFY_FAILED: return "WRITER_ERR_VERIFY_FAILED";
    case WRITER_ERR_INVALID_PARAMETER: return "WRITER_ERR_INVALID_PARAMETER";
    default: return "WRITER_ERR_UNKNOWN";
  }
}

std::string FormatEventLine(const EventLine& event) {
  JsonObject json;
  json.Text("kind", event.kind);
  json.Boolean("success", event.success);
  json.Text("monitorId", event.options.monitorId);
  json.Text("sourceName", event.options.sourceName);
  json.Number("requestedIndex", event.options.requestedIndex);
  json.Text("requestedName", event.options.monitorName);
  if (event.match) {
    // Written through an unsigned conversion, so the number printed is the index read as unsigned.
    json.Unsigned("resolvedIndex", static_cast<std::uint32_t>(event.match->monitor.index));
    json.Text("deviceName", event.match->monitor.wideName);
    json.Text("matchStrategy", event.match->strategy);
  }
  if (event.devices) {
    json.Number("deviceCount", event.devices->count);
    json.Text("deviceList", event.devices->list);
  }
  if (event.progress) json.Number("progress", *event.progress);
  // A negative code drops both code and codeName from the line, so EmitError with such a code
  // reports failure without a code.
  if (event.result && event.result->code >= 0) {
    json.Number("code", event.result->code);
    json.Text("codeName", event.result->name);
  }
  json.Text("message", event.message);
  return json.Line();
}

void EmitEvent(const EventLine& event) {
  const std::string line = FormatEventLine(event);
  DWORD written = 0;
  // The line is already UTF-8 bytes, so it is written as is; the result and the count written are
  // not checked.
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::int32_t EmitError(std::int32_t code, const std::wstring& message) {
  EventLine event;
  event.kind = "completed";
  // Progress 0 marks the failed run; success keeps its default of false.
  event.progress = 0;
  event.result = ResultCode{code, WriterCodeName(code)};
  event.message = message;
  EmitEvent(event);
  return code;
}
