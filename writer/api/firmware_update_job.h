// The update that Writer_UpdateFirmware runs: one session driven through its
// steps from connecting to flashing, with the caller's progress callback.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "writer/api/writer_api.h"
#include "writer/api/writer_core_session.h"

namespace writer::api {

class FirmwareUpdateJob {
 public:
  explicit FirmwareUpdateJob(std::unique_ptr<WriterCoreSessionImpl> session);

  WriterCoreSessionImpl& Session() { return *session_; }
  void SetFirmwarePath(std::string path) { firmwarePath_ = std::move(path); }
  void SetRulesPath(std::string path) { rulesPath_ = std::move(path); }
  void SetBackupStep(bool enabled) { backupStep_ = enabled; }
  void SetConfigured(bool configured) { configured_ = configured; }
  // Reports "phase name: message" texts to the caller; null reports nothing.
  void SetProgressCallback(WriterProgressCallback callback, void* context);
  void Cancel() { cancelled_.exchange(true); }

  WriterResult Run();
  WriterResult GetResult() const { return result_.load(); }

 private:
  static void __cdecl UpdateProgressAdapter(const WriterCoreProgressInfo* progress, void* job);
  WriterResult Steps();
  // Phase 12, a disconnect, phase 0, then the result.
  WriterResult Finish(WriterResult result);

  std::unique_ptr<WriterCoreSessionImpl> session_;
  std::string firmwarePath_;
  std::string rulesPath_;
  bool backupStep_ = false;
  bool configured_ = false;
  WriterProgressCallback callback_ = nullptr;
  void* context_ = nullptr;
  std::string progressText_;
  std::atomic<WriterResult> result_{WRITER_SUCCESS};
  std::atomic<bool> cancelled_{false};
};

}  // namespace writer::api
