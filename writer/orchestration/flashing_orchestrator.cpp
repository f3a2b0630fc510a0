/*
 * Drives a run. Run executes the registered phases in order on the shared context, skips those
 * whose ShouldSkip returns true, and stops at the first phase that still fails after
 * ExecutePhaseWithRetry. Running, cancellation and the current phase are atomics, so other threads
 * can watch and cancel. Cancellation is checked only between phases. The setters only fill the
 * context and have no locking of their own, so they belong before Run.
 */
#include "writer/orchestration/flashing_orchestrator.h"

#include <windows.h>

#include "writer/core/logger.h"
#include "writer/orchestration/phases.h"

namespace writer::orchestration {

using core::ErrorCode;
using core::Log;

// A default retry strategy is in place until SetRetryStrategy replaces it.
FlashingOrchestrator::FlashingOrchestrator() { context_.retryStrategy = std::make_unique<DefaultRetryStrategy>(); }

FlashingOrchestrator::~FlashingOrchestrator() = default;

void FlashingOrchestrator::SetRequest(FlashingRequest request) {
  // The image lives once, in the context: a firmware may be megabytes.
  if (request.firmware) context_.firmware = std::move(request.firmware);
  // A moved-from optional still holds a value; resetting it leaves request_ with no firmware at
  // all.
  request.firmware.reset();
  request_ = std::move(request);
}

void FlashingOrchestrator::SetTransport(std::shared_ptr<core::ITransport> transport) {
  context_.transport = std::move(transport);
}

void FlashingOrchestrator::SetProtocol(std::shared_ptr<protocol::IIspProtocol> protocol) {
  context_.protocol = std::move(protocol);
}

void FlashingOrchestrator::SetProgressCallback(ProgressCallback callback) {
  context_.progressCallback = std::move(callback);
}

void FlashingOrchestrator::SetErrorCallback(ErrorCallback callback) { context_.errorCallback = std::move(callback); }

// A null strategy means a failing phase is never retried.
void FlashingOrchestrator::SetRetryStrategy(std::unique_ptr<IRetryStrategy> strategy) {
  context_.retryStrategy = std::move(strategy);
}

void FlashingOrchestrator::SetMcuDatabase(std::shared_ptr<domain::IMcuDatabaseProvider> database) {
  context_.mcuDatabase = std::move(database);
}

void FlashingOrchestrator::SetFlashDatabase(std::shared_ptr<domain::IFlashDatabaseProvider> database) {
  context_.flashDatabase = std::move(database);
}

void FlashingOrchestrator::SetSkipOptionalPhases(bool skip) {
  skipOptionalPhases_ = skip;
  // Phases read the flag from the context, not from the orchestrator.
  context_.skipOptionalPhases = skip;
}

// Each call appends, so calling it twice would run every phase twice.
void FlashingOrchestrator::RegisterPhases() {
  AddPhase(std::make_unique<InitializationPhase>());
  AddPhase(std::make_unique<LoadRulesPhase>());
  AddPhase(std::make_unique<LoadFirmwarePhase>());
  AddPhase(std::make_unique<DetectInterfacePhase>());
  AddPhase(std::make_unique<CheckPermissionPhase>());
  AddPhase(std::make_unique<SetupResourcesPhase>());
  AddPhase(std::make_unique<BackupDataPhase>());
  AddPhase(std::make_unique<ExecuteFlashingPhase>());
  AddPhase(std::make_unique<DeinitializePhase>());
}

void FlashingOrchestrator::AddPhase(std::unique_ptr<IPhaseHandler> phase) { phases_.push_back(std::move(phase)); }

void FlashingOrchestrator::Cancel() {
  Log().Info("FlashingOrchestrator::Cancel() - cancellation requested");
  // Takes effect only when Run next checks between phases; a phase that is running, including its
  // retries, goes on to its end.
  cancelled_.exchange(true);
}

ErrorCode FlashingOrchestrator::Finish(FlashingPhase phase, ErrorCode result) {
  currentPhase_.store(phase);
  running_.exchange(false);
  return result;
}

ErrorCode FlashingOrchestrator::Run() {
  Log().Info("FlashingOrchestrator::Run() - starting with " + std::to_string(phases_.size()) + " phases");
  // Testing and setting the flag in one step refuses a second run for certain.
  bool idle = false;
  if (!running_.compare_exchange_strong(idle, true)) {
    Log().Warning("FlashingOrchestrator::Run() - already running");
    return ErrorCode::Unknown;
  }
  // A Cancel from before this run is cleared, so it does not stop the new run.
  cancelled_.exchange(false);
  currentPhase_.store(FlashingPhase::Idle);
  context_.lastError = ErrorCode::Success;
  // Resets the progress clamp so that this run's reports start again from 0.
  context_.highestOverallPercent = 0;

  for (const auto& phase : phases_) {
    if (cancelled_.load()) {
      Log().Warning("FlashingOrchestrator::Run() - cancelled");
      // Cancellation has no code of its own and returns Unknown, and the error callback is not
      // called.
      return Finish(FlashingPhase::Error, ErrorCode::Unknown);
    }
    const std::string name = phase->GetName();
    // A skipped phase sends no progress reports, so overall progress jumps past its range.
    if (phase->ShouldSkip(context_)) {
      Log().Debug("FlashingOrchestrator::Run() - skipping phase: " + name);
      continue;
    }
    Log().Info("FlashingOrchestrator::Run() - executing phase: " + name);
    const ErrorCode code = ExecutePhaseWithRetry(*phase);
    if (code != ErrorCode::Success) {
      Log().Error("FlashingOrchestrator::Run() - phase failed: " + name + ", error: " +
                  std::to_string(core::ToInt(code)));
      context_.lastError = code;
      currentPhase_.store(FlashingPhase::Error);
      if (context_.errorCallback) context_.errorCallback(code, "Phase failed: " + name);
      // Cleared after lastError, the Error phase and the error callback, so IsRunning stays true
      // until all three are done.
      running_.exchange(false);
      return code;
    }
    Log().Debug("FlashingOrchestrator::Run() - phase completed: " + name);
  }
  Finish(FlashingPhase::Completed, ErrorCode::Success);
  Log().Info("FlashingOrchestrator::Run() - all phases completed successfully");
  context_.ReportCompleted();
  return ErrorCode::Success;
}

ErrorCode FlashingOrchestrator::ExecutePhaseWithRetry(IPhaseHandler& phase) {
  currentPhase_.store(phase.GetPhase());
  const std::string name = phase.GetName();
  // Attempts are numbered from 1 when passed to ShouldRetry and GetDelay. The loop ends only on
  // success or when the strategy declines.
  for (std::int32_t attempt = 1;; ++attempt) {
    Log().Debug("FlashingOrchestrator::ExecutePhaseWithRetry() - phase: " + name +
                ", attempt: " + std::to_string(attempt));
    const ErrorCode code = phase.Execute(context_);
    if (code == ErrorCode::Success) return code;
    IRetryStrategy* strategy = context_.retryStrategy.get();
    if (!strategy || !strategy->ShouldRetry(attempt, code)) {
      Log().Error("FlashingOrchestrator::ExecutePhaseWithRetry() - phase: " + name + " failed, no more retries");
      return code;
    }
    const std::chrono::milliseconds delay = strategy->GetDelay(attempt);
    Log().Warning("FlashingOrchestrator::ExecutePhaseWithRetry() - phase: " + name + " failed, retrying in " +
                  std::to_string(delay.count()) + "ms (attempt " + std::to_string(attempt) + ")");
    // Blocks the running thread for the whole delay, and Cancel is not checked here.
    Sleep(static_cast<DWORD>(delay.count()));
    // OnRetry runs after the delay and before the next attempt.
    strategy->OnRetry();
  }
}

}  // namespace writer::orchestration
