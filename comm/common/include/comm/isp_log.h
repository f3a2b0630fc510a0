// The plug-in's log: lines appended to "IspLog.txt" in the host executable's
// folder, each "[YYYY-MM-DD, hh:mm:ss] " + the message, in text mode.
#pragma once

#include <afx.h>

extern CString g_strLogFilePath;  // fixed when the library is loaded
extern CString g_strLogMessage;   // the shared message each line is formatted into

CString FormatLogTime(const SYSTEMTIME& time);
// Appends one line; a line that cannot be written is dropped.
void WriteIspLog(LPCWSTR logPath, LPCWSTR message);
// Whether the option EnableDebugLog is on, the switch of LogIfEnabled and DebugLog.
bool DebugLogEnabled();
// WriteIspLog while debug logging is on.
void LogIfEnabled(LPCWSTR logPath, LPCWSTR message);

// Formats a line into the shared message and writes it while debug logging
// is on (DebugLog) or whatever the switch says (AlwaysLog).
void DebugLog(LPCWSTR format, ...);
void AlwaysLog(LPCWSTR format, ...);
