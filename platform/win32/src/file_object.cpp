/*
 * Keeps the open files behind HANDLEs and checks new opens against their Windows share modes. Each
 * FileObject stores its rights in specific form, plus the device and inode fstat gave when it was
 * created. SharingAllows stats the path and asks every FileObject on that device and inode whether
 * it admits the new open, checking in both directions. Callers hold LockSharing from the check
 * through the open, rename or delete, so no other open comes between them.
 */
#include "file_object.h"

#include <sys/stat.h>
#include <unistd.h>

namespace winapi {

namespace {
// Rights that need FILE_SHARE_READ from other opens.
constexpr DWORD kReadRights = FILE_READ_DATA | FILE_EXECUTE;
// Rights that need FILE_SHARE_WRITE from other opens.
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA;
}  // namespace

// Rights are stored after SpecificAccess, so the checks compare only specific bits. If fstat
// fails, the identity stays 0 and 0.
FileObject::FileObject(int fd, bool ownsFd, std::string hostPath, DWORD access, DWORD share, bool deleteOnClose)
    : fd_(fd), ownsFd_(ownsFd), hostPath_(std::move(hostPath)), access_(SpecificAccess(access)), share_(share),
      deleteOnClose_(deleteOnClose) {
  struct stat st;
  if (fstat(fd_, &st) == 0) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
  }
}

FileObject::~FileObject() {
  // The name is removed before the descriptor is closed. A standard stream's descriptor is left
  // open.
  if (deleteOnClose_) unlink(hostPath_.c_str());
  if (ownsFd_) close(fd_);
}

bool FileObject::Admits(DWORD access, DWORD share) const {
  access = SpecificAccess(access);
  const auto conflicts = [](DWORD rights, DWORD otherShare) {
    return ((rights & kReadRights) && !(otherShare & FILE_SHARE_READ)) ||
           ((rights & kWriteRights) && !(otherShare & FILE_SHARE_WRITE)) ||
           ((rights & DELETE) && !(otherShare & FILE_SHARE_DELETE));
  };
  // Both directions are checked. Example: an open with GENERIC_READ that shares only
  // FILE_SHARE_READ refuses a new GENERIC_WRITE open, because its share lacks FILE_SHARE_WRITE. It
  // also refuses a new open that does not share read, because it reads itself.
  return !conflicts(access, share_) && !conflicts(access_, share);
}

DWORD SpecificAccess(DWORD access) {
  if (access & GENERIC_READ) access |= FILE_GENERIC_READ;
  if (access & GENERIC_WRITE) access |= FILE_GENERIC_WRITE;
  if (access & GENERIC_EXECUTE) access |= FILE_GENERIC_EXECUTE;
  if (access & GENERIC_ALL) access |= FILE_ALL_ACCESS;
  // The generic bits are dropped once they are expanded. For example, GENERIC_READ alone comes
  // back as FILE_GENERIC_READ.
  return access & ~static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

std::unique_lock<std::mutex> LockSharing() {
  // A single lock covers every file and path.
  static std::mutex sharing;
  return std::unique_lock(sharing);
}

bool SharingAllows(const std::string& hostPath, DWORD access, DWORD share) {
  struct stat st;
  // A path that does not exist yet has no opens to conflict with.
  if (stat(hostPath.c_str(), &st) != 0) return true;
  bool allowed = true;
  ForEachObject([&](KernelObject& object) {
    // Standard streams never match, because IsFile needs an owned descriptor.
    if (auto* file = dynamic_cast<FileObject*>(&object); file && file->IsFile(st.st_dev, st.st_ino))
      allowed = allowed && file->Admits(access, share);
  });
  if (!allowed) SetLastError(ERROR_SHARING_VIOLATION);
  return allowed;
}

}  // namespace winapi
