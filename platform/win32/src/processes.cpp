// Other processes of the simulated PC, and this one: OpenProcess grants what
// the desktop's record of the process allows, and the executable's path is
// read through a handle with the rights each call needs.
#include <windows.h>

#include <algorithm>

#include "handle_table.h"
#include "layer.h"
#include "sim/desktop.h"

namespace {

using winapi::Fail;

// Grants needs every bit asked for. For example, a handle holding only
// PROCESS_QUERY_LIMITED_INFORMATION passes Grants(PROCESS_QUERY_LIMITED_INFORMATION) but fails
// Grants(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ).
class ProcessObject : public winapi::KernelObject {
 public:
  ProcessObject(std::wstring imagePath, DWORD granted) : imagePath_(std::move(imagePath)), granted_(granted) {}
  const std::wstring& ImagePath() const { return imagePath_; }
  bool Grants(DWORD rights) const { return (granted_ & rights) == rights; }

 private:
  std::wstring imagePath_;
  DWORD granted_;
};

// The rights held by a handle to this process; a desktop record marked "full" allows them too.
constexpr DWORD kAllRights = 0x001FFFFF;

std::wstring OwnImagePath() {
  std::wstring path(MAX_PATH, L'\0');
  // The result is cut to the count GetModuleFileNameW returns, so a failed call leaves an empty
  // path.
  path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path;
}

}  // namespace

extern "C" HANDLE WINAPI OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
  // This process is opened with every right, whatever desiredAccess asks, even zero.
  if (processId == GetCurrentProcessId())
    return winapi::AddHandle(std::make_shared<ProcessObject>(OwnImagePath(), kAllRights));
  const auto process = sim::Desktop::Get().FindProcess(processId);
  if (!process) return Fail(ERROR_INVALID_PARAMETER, static_cast<HANDLE>(nullptr));
  // An access string other than "full" or "limited" grants nothing, so any nonzero request for
  // that process is denied.
  const DWORD granted = process->access == "full"      ? kAllRights
                        : process->access == "limited" ? static_cast<DWORD>(PROCESS_QUERY_LIMITED_INFORMATION)
                                                       : 0;
  if (!desiredAccess || (desiredAccess & ~granted)) return Fail(ERROR_ACCESS_DENIED, static_cast<HANDLE>(nullptr));
  // The handle keeps only the rights asked for, not all that were allowed. A "full" process opened
  // for PROCESS_QUERY_LIMITED_INFORMATION still fails K32GetModuleFileNameExW.
  return winapi::AddHandle(std::make_shared<ProcessObject>(winapi::Widen(process->imagePath), desiredAccess));
}

// The Win32 form only.
extern "C" BOOL WINAPI QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, PDWORD size) {
  const auto object = winapi::HandleAs<ProcessObject>(process);
  if (!object) return FALSE;
  // The handle is checked first, so a bad handle fails in HandleAs before the flag is looked at.
  if (flags & PROCESS_NAME_NATIVE) return Fail(ERROR_NOT_SUPPORTED, FALSE);
  if (!object->Grants(PROCESS_QUERY_LIMITED_INFORMATION) && !object->Grants(PROCESS_QUERY_INFORMATION))
    return Fail(ERROR_ACCESS_DENIED, FALSE);
  if (!exeName || !size) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  const std::wstring& path = object->ImagePath();
  // On input *size counts the NUL; on output it does not. A 10-character path needs *size of at
  // least 11 and sets it to 10.
  if (path.size() + 1 > *size) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  std::ranges::copy(path, exeName);
  exeName[path.size()] = 0;
  *size = static_cast<DWORD>(path.size());
  return TRUE;
}

// The main module only; a path longer than the buffer is cut to it.
extern "C" DWORD WINAPI K32GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size) {
  const auto object = winapi::HandleAs<ProcessObject>(process);
  if (!object) return 0;
  if (module) return Fail(ERROR_INVALID_HANDLE, 0);
  // Both rights are needed, so a handle opened with only the limited query right fails here.
  if (!object->Grants(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ)) return Fail(ERROR_ACCESS_DENIED, 0);
  if (!fileName || size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
  // The answer is the count CopyCut reports for the text it copied.
  return winapi::CopyCut<WCHAR>(object->ImagePath(), fileName, size);
}
