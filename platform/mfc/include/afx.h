// The class library's core: strings and files.
#pragma once

#include <windows.h>

#include <fstream>

#include "afxstr.h"

class CFile {
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
};

// A file of text lines, in text mode: a written wide text is turned into
// multibyte text by the C runtime's current locale (a character the locale
// cannot represent becomes '?') and each line feed into carriage return and
// line feed, as the Windows C runtime's text mode does.
class CStdioFile : public CFile {
 public:
  CStdioFile() = default;
  CStdioFile(const CStdioFile&) = delete;
  CStdioFile& operator=(const CStdioFile&) = delete;
  ~CStdioFile();

  // The flags combine one mode* access, the share* flags (accepted, not
  // enforced), modeCreate (with modeNoTruncate: keep an existing file) and
  // typeText; typeBinary is refused. The file position starts at the
  // beginning.
  BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags);
  void Close();
  ULONGLONG SeekToEnd();
  // Write failures are not reported.
  void WriteString(LPCWSTR lpsz);
  void Flush();

 private:
  std::fstream m_stream;
};
