/*
 * Decides whether the orchestrator runs a failed phase again. A code qualifies only if IsRetryable
 * lists it: the transport, ISP-entry, checksum, erase, program and verify failures. It is then
 * retried only while the attempt that just failed is below the maximum. The callback hears every
 * decision on a qualifying code, whether that decision is to retry or to stop.
 */
#include "writer/orchestration/retry_strategy.h"

#include <string>

#include "writer/core/logger.h"

namespace writer::orchestration {

using core::ErrorCode;
using core::Log;

bool DefaultRetryStrategy::IsRetryable(ErrorCode code) {
  switch (code) {
    case ErrorCode::ConnectionFailed:
    case ErrorCode::I2cTimeout:
    case ErrorCode::I2cNack:
    case ErrorCode::TransportNotConnected:
    case ErrorCode::ChecksumMismatch:
    case ErrorCode::IspModeFailed:
    case ErrorCode::EraseFailed:
    case ErrorCode::ProgramFailed:
    case ErrorCode::VerifyFailed:
      return true;
    default:
      return false;
  }
}

bool DefaultRetryStrategy::ShouldRetry(std::int32_t attempt, ErrorCode code) {
  Log().Debug("DefaultRetryStrategy::ShouldRetry() - attempt: " + std::to_string(attempt) +
              ", error: " + std::to_string(core::ToInt(code)));
  // Attempts are counted from 1, so zero, a negative count or a success never leads to a retry.
  if (attempt <= 0 || code == ErrorCode::Success) return false;
  if (!IsRetryable(code)) {
    Log().Debug("DefaultRetryStrategy::ShouldRetry() - permanent error, no retry");
    return false;
  }
  // With the default maximum of 3, attempts 1 and 2 retry and attempt 3 stops, which gives three
  // runs in all.
  const bool retry = attempt < maxAttempts_;
  if (retry)
    Log().Info("DefaultRetryStrategy::ShouldRetry() - will retry, attempt " + std::to_string(attempt) + "/" +
               std::to_string(maxAttempts_));
  else
    Log().Warning("DefaultRetryStrategy::ShouldRetry() - max attempts reached (" + std::to_string(maxAttempts_) + ")");
  if (callback_) callback_(attempt, maxAttempts_, core::ToInt(code));
  return retry;
}

}  // namespace writer::orchestration
