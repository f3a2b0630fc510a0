// A file's security as the host file's mode: its access list is the mode's
// permission bits, which another file takes from it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "file_object.h"
#include "layer.h"

namespace {

using winapi::Fail;

// What GetSecurityInfo hands out: the list first, so that the list's
// address is the descriptor's.
struct ModeDescriptor {
  ACL dacl{};
  mode_t mode = 0;
};

std::shared_ptr<winapi::FileObject> FileWith(HANDLE handle, DWORD rights) {
  auto file = winapi::HandleAs<winapi::FileObject>(handle);
  if (file && !file->Grants(rights)) return Fail(ERROR_ACCESS_DENIED, std::shared_ptr<winapi::FileObject>());
  return file;
}

}  // namespace

extern "C" DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION which, PSID* owner,
                                        PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
  if (type != SE_FILE_OBJECT || which != DACL_SECURITY_INFORMATION || owner || group || sacl || !descriptor)
    return ERROR_NOT_SUPPORTED;
  const auto file = FileWith(handle, READ_CONTROL);
  struct stat st;
  if (!file) return GetLastError();
  if (fstat(file->Fd(), &st) != 0) return winapi::ErrorFromErrno(errno);
  void* memory = std::malloc(sizeof(ModeDescriptor));
  if (!memory) return ERROR_NOT_ENOUGH_MEMORY;
  auto* made = new (memory) ModeDescriptor{{}, st.st_mode & 07777};
  if (dacl) *dacl = &made->dacl;
  *descriptor = made;
  return ERROR_SUCCESS;
}

extern "C" DWORD WINAPI SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION which, PSID owner,
                                        PSID group, PACL dacl, PACL sacl) {
  const SECURITY_INFORMATION kinds =
      which & ~static_cast<SECURITY_INFORMATION>(PROTECTED_DACL_SECURITY_INFORMATION |
                                                 UNPROTECTED_DACL_SECURITY_INFORMATION);
  if (type != SE_FILE_OBJECT || kinds != DACL_SECURITY_INFORMATION || owner || group || sacl)
    return ERROR_NOT_SUPPORTED;
  const auto file = FileWith(handle, WRITE_DAC);
  if (!file) return GetLastError();
  // No list lets everybody do everything; only a list this layer handed out
  // is known.
  const mode_t mode = dacl ? reinterpret_cast<const ModeDescriptor*>(dacl)->mode : 0666;
  if (fchmod(file->Fd(), mode) != 0) return winapi::ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

extern "C" BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor,
                                                    PSECURITY_DESCRIPTOR_CONTROL control, LPDWORD revision) {
  if (!descriptor || !control || !revision) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  // A mode inherits nothing from its folder: the list is the file's own.
  *control = SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_SELF_RELATIVE;
  *revision = 1;
  return TRUE;
}

extern "C" HLOCAL WINAPI LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
