// When a failed phase runs again, and how long the orchestrator waits first.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "writer/core/error_code.h"

namespace writer::orchestration {

// (attempt, maximum attempts, error code), after each decision on a retryable code.
using RetryCallback = std::function<void(std::int32_t attempt, std::int32_t maxAttempts, std::int32_t code)>;

class IRetryStrategy {
 public:
  virtual ~IRetryStrategy() = default;
  // Whether the phase runs again after its `attempt`-th run (from 1) failed with `code`.
  virtual bool ShouldRetry(std::int32_t attempt, core::ErrorCode code) = 0;
  virtual std::chrono::milliseconds GetDelay(std::int32_t attempt) const = 0;
  virtual std::int32_t GetMaxAttempts() const = 0;
  virtual void OnRetry() = 0;
  virtual void SetCallback(RetryCallback callback) = 0;
};

// Three runs in all, 100 ms apart, for the codes a second try may cure.
class DefaultRetryStrategy final : public IRetryStrategy {
 public:
  bool ShouldRetry(std::int32_t attempt, core::ErrorCode code) override;
  std::chrono::milliseconds GetDelay(std::int32_t /*attempt*/) const override { return delay_; }
  std::int32_t GetMaxAttempts() const override { return maxAttempts_; }
  void OnRetry() override {}
  void SetCallback(RetryCallback callback) override { callback_ = std::move(callback); }

  static bool IsRetryable(core::ErrorCode code);

 private:
  std::int32_t maxAttempts_ = 3;
  std::chrono::milliseconds delay_{100};
  RetryCallback callback_;
};

}  // namespace writer::orchestration
