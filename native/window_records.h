// The visible, titled top-level windows as DisplayKit records them, and how a
// window's program is named.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct WindowRecord {
  HWND window;
  std::wstring title;
  std::wstring appName;    // empty when the process's image path cannot be read
  std::wstring imagePath;
  DWORD processId;
};

// Shortcut names by their exact target path.
using ShortcutNames = std::unordered_map<std::wstring, std::wstring>;

// One list for both sides. A listing holds the lock from emptying the list
// to reading it, so that listings on two threads do not fill it together.
extern std::vector<WindowRecord>& WindowRecordList;
extern std::recursive_mutex WindowRecordListMutex;

// The Start-menu shortcuts that name programs, for one listing: each folder
// is walked at most once, by the first window that needs it, and every later
// window is answered from that walk.
class StartMenuShortcuts {
 public:
  // The name of the last shortcut to `target` in the user's folder, else in
  // the common one; empty when neither has one.
  std::wstring NameOf(const std::wstring& target);

 private:
  struct Folder {
    bool walked = false;
    ShortcutNames names;
  };
  static const std::wstring* Find(Folder& folder, int folderId, const std::wstring& target);

  Folder user_, common_;
};

// The EnumWindows callback that appends a record; `shortcuts` is the
// listing's StartMenuShortcuts. Always TRUE.
BOOL CALLBACK EnumWindowsProc(HWND window, LPARAM shortcuts);
// Empties the list and refills it in the order of EnumWindows; the caller
// holds WindowRecordListMutex.
void RefillWindowRecordList();

// The program name of the window: the name of the last Start-menu shortcut
// to its executable (the user's folder first, then the common one), else the
// executable's file name with its extension; empty when the executable's
// path cannot be read.
std::wstring GetAppNameForWindow(HWND window, StartMenuShortcuts& shortcuts);
// The same for one window on its own.
std::wstring GetAppNameForWindow(HWND window);
// Searches `folder` and its subfolders for shortcuts and sets, for each
// target path, the name of the last one found, without its extension.
void FindShortcutTarget(const std::wstring& folder, ShortcutNames& names);
