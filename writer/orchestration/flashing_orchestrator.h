// Runs one firmware update as a fixed sequence of phases over one shared
// context, on the caller's thread: retries a failing phase as its retry
// strategy decides, reports progress and the error that ends a run, and can
// be watched and cancelled from other threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "writer/orchestration/flashing_context.h"
#include "writer/orchestration/phase_handler.h"

namespace writer::orchestration {

struct FlashingRequest {
  std::string firmwarePath;
  std::string rulesPath;
  std::optional<domain::FirmwareData> firmware;
};

class IFlashingOrchestrator {
 public:
  virtual ~IFlashingOrchestrator() = default;
  // Takes the request's firmware into the context (one without firmware keeps
  // the firmware there); keeps the rest of the request.
  virtual void SetRequest(FlashingRequest request) = 0;
  virtual void SetTransport(std::shared_ptr<core::ITransport> transport) = 0;
  virtual void SetProtocol(std::shared_ptr<protocol::IIspProtocol> protocol) = 0;
  virtual void SetProgressCallback(ProgressCallback callback) = 0;
  virtual void SetErrorCallback(ErrorCallback callback) = 0;
  virtual void SetRetryStrategy(std::unique_ptr<IRetryStrategy> strategy) = 0;
  virtual void SetMcuDatabase(std::shared_ptr<domain::IMcuDatabaseProvider> database) = 0;
  virtual void SetFlashDatabase(std::shared_ptr<domain::IFlashDatabaseProvider> database) = 0;
  virtual void SetSkipOptionalPhases(bool skip) = 0;
  virtual core::ErrorCode Run() = 0;
  virtual void Cancel() = 0;
  virtual FlashingPhase GetCurrentPhase() const = 0;
  virtual bool IsRunning() const = 0;
  virtual std::size_t GetPhaseCount() const = 0;
};

class FlashingOrchestrator final : public IFlashingOrchestrator {
 public:
  FlashingOrchestrator();
  ~FlashingOrchestrator() override;

  void SetRequest(FlashingRequest request) override;
  void SetTransport(std::shared_ptr<core::ITransport> transport) override;
  void SetProtocol(std::shared_ptr<protocol::IIspProtocol> protocol) override;
  void SetProgressCallback(ProgressCallback callback) override;
  void SetErrorCallback(ErrorCallback callback) override;
  void SetRetryStrategy(std::unique_ptr<IRetryStrategy> strategy) override;
  void SetMcuDatabase(std::shared_ptr<domain::IMcuDatabaseProvider> database) override;
  void SetFlashDatabase(std::shared_ptr<domain::IFlashDatabaseProvider> database) override;
  void SetSkipOptionalPhases(bool skip) override;
  core::ErrorCode Run() override;
  void Cancel() override;
  FlashingPhase GetCurrentPhase() const override { return currentPhase_.load(); }
  bool IsRunning() const override { return running_.load(); }
  std::size_t GetPhaseCount() const override { return phases_.size(); }

  // Appends the nine phases of a firmware update in their fixed order.
  void RegisterPhases();
  void AddPhase(std::unique_ptr<IPhaseHandler> phase);

 private:
  core::ErrorCode ExecutePhaseWithRetry(IPhaseHandler& phase);
  core::ErrorCode Finish(FlashingPhase phase, core::ErrorCode result);

  std::vector<std::unique_ptr<IPhaseHandler>> phases_;
  FlashingContext context_;
  FlashingRequest request_;
  bool skipOptionalPhases_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<FlashingPhase> currentPhase_{FlashingPhase::Idle};
};

}  // namespace writer::orchestration
