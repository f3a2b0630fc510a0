#include "window_records.h"

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <array>

std::vector<WindowRecord> WindowRecordList;
std::recursive_mutex WindowRecordListMutex;

namespace {

// Shells' own windows, never a program the caller places.
constexpr std::array<const wchar_t*, 6> kSkippedClasses = {
    L"Shell_TrayWnd", L"Progman", L"WorkerW", L"ApplicationFrameWindow", L"CabinetWClass", L"Windows.UI.Core.CoreWindow"};

bool IsSkippedClass(HWND window) {
  wchar_t className[256] = {};
  if (!GetClassNameW(window, className, 256)) return false;
  for (const wchar_t* skipped : kSkippedClasses)
    if (std::wstring_view(className) == skipped) return true;
  return false;
}

std::wstring ModulePathOf(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return {};
  wchar_t path[MAX_PATH] = {};
  const DWORD length = K32GetModuleFileNameExW(process, nullptr, path, MAX_PATH);
  CloseHandle(process);
  return std::wstring(path, length);
}

void SearchStartMenu(int folderId, const std::wstring& target, std::wstring& name) {
  wchar_t folder[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder) == S_OK)
    FindShortcutTarget(folder, target, name);
}

// The target path of a shortcut file; empty when it cannot be read.
std::wstring ShortcutTargetOf(const std::wstring& file) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return {};
  std::wstring target;
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0)))
      target = path;
    persist->Release();
  }
  link->Release();
  return target;
}

}  // namespace

BOOL CALLBACK EnumWindowsProc(HWND window, LPARAM) {
  if (!IsWindow(window) || !IsWindowVisible(window)) return TRUE;
  if (IsSkippedClass(window)) return TRUE;
  wchar_t title[256] = {};
  const int titleLength = GetWindowTextW(window, title, 256);
  if (titleLength == 0) return TRUE;

  WindowRecord record{window, std::wstring(title, titleLength), {}, {}, 0};
  GetWindowThreadProcessId(window, &record.processId);
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, record.processId)) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
      record.imagePath.assign(path, size);
      record.appName = GetAppNameForWindow(window);
    }
    CloseHandle(process);
  }
  WindowRecordList.push_back(std::move(record));
  return TRUE;
}

void RefillWindowRecordList() {
  WindowRecordList.clear();
  EnumWindows(EnumWindowsProc, 0);
}

std::wstring GetAppNameForWindow(HWND window) {
  const std::wstring path = ModulePathOf(window);
  if (path.empty()) return {};
  std::wstring name;
  SearchStartMenu(CSIDL_STARTMENU, path, name);
  if (name.empty()) SearchStartMenu(CSIDL_COMMON_STARTMENU, path, name);
  if (name.empty()) {
    const auto separator = path.find_last_of(L"\\/");
    name = separator == std::wstring::npos ? path : path.substr(separator + 1);
  }
  return name;
}

void FindShortcutTarget(const std::wstring& folder, const std::wstring& target, std::wstring& name) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring entryName = entry.cFileName;
    if (entryName == L"." || entryName == L"..") continue;
    const std::wstring full = folder + L"\\" + entryName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or symbolic link may lead back up the tree: searching
      // through it would never end.
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) FindShortcutTarget(full, target, name);
    } else if (entryName.find(L".lnk") != std::wstring::npos && ShortcutTargetOf(full) == target) {
      name = entryName.size() < 4 ? entryName : entryName.substr(0, entryName.size() - 4);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}
