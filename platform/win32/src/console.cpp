// The standard handles and console output. Standard output and error are
// the process's file descriptors 1 and 2 whatever they are connected to, so
// WriteConsole writes to them also when they are redirected: wide text as
// UTF-8, narrow text as it is.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "file_object.h"
#include "host_io.h"
#include "layer.h"

namespace {

using winapi::Fail;

// The console's code pages only label the bytes a program writes; the bytes
// reach the terminal unchanged.
std::atomic<UINT> g_outputCodePage{CP_UTF8};
// Only SetConsoleCP writes this value and only GetConsoleCP reads it back; nothing in this file
// applies it to any input.
std::atomic<UINT> g_inputCodePage{CP_UTF8};

// The three handles are made together on the first call and reused by every later one, so a
// program gets the same handle value each time it asks. `fd` must be 0, 1 or 2, which GetStdHandle
// ensures.
HANDLE StandardHandle(int fd) {
  static const HANDLE handles[3] = {
      winapi::AddHandle(std::make_shared<winapi::FileObject>(0, false, "", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false)),
      winapi::AddHandle(std::make_shared<winapi::FileObject>(1, false, "", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false)),
      winapi::AddHandle(std::make_shared<winapi::FileObject>(2, false, "", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false)),
  };
  return handles[fd];
}

// A fixed list of accepted pages. Anything else, 0 included, makes both setters fail with
// ERROR_INVALID_PARAMETER and keeps the current page.
bool IsValidCodePage(UINT codePage) {
  for (UINT known : {37u, 437u, 500u, 708u, 720u, 737u, 775u, 850u, 852u, 855u, 857u, 858u, 860u, 861u, 862u, 863u,
                     864u, 865u, 866u, 869u, 874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u,
                     1256u, 1257u, 1258u, 1361u, 10000u, 20127u, 20866u, 20936u, 21866u, 28591u, 28592u, 28605u,
                     54936u, 65000u, 65001u})
    if (codePage == known) return true;
  return false;
}

// `charsWritten` is zeroed first, so a failed write reports 0. A successful one reports the
// caller's character count, not the byte count. For example, two wide characters that narrow to
// four UTF-8 bytes still report 2.
BOOL WriteConsoleBytes(HANDLE console, const std::string& bytes, DWORD chars, LPDWORD charsWritten) {
  if (charsWritten) *charsWritten = 0;
  const auto object = winapi::HandleAs<winapi::FileObject>(console);
  if (!object) return FALSE;
  // Only the three standard-stream objects are consoles here. A writable handle to an ordinary
  // file is refused.
  if (!object->IsStandardStream() || !object->CanWrite()) return Fail(ERROR_INVALID_HANDLE, FALSE);
  if (!winapi::WriteAll(object->Fd(), bytes.data(), bytes.size())) return Fail(winapi::ErrorFromErrno(errno), FALSE);
  if (charsWritten) *charsWritten = chars;
  return TRUE;
}

}  // namespace

// An unknown selector fails with ERROR_INVALID_HANDLE and INVALID_HANDLE_VALUE. A closed stream
// instead gives a null handle without setting an error.
extern "C" HANDLE WINAPI GetStdHandle(DWORD which) {
  int fd;
  switch (which) {
    case STD_INPUT_HANDLE: fd = 0; break;
    case STD_OUTPUT_HANDLE: fd = 1; break;
    case STD_ERROR_HANDLE: fd = 2; break;
    default: return Fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
  }
  // A process without the stream has no handle for it.
  if (fcntl(fd, F_GETFD) == -1) return nullptr;
  return StandardHandle(fd);
}

extern "C" BOOL WINAPI WriteConsoleW(HANDLE console, const VOID* buffer, DWORD charCount, LPDWORD charsWritten,
                                     LPVOID) {
  // A null buffer is accepted with a zero count and writes nothing.
  if (!buffer && charCount) return Fail(ERROR_NOACCESS, FALSE);
  const std::wstring_view text(static_cast<const wchar_t*>(buffer), buffer ? charCount : 0);
  return WriteConsoleBytes(console, winapi::Narrow(text), charCount, charsWritten);
}

extern "C" BOOL WINAPI WriteConsoleA(HANDLE console, const VOID* buffer, DWORD charCount, LPDWORD charsWritten,
                                     LPVOID) {
  if (!buffer && charCount) return Fail(ERROR_NOACCESS, FALSE);
  const std::string text(static_cast<const char*>(buffer), buffer ? charCount : 0);
  return WriteConsoleBytes(console, text, charCount, charsWritten);
}

extern "C" BOOL WINAPI SetConsoleOutputCP(UINT codePage) {
  if (!IsValidCodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  g_outputCodePage = codePage;
  return TRUE;
}

extern "C" BOOL WINAPI SetConsoleCP(UINT codePage) {
  if (!IsValidCodePage(codePage)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  g_inputCodePage = codePage;
  return TRUE;
}

extern "C" UINT WINAPI GetConsoleOutputCP() { return g_outputCodePage; }
extern "C" UINT WINAPI GetConsoleCP() { return g_inputCodePage; }
