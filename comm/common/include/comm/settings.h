// The plug-in's settings file: a private-profile file with one section per
// plug-in, read again at every detection. With an empty settings path
// nothing is read (every key gives its default) and nothing is written.
#pragma once

#include <afx.h>

extern WCHAR g_szSettingFilePath[MAX_PATH];

// The folder of a module (null: the host executable), with its trailing
// backslash; empty when the module's path has none.
CString GetModuleDirectory(HMODULE module);
// The default settings path: "Setting.ini" in the host executable's folder,
// left empty when that path would not fit in 260 characters.
void InitSettingsPath();

int ReadIntSetting(LPCWSTR key, int defaultValue);
CString ReadTextSetting(LPCWSTR key);
void WriteIntSetting(LPCWSTR key, int value);
void WriteTextSetting(LPCWSTR key, LPCWSTR value);

// Every key of the plug-in's table, with its default and range.
void LoadIniOptions();
void SaveIniOptions();

// "<prefix>DetectedDeviceCount" and "<prefix>DetectedDeviceInfo_<i>".
void WriteDetectedDeviceCount(int count);
void WriteDetectedDeviceInfo(int index, LPCWSTR info);
