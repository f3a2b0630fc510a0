/*
 * Runs one firmware update on a session it owns. It takes each step in order (connect, optional
 * rules, firmware, interface detection, optional permission phase, resources, optional backup
 * phase, flashing) and stops at the first failure or cancel. After a successful Initialize, every
 * exit goes through Finish, so the session is deinitialized. cancelled_ is checked only between
 * steps. The job's progress callback is fed by an adapter that turns the session's reports into a
 * percent and a text.
 */
#include "writer/api/firmware_update_job.h"


namespace writer::api {

FirmwareUpdateJob::FirmwareUpdateJob(std::unique_ptr<WriterCoreSessionImpl> session) : session_(std::move(session)) {}

void FirmwareUpdateJob::SetProgressCallback(WriterProgressCallback callback, void* context) {
  callback_ = callback;
  context_ = context;
  // The session reports to the adapter with the job as its context; a null callback unregisters
  // the adapter.
  session_->SetProgressCallback(callback ? &UpdateProgressAdapter : nullptr, this);
}

void __cdecl FirmwareUpdateJob::UpdateProgressAdapter(const WriterCoreProgressInfo* progress, void* context) {
  auto& job = *static_cast<FirmwareUpdateJob*>(context);
  if (!job.callback_) return;
  const bool hasName = progress->phaseName != nullptr;
  const bool hasMessage = progress->message != nullptr && *progress->message != '\0';
  // The text lives in the job, so the pointer handed out stays valid for the callback's duration.
  // An empty message counts as absent, so no trailing ": " appears.
  job.progressText_.clear();
  if (hasName) job.progressText_ = progress->phaseName;
  if (hasName && hasMessage) job.progressText_ += ": ";
  if (hasMessage) job.progressText_ += progress->message;
  const WriterProgress record{progress->overallPercent, job.progressText_.empty() ? nullptr : job.progressText_.c_str()};
  job.callback_(&record, job.context_);
}

WriterResult FirmwareUpdateJob::Finish(WriterResult result) {
  session_->Deinitialize();
  return result;
}

WriterResult FirmwareUpdateJob::Steps() {
  // Clears any earlier cancel, so a Cancel made before Run does not stop this run.
  cancelled_.exchange(false);
  if (!configured_) return WRITER_ERR_INVALID_CONFIGURATION;
  WriterCoreSessionImpl& session = *session_;

  // A failed connection needs no disconnect.
  if (const WriterResult code = session.Initialize(); code != WRITER_SUCCESS) return code;
  if (cancelled_.load()) return WRITER_ERR_CANCELLED;

  if (!rulesPath_.empty()) {
    if (const WriterResult code = session.LoadRules(rulesPath_.c_str()); code != WRITER_SUCCESS) return Finish(code);
    if (cancelled_.load()) return Finish(WRITER_ERR_CANCELLED);
  }
  if (const WriterResult code = session.LoadFirmware(firmwarePath_.c_str()); code != WRITER_SUCCESS)
    return Finish(code);
  if (cancelled_.load()) return Finish(WRITER_ERR_CANCELLED);

  if (const WriterResult code = session.EnterCheckedPhase(WriterPhase::DetectingInterface); code != WRITER_SUCCESS)
    return Finish(code);
  if (cancelled_.load()) return Finish(WRITER_ERR_CANCELLED);
  if (!rulesPath_.empty()) {
    session.SetPhase(WriterPhase::CheckingPermission);
    if (cancelled_.load()) return Finish(WRITER_ERR_CANCELLED);
  }
  if (const WriterResult code = session.EnterCheckedPhase(WriterPhase::SettingUpResources); code != WRITER_SUCCESS)
    return Finish(code);
  if (cancelled_.load()) return Finish(WRITER_ERR_CANCELLED);
  if (backupStep_) {
    session.SetPhase(WriterPhase::BackingUpData);
    if (cancelled_.load()) return Finish(WRITER_ERR_CANCELLED);
  }
  const WriterResult code = session.ExecuteFlashing();
  // A cancel raised during flashing overrides whatever flashing returned.
  return Finish(cancelled_.load() ? WRITER_ERR_CANCELLED : code);
}

WriterResult FirmwareUpdateJob::Run() {
  const WriterResult result = Steps();
  // The stored result is what GetResult returns after Run ends.
  result_.exchange(result);
  return result;
}

}  // namespace writer::api
