/*
 * Builds the shared list of visible, titled top-level windows and names each window's program. A
 * refill empties the list and lets EnumWindows append one record per accepted window. A window's
 * name comes from the Start-menu shortcuts that target its executable, walked at most once per
 * refill through StartMenuShortcuts, else from the executable's file name. Shortcut targets are
 * read through shell-link COM objects, so the calling thread needs COM entered.
 */
#include "window_records.h"

#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <array>

#include "library_globals.h"

std::vector<WindowRecord>& WindowRecordList = NewLibraryGlobal<std::vector<WindowRecord>>();
std::recursive_mutex WindowRecordListMutex;

namespace {

// Shells' own windows, never a program the caller places.
constexpr std::array<const wchar_t*, 6> kSkippedClasses = {
    L"Shell_TrayWnd", L"Progman", L"WorkerW", L"ApplicationFrameWindow", L"CabinetWClass", L"Windows.UI.Core.CoreWindow"};

// GetClassNameW truncates a class name longer than the buffer, and a truncated name matches none
// of the skipped names.
bool IsSkippedClass(HWND window) {
  wchar_t className[256] = {};
  if (!GetClassNameW(window, className, 256)) return false;
  for (const wchar_t* skipped : kSkippedClasses)
    if (std::wstring_view(className) == skipped) return true;
  return false;
}

// Opens the window's process to read its main module path. Empty comes back when the process
// cannot be opened or the read fails, since length is then 0.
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

// The target path of a shortcut file; empty when it cannot be read.
std::wstring ShortcutTargetOf(const std::wstring& file) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return {};
  std::wstring target;
  IPersistFile* persist = nullptr;
  // Load reads the .lnk file into the link object and GetPath answers its target. Any failed step
  // leaves the target empty.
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

// The first lookup marks the folder as walked before walking it. A folder whose path cannot be got
// is therefore not tried again in the same listing.
const std::wstring* StartMenuShortcuts::Find(Folder& folder, int folderId, const std::wstring& target) {
  if (!folder.walked) {
    folder.walked = true;
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK)
      FindShortcutTarget(path, folder.names);
  }
  const auto found = folder.names.find(target);
  return found == folder.names.end() ? nullptr : &found->second;
}

std::wstring StartMenuShortcuts::NameOf(const std::wstring& target) {
  // A user shortcut with an empty name, such as one whose file is just ".lnk", falls through to
  // the common folder. A common shortcut is returned even when its name is empty.
  if (const std::wstring* name = Find(user_, CSIDL_STARTMENU, target); name && !name->empty()) return *name;
  if (const std::wstring* name = Find(common_, CSIDL_COMMON_STARTMENU, target)) return *name;
  return {};
}

BOOL CALLBACK EnumWindowsProc(HWND window, LPARAM shortcuts) {
  if (!IsWindow(window) || !IsWindowVisible(window)) return TRUE;
  if (IsSkippedClass(window)) return TRUE;
  wchar_t title[256] = {};
  const int titleLength = GetWindowTextW(window, title, 256);
  // Untitled windows are dropped, and a title longer than 255 characters is cut.
  if (titleLength == 0) return TRUE;

  WindowRecord record{window, std::wstring(title, titleLength), {}, {}, 0};
  GetWindowThreadProcessId(window, &record.processId);
  // A process that cannot be opened still gets a record, with an empty image path and name.
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, record.processId)) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
      // After the call, size holds the characters written, without the NUL.
      record.imagePath.assign(path, size);
      // The name comes from ModulePathOf, which opens the process again with wider rights. appName
      // can therefore be empty even when imagePath was read.
      record.appName = GetAppNameForWindow(window, *reinterpret_cast<StartMenuShortcuts*>(shortcuts));
    }
    CloseHandle(process);
  }
  WindowRecordList.push_back(std::move(record));
  return TRUE;
}

// A new StartMenuShortcuts is made for each refill, so shortcuts added since the last listing are
// seen.
void RefillWindowRecordList() {
  WindowRecordList.clear();
  StartMenuShortcuts shortcuts;
  EnumWindows(EnumWindowsProc, reinterpret_cast<LPARAM>(&shortcuts));
}

std::wstring GetAppNameForWindow(HWND window, StartMenuShortcuts& shortcuts) {
  const std::wstring path = ModulePathOf(window);
  if (path.empty()) return {};
  if (std::wstring name = shortcuts.NameOf(path); !name.empty()) return name;
  const auto separator = path.find_last_of(L"\\/");
  // A path with no separator is returned whole.
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring GetAppNameForWindow(HWND window) {
  StartMenuShortcuts shortcuts;
  return GetAppNameForWindow(window, shortcuts);
}

void FindShortcutTarget(const std::wstring& folder, ShortcutNames& names) {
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
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) FindShortcutTarget(full, names);
    } else if (entryName.find(L".lnk") != std::wstring::npos) {
      // A later shortcut to the same target names it instead.
      if (const std::wstring target = ShortcutTargetOf(full); !target.empty())
        names[target] = entryName.size() < 4 ? entryName : entryName.substr(0, entryName.size() - 4);
    }
  } while (FindNextFileW(search, &entry));
  // Closes the search handle once FindNextFileW reports that no entries remain.
  FindClose(search);
}
