// The window list and the screen-and-window snapshot documents.
#include <windows.h>

#include "com_scope.h"
#include "config_file.h"
#include "first_device_walk.h"
#include "logging.h"
#include "monitors.h"
#include "text_conversion.h"
#include "window_records.h"

namespace {

// The marker a shortcut of a program run as administrator carries.
constexpr wchar_t kAdministratorMarker[] = L" [\u7BA1\u7406\u5458]";  // " [管理员]"

// The monitor id the walk looks for, and the document that receives its geometry.
struct ScreenSnapshotContext {
  std::wstring wantedId;
  nlohmann::json document;
};

// Writes the size and origin of the first display monitor that ShowsFirstDevice accepts, then
// stops the walk. When none is accepted, the document gets no screen members. rcWork is the work
// area, which leaves out the taskbar.
BOOL CALLBACK ScreenInfoMonitorEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
  auto& snapshot = *reinterpret_cast<ScreenSnapshotContext*>(context);
  MONITORINFOEXW info;
  if (!ShowsFirstDevice(monitor, snapshot.wantedId, info)) return TRUE;
  nlohmann::json& d = snapshot.document;
  d["ScreenWidth"] = info.rcMonitor.right - info.rcMonitor.left;
  d["ScreenHeight"] = info.rcMonitor.bottom - info.rcMonitor.top;
  d["WorkWidth"] = info.rcWork.right - info.rcWork.left;
  d["WorkHeight"] = info.rcWork.bottom - info.rcWork.top;
  d["ScreenX"] = info.rcMonitor.left;
  d["ScreenY"] = info.rcMonitor.top;
  return FALSE;
}

std::uintptr_t HandleValue(HWND window) { return reinterpret_cast<std::uintptr_t>(window); }

}  // namespace

// Lists each program name once, in the order EnumWindows gave. COM is entered first, so the
// shortcut reads made during the refill run inside an apartment.
std::wstring QLMMonitors::GetWinList() {
  const ComScope com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  LogComFailure(com);
  std::lock_guard lock(WindowRecordListMutex);
  RefillWindowRecordList();
  nlohmann::json document;
  for (const WindowRecord& record : WindowRecordList) {
    std::wstring name = record.appName;
    // Only the first administrator marker in the name is erased.
    if (const auto marker = name.find(kAdministratorMarker); marker != std::wstring::npos)
      name.erase(marker, std::char_traits<wchar_t>::length(kAdministratorMarker));
    const nlohmann::json entry = WStringToUtf8(name);
    // A linear search drops repeated names, so each name keeps the place of its first window. With
    // no windows the document stays null.
    if (document.is_null() || std::find(document.begin(), document.end(), entry) == document.end())
      document.push_back(entry);
  }
  return Utf8ToWString(CompactJson(document));
}

// Builds the screen geometry of the monitor, the visible recorded windows with their handle
// values, and the foreground window's handle, which need not be in the list.
std::wstring QLMMonitors::GetSnap(const std::wstring& monitorId) {
  std::lock_guard lock(WindowRecordListMutex);
  const ComScope com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  LogComFailure(com);
  RefillWindowRecordList();

  ScreenSnapshotContext context{monitorId, nlohmann::json::object()};
  EnumDisplayMonitors(nullptr, nullptr, ScreenInfoMonitorEnumProc, reinterpret_cast<LPARAM>(&context));
  nlohmann::json document = std::move(context.document);
  document["WinList"] = nlohmann::json::array();
  // Visibility is checked again because a window can be hidden after the refill.
  for (const WindowRecord& record : WindowRecordList)
    if (IsWindowVisible(record.window))
      document["WinList"].push_back({{"WinName", WStringToUtf8(record.title)}, {"WinID", HandleValue(record.window)}});
  // GetForegroundWindow returns null when no window is in the foreground, which is written as 0.
  document["WinForeground"] = HandleValue(GetForegroundWindow());
  return Utf8ToWString(CompactJson(document));
}
