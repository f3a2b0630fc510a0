// An open file, folder or standard stream behind a HANDLE.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

#include "handle_table.h"

namespace winapi {

class FileObject : public KernelObject {
 public:
  FileObject(int fd, bool ownsFd, std::string hostPath, DWORD access, DWORD share, bool deleteOnClose);
  ~FileObject() override;

  int Fd() const { return fd_; }
  bool CanRead() const { return access_ & FILE_READ_DATA; }
  bool CanWrite() const { return access_ & (FILE_WRITE_DATA | FILE_APPEND_DATA); }
  bool Grants(DWORD rights) const { return (access_ & rights) == rights; }
  // Whether this open lets another open the same file with `access` and
  // `share`, by the sharing rules of Windows.
  bool Admits(DWORD access, DWORD share) const;
  bool IsStandardStream() const { return !ownsFd_; }
  bool IsFile(dev_t device, ino_t inode) const { return ownsFd_ && device_ == device && inode_ == inode; }

 private:
  int fd_;
  bool ownsFd_;  // the standard streams stay open for the C runtime
  std::string hostPath_;
  DWORD access_;
  DWORD share_;
  bool deleteOnClose_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// The specific rights that GENERIC_READ, GENERIC_WRITE, ... stand for.
DWORD SpecificAccess(DWORD access);
// Whether every open of the file `hostPath` admits a new open with `access`
// and `share`; answers ERROR_SHARING_VIOLATION when one does not.
bool SharingAllows(const std::string& hostPath, DWORD access, DWORD share);
// Held from a sharing check to what it allows (an open, a rename or delete of
// a name), so that no other open comes between them.
[[nodiscard]] std::unique_lock<std::mutex> LockSharing();

}  // namespace winapi
