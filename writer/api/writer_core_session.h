// The object behind a WriterCoreSession handle: one target display, its
// transport and protocol, and the orchestrator that updates it. The last
// error, the phase and the running flag may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "writer/api/writer_api.h"
#include "writer/api/writer_phase.h"
#include "writer/core/transport.h"
#include "writer/orchestration/flashing_orchestrator.h"

namespace writer::api {

class WriterCoreSessionImpl {
 public:
  WriterCoreSessionImpl();
  ~WriterCoreSessionImpl();
  WriterCoreSessionImpl(const WriterCoreSessionImpl&) = delete;
  WriterCoreSessionImpl& operator=(const WriterCoreSessionImpl&) = delete;

  void SetProgressCallback(WriterCoreProgressCallback callback, void* context);
  void SetErrorCallback(WriterCoreErrorCallback callback, void* context);

  // Finds the display (the index plays no part) and prepares its transport,
  // protocol and chip databases.
  WriterResult SetTargetDevice(std::int32_t index);
  WriterResult Initialize();
  WriterResult LoadRules(const char* rulesPath);
  WriterResult LoadFirmware(const char* firmwarePath);
  // Runs all nine phases.
  WriterResult ExecuteFlashing();
  // Enters a phase and checks that the transport is connected.
  WriterResult EnterCheckedPhase(WriterPhase phase);
  // Phase 12, a disconnect, phase 0.
  void Deinitialize();

  void SetPhase(WriterPhase phase) { phase_.exchange(phase); }
  WriterPhase GetCurrentPhase() const { return phase_.load(); }
  bool IsRunning() const { return running_.load(); }
  WriterResult GetLastError() const { return lastError_.load(); }

 private:
  // Last error and phase Error, and the code back for the caller.
  WriterResult Fail(WriterResult code);
  WriterResult FinishRun(WriterResult code);
  void DisconnectTransport();
  void OnProgress(const orchestration::ProgressInfo& info);
  void OnError(core::ErrorCode code, const std::string& message);

  std::unique_ptr<orchestration::FlashingOrchestrator> orchestrator_;
  std::shared_ptr<core::ITransport> transport_;
  WriterCoreProgressCallback progressCallback_ = nullptr;
  void* progressContext_ = nullptr;
  WriterCoreErrorCallback errorCallback_ = nullptr;
  void* errorContext_ = nullptr;
  std::atomic<WriterResult> lastError_{WRITER_SUCCESS};
  std::atomic<WriterPhase> phase_{WriterPhase::Idle};
  std::atomic<bool> running_{false};
  std::int32_t targetIndex_ = 0;
  std::string lastPhaseName_;
  std::string lastMessage_;
};

}  // namespace writer::api
