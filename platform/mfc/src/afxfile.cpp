/*
 * Gives a text-mode file on top of a binary stream member: Open maps the name to a host path and
 * picks stream open flags from the MFC mode bits, WriteString turns wide text into multibyte bytes
 * through the C locale and writes each newline as CR LF itself, and Close resets the stream so the
 * same object can be opened again.
 */
#include <climits>
#include <cwchar>

#include "afx.h"
#include "platform/host_path.h"

CStdioFile::~CStdioFile() { Close(); }

BOOL CStdioFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags) {
  // Closing first drops any earlier file and its error flags, so a failed Open leaves the object
  // closed.
  Close();
  if (!lpszFileName || !*lpszFileName) return FALSE;
  const auto path = platform::HostPath(std::wstring_view(lpszFileName));
  // An empty host path means the name could not be mapped; binary mode is refused, only text mode
  // is served.
  if (path.empty() || (nOpenFlags & typeBinary)) return FALSE;

  // Either write bit makes the stream read-write; input is always opened, so only plain modeRead
  // opens for input alone.
  const UINT access = nOpenFlags & (modeWrite | modeReadWrite);
  std::ios::openmode mode = std::ios::binary | std::ios::in;
  if (access != modeRead) {
    mode |= std::ios::out;
    // Without modeCreate the in|out open below has no trunc, so it fails when the file does not
    // exist.
    if (!(nOpenFlags & modeCreate)) {
      // the file must exist
    } else if (nOpenFlags & modeNoTruncate) {
      // The in|out open that follows keeps the contents, and without this step it would fail on a
      // missing file.
      std::ofstream(path, std::ios::binary | std::ios::app);  // creates a missing file, keeps an existing one
    } else {
      mode |= std::ios::trunc;
    }
  }
  m_stream.open(path, mode);
  if (!m_stream.is_open()) {
    // Clearing the failbit leaves the stream ready for a later Open.
    m_stream.clear();
    return FALSE;
  }
  return TRUE;
}

void CStdioFile::Close() {
  if (m_stream.is_open()) m_stream.close();
  m_stream.clear();
}

ULONGLONG CStdioFile::SeekToEnd() {
  m_stream.seekp(0, std::ios::end);
  const auto at = m_stream.tellp();
  // tellp answers -1 when the stream has failed, reported here as 0.
  return at < 0 ? 0 : static_cast<ULONGLONG>(at);
}

void CStdioFile::WriteString(LPCWSTR lpsz) {
  if (!lpsz || !m_stream.is_open()) return;
  std::string bytes;
  std::mbstate_t state{};
  char buffer[MB_LEN_MAX];
  for (const wchar_t* p = lpsz; *p; ++p) {
    if (*p == L'\n') {
      bytes += "\r\n";
      continue;
    }
    const std::size_t n = std::wcrtomb(buffer, *p, &state);
    // An unrepresentable character becomes '?', and the shift state is reset because it is
    // unspecified after the error.
    if (n == static_cast<std::size_t>(-1)) {
      bytes += '?';
      state = std::mbstate_t{};
    } else {
      bytes.append(buffer, n);
    }
  }
  m_stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CStdioFile::Flush() {
  if (m_stream.is_open()) m_stream.flush();
}
