// One phase of a firmware update. The orchestrator runs a phase again from
// its beginning when it fails with a retryable code.
#pragma once

#include <string>

#include "writer/core/error_code.h"
#include "writer/orchestration/flashing_context.h"
#include "writer/orchestration/flashing_phase.h"

namespace writer::orchestration {

class IPhaseHandler {
 public:
  virtual ~IPhaseHandler() = default;
  virtual std::string GetName() const = 0;
  virtual FlashingPhase GetPhase() const = 0;
  virtual bool IsOptional() const = 0;
  virtual bool ShouldSkip(const FlashingContext& context) const = 0;
  virtual core::ErrorCode Execute(FlashingContext& context) = 0;
  // Never called by the orchestrator.
  virtual core::ErrorCode Cleanup(FlashingContext& context) = 0;
};

class PhaseHandlerBase : public IPhaseHandler {
 public:
  PhaseHandlerBase(std::string name, FlashingPhase phase, bool optional)
      : name_(std::move(name)), phase_(phase), optional_(optional) {}

  std::string GetName() const override { return name_; }
  FlashingPhase GetPhase() const override { return phase_; }
  bool IsOptional() const override { return optional_; }
  bool ShouldSkip(const FlashingContext& context) const override {
    return optional_ && context.skipOptionalPhases;
  }
  core::ErrorCode Cleanup(FlashingContext& /*context*/) override { return core::ErrorCode::Success; }

 private:
  std::string name_;
  FlashingPhase phase_;
  bool optional_;
};

}  // namespace writer::orchestration
