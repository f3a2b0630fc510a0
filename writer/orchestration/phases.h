// The nine phases of a firmware update, in the order the orchestrator runs them.
#pragma once

#include "writer/orchestration/phase_handler.h"

namespace writer::orchestration {

class InitializationPhase final : public PhaseHandlerBase {
 public:
  InitializationPhase() : PhaseHandlerBase("Initialization", FlashingPhase::Initializing, false) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

// Loads nothing: no rules file is read anywhere.
class LoadRulesPhase final : public PhaseHandlerBase {
 public:
  LoadRulesPhase() : PhaseHandlerBase("Load Rules", FlashingPhase::LoadingRules, true) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

class LoadFirmwarePhase final : public PhaseHandlerBase {
 public:
  LoadFirmwarePhase() : PhaseHandlerBase("Load Firmware", FlashingPhase::LoadingFirmware, false) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

// Enters ISP mode, identifies the MCU and the flash; the device stays in ISP mode.
class DetectInterfacePhase final : public PhaseHandlerBase {
 public:
  DetectInterfacePhase() : PhaseHandlerBase("Detect Interface", FlashingPhase::DetectingInterface, false) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

class CheckPermissionPhase final : public PhaseHandlerBase {
 public:
  CheckPermissionPhase() : PhaseHandlerBase("Check Permission", FlashingPhase::CheckingPermission, true) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

// Leaves the flash unprotected for programming.
class SetupResourcesPhase final : public PhaseHandlerBase {
 public:
  SetupResourcesPhase() : PhaseHandlerBase("Setup Resources", FlashingPhase::SettingUpResources, false) {}
  core::ErrorCode Execute(FlashingContext& context) override;
  core::ErrorCode Cleanup(FlashingContext& context) override;
};

// Saves the FE2P settings area; runs only when one was detected.
class BackupDataPhase final : public PhaseHandlerBase {
 public:
  BackupDataPhase() : PhaseHandlerBase("Backup Data", FlashingPhase::BackingUpData, true) {}
  bool ShouldSkip(const FlashingContext& context) const override;
  core::ErrorCode Execute(FlashingContext& context) override;
};

// Erases the chip, then writes and checks every page.
class ExecuteFlashingPhase final : public PhaseHandlerBase {
 public:
  ExecuteFlashingPhase() : PhaseHandlerBase("Execute Flashing", FlashingPhase::Programming, false) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

// Protects the flash again and leaves ISP mode.
class DeinitializePhase final : public PhaseHandlerBase {
 public:
  DeinitializePhase() : PhaseHandlerBase("Deinitialize", FlashingPhase::Deinitializing, false) {}
  core::ErrorCode Execute(FlashingContext& context) override;
};

// The manufacturer byte that ProtectFlash and UnprotectFlash take: the JEDEC
// manufacturer of the known vendors, else 0.
std::uint8_t FlashVendorByte(const std::optional<domain::FlashInfo>& flash);

}  // namespace writer::orchestration
