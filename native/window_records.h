// The visible, titled top-level windows as DisplayKit records them, and how a
// window's program is named.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

struct WindowRecord {
  HWND window;
  std::wstring title;
  std::wstring appName;    // empty when the process's image path cannot be read
  std::wstring imagePath;
  DWORD processId;
};

// One list for both sides. A listing holds the lock from emptying the list
// to reading it, so that listings on two threads do not fill it together.
extern std::vector<WindowRecord> WindowRecordList;
extern std::recursive_mutex WindowRecordListMutex;

// The EnumWindows callback that appends a record; always TRUE.
BOOL CALLBACK EnumWindowsProc(HWND window, LPARAM ignored);
// Empties the list and refills it in the order of EnumWindows; the caller
// holds WindowRecordListMutex.
void RefillWindowRecordList();

// The program name of the window: the name of the last Start-menu shortcut
// to its executable (the user's folder first, then the common one), else the
// executable's file name with its extension; empty when the executable's
// path cannot be read.
std::wstring GetAppNameForWindow(HWND window);
// Searches `folder` and its subfolders for shortcuts to `target`; `name` is
// set to the last one found, without its extension.
void FindShortcutTarget(const std::wstring& folder, const std::wstring& target, std::wstring& name);
