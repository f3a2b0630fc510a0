/*
 * Checks the command line, loads Writer, matches a target display and flashes the firmware,
 * emitting one event line at each stage. RunEvent fills the fields every line shares from a
 * ProgressContext. That context lives on RunUpgradeCommand's stack and its address goes to Writer
 * as the callback context, so OnWriterProgress can repeat the options and match in each progress
 * line. Each check that fails returns through EmitError with a Writer result code.
 */
#include "upgrade_command.h"

#include <windows.h>

#include <string>

#include "bridge_text.h"
#include "event_line.h"
#include "writer_binding.h"

namespace {

// What the progress callback needs to repeat in each line.
struct ProgressContext {
  BridgeOptions options;
  MatchResult match;
  DeviceListing devices;
};

EventLine RunEvent(const char* kind, bool success, const ProgressContext& context) {
  EventLine event;
  event.kind = kind;
  event.success = success;
  event.options = context.options;
  event.match = context.match;
  return event;
}

void __cdecl OnWriterProgress(const WriterProgress* progress, void* contextPointer) {
  if (!progress || !contextPointer) return;
  try {
    const auto& context = *static_cast<const ProgressContext*>(contextPointer);
    EventLine event = RunEvent("progress", true, context);
    // Writer's percent is clamped, so a report of 120 is emitted as 100.
    event.progress = progress->percent > 100 ? 100 : progress->percent;
    event.message = Utf8ToWide(progress->text);
    EmitEvent(event);
  } catch (...) {
    // Nothing may unwind into Writer; the line is lost, the update goes on.
  }
}

std::wstring FailureMessage(std::int32_t result) {
  std::wstring message = Utf8ToWide(Writer().getErrorMessage(result));
  // When Writer has no text for a code, the message names the code instead, e.g. 5002 yields the
  // fallback text ending in 5002.
  if (message.empty()) message = L"Lumo 固件烧录失败，错误码：" + std::to_wstring(result);
  return message;
}

}  // namespace

std::int32_t RunUpgradeCommand(int argc, const wchar_t* const argv[]) {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  const BridgeOptions options = ParseBridgeOptions(argc, argv);

  if (!SameTextIgnoringCase(options.command, L"upgrade"))
    return EmitError(WRITER_ERR_INVALID_PARAMETER, L"仅支持 upgrade 命令。");
  if (options.firmwarePath.empty()) return EmitError(WRITER_ERR_INVALID_PARAMETER, L"固件文件路径不能为空。");
  if (GetFileAttributesW(options.firmwarePath.c_str()) == INVALID_FILE_ATTRIBUTES)
    return EmitError(WRITER_ERR_FILE_NOT_FOUND, L"未找到固件文件。");
  // Writer takes the path in the ANSI code page; one it cannot carry would
  // name another file, or none.
  const auto ansiPath = AnsiPathOf(options.firmwarePath);
  if (!ansiPath) return EmitError(WRITER_ERR_INVALID_PARAMETER, L"固件文件路径无法用系统代码页表示。");
  if (options.requestedIndex < 0) return EmitError(WRITER_ERR_INVALID_PARAMETER, L"显示器索引不能小于 0。");

  // LoadWriter leaves the system's last error set on failure, so the number shown is the load or
  // bind failure's own code.
  if (!LoadWriter())
    return EmitError(WRITER_ERR_UNKNOWN, L"Lumo Writer.dll 加载失败，错误码：" + std::to_wstring(GetLastError()));

  const std::vector<BridgeMonitor> displays = QueryMonitors();
  if (displays.empty()) return EmitError(WRITER_ERR_NO_DISPLAY_FOUND, L"Lumo 未检测到可烧录的显示器。");
  const auto match = MatchTargetMonitor(displays, options);
  if (!match) return EmitError(WRITER_ERR_INVALID_PARAMETER, L"Lumo 无法根据显示器名称和请求索引匹配目标显示器。");

  // The context must outlive updateFirmware, since Writer calls back with its address during the
  // update.
  ProgressContext context{options, *match,
                                DeviceListing{static_cast<std::int32_t>(displays.size()), FormatDeviceList(displays)}};
  EventLine matched = RunEvent("matched", true, context);
  matched.devices = context.devices;
  matched.message = L"Lumo 目标匹配成功。";
  EmitEvent(matched);

  // Writer is given the matched monitor's own Writer index, not the requested index.
  const std::int32_t result = Writer().updateFirmware(match->monitor.index, ansiPath->c_str(), OnWriterProgress, &context);

  EventLine completed = RunEvent("completed", result == WRITER_SUCCESS, context);
  completed.devices = context.devices;
  // A failed run reports progress 0 whatever the last callback said.
  completed.progress = result == WRITER_SUCCESS ? 100 : 0;
  completed.result = ResultCode{result, WriterCodeName(result)};
  completed.message = result == WRITER_SUCCESS ? L"Lumo 固件烧录完成。" : FailureMessage(result);
  EmitEvent(completed);
  return result;
}
