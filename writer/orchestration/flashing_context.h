// The record that the orchestrator owns and every phase reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "writer/core/transport.h"
#include "writer/domain/database_provider.h"
#include "writer/domain/firmware_data.h"
#include "writer/orchestration/progress_info.h"
#include "writer/orchestration/retry_strategy.h"
#include "writer/protocol/isp_protocol.h"

namespace writer::orchestration {

// The FE2P settings area that Backup Data saves; nothing in the system finds one.
struct Fe2pArea {
  std::vector<std::uint8_t> backup;
  std::uint32_t startAddress = 0;
  std::uint32_t size = 0;
  bool detected = false;
};

// Which chips an update may go to; nothing in the system fills one.
struct RuleSet {
  std::vector<std::uint16_t> mcuAllowList;
  std::vector<std::uint16_t> mcuDenyList;
  std::vector<std::uint32_t> flashAllowList;  // JEDEC ids
  std::vector<std::uint32_t> flashDenyList;
};

struct FlashingContext {
  std::shared_ptr<core::ITransport> transport;
  std::shared_ptr<protocol::IIspProtocol> protocol;
  std::optional<domain::FlashInfo> flash;
  std::optional<domain::McuInfo> mcu;
  std::shared_ptr<domain::IMcuDatabaseProvider> mcuDatabase;
  std::shared_ptr<domain::IFlashDatabaseProvider> flashDatabase;
  std::optional<domain::FirmwareData> firmware;
  Fe2pArea fe2p;
  std::optional<RuleSet> rules;
  ProgressCallback progressCallback;
  ErrorCallback errorCallback;
  FlashingPhase progressPhase = FlashingPhase::Idle;
  core::ErrorCode lastError = core::ErrorCode::Success;
  std::uint8_t highestOverallPercent = 0;
  bool skipOptionalPhases = false;
  std::unique_ptr<IRetryStrategy> retryStrategy;

  // Starts a phase for progress purposes.
  void ReportPhase(FlashingPhase phase);
  // One step of the current progress phase.
  void ReportProgress(std::uint32_t current, std::uint32_t total, const std::string& message);
  // The report at the end of a successful run.
  void ReportCompleted();

 private:
  void Deliver(ProgressInfo info);
};

}  // namespace writer::orchestration
