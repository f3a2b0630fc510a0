/*
 * Appends timestamped lines to a text log, IspLog.txt beside the executable. DebugLog writes only
 * while the EnableDebugLog option is nonzero, and AlwaysLog writes regardless. Both format into
 * the shared g_strLogMessage, then WriteIspLog appends that text to g_strLogFilePath.
 */
#include "comm/isp_log.h"

#include <cstdarg>

#include "comm/comm_option.h"
#include "comm/settings.h"

CString g_strLogFilePath = GetModuleDirectory(nullptr) + L"IspLog.txt";
CString g_strLogMessage;

namespace {

// Formats into the global buffer, so g_strLogMessage afterwards holds the text most recently
// logged through here.
void WriteFormatted(LPCWSTR format, va_list args) {
  g_strLogMessage.FormatV(format, args);
  WriteIspLog(g_strLogFilePath, g_strLogMessage);
}

}  // namespace

CString FormatLogTime(const SYSTEMTIME& time) {
  CString stamp;
  stamp.Format(L"[%04d-%02d-%02d, %02d:%02d:%02d] ", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
               time.wSecond);
  return stamp;
}

void WriteIspLog(LPCWSTR logPath, LPCWSTR message) {
  CStdioFile file;
  // modeNoTruncate keeps earlier lines; if the file cannot be opened, the message is dropped with
  // no report.
  if (!file.Open(logPath, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::typeText)) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  file.SeekToEnd();
  file.WriteString(FormatLogTime(now) + message + L"\n");
  file.Close();
}

bool DebugLogEnabled() { return g_CommOption.EnableDebugLog != 0; }

void LogIfEnabled(LPCWSTR logPath, LPCWSTR message) {
  if (DebugLogEnabled()) WriteIspLog(logPath, message);
}

void DebugLog(LPCWSTR format, ...) {
  if (!DebugLogEnabled()) return;
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
}

void AlwaysLog(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  WriteFormatted(format, args);
  va_end(args);
}
