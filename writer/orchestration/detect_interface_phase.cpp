/*
 * Brings the target into ISP mode and identifies its MCU and flash chip, storing both in the
 * context. Each round of the MCU lookup enters ISP mode and reads the id. If the database does not
 * know the id, the round leaves ISP mode and tries again, up to five rounds 500 ms apart. The
 * flash's JEDEC id is then looked up once, and an image larger than a known flash size is refused.
 * Without databases, default descriptions are built from the raw ids, and each failure after the
 * MCU is found leaves ISP mode before returning.
 */
#include <windows.h>

#include <string>

#include "writer/core/logger.h"
#include "writer/orchestration/phases.h"
#include "writer/protocol/isp_protocol_handler.h"

namespace writer::orchestration {

using core::ErrorCode;

namespace {

constexpr int kMcuLookupRounds = 5;
constexpr DWORD kBetweenRoundsMs = 500;
constexpr DWORD kAfterLookupMs = 800;
constexpr std::int32_t kIspSpeedKhz = 100;

}  // namespace

ErrorCode DetectInterfacePhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  if (!context.protocol) return ErrorCode::TransportNotConnected;
  protocol::IIspProtocol& isp = *context.protocol;
  // The bus speed is set before ISP mode is entered; without a transport the current speed stays.
  if (context.transport) context.transport->SetI2cSpeed(kIspSpeedKhz);

  // Rounds count from 0, so round 4 is the fifth and last.
  for (int round = 0;; ++round) {
    context.ReportProgress(1, 4, round == 0 ? std::string("Entering ISP mode")
                                            : "Entering ISP mode (attempt " + std::to_string(round + 1) + ")");
    // A failed entry ends the phase at once instead of using up another round.
    if (isp.EnterIspMode(0) != ErrorCode::Success) return ErrorCode::IspModeFailed;
    context.ReportProgress(2, 4, "Identifying MCU");
    const std::uint16_t mcuId = isp.GetMcuId();
    if (!context.mcuDatabase) {
      context.mcu = domain::MakeDefaultMcuInfo(mcuId);
      break;
    }
    if (auto mcu = context.mcuDatabase->FindByMcuId(mcuId)) {
      context.mcu = std::move(mcu);
      break;
    }
    // Leaving ISP mode here makes each round start with a fresh entry.
    isp.ExitIspMode();
    // After the fifth round the phase fails without sleeping first.
    if (round == kMcuLookupRounds - 1) return ErrorCode::UnknownMcuType;
    Sleep(kBetweenRoundsMs);
  }
  Sleep(kAfterLookupMs);

  // MCU-specific setup only runs when the protocol is an IspProtocolHandler and an MCU is known;
  // other protocol implementations skip it.
  if (auto* handler = dynamic_cast<protocol::IspProtocolHandler*>(&isp); handler && context.mcu)
    handler->InitializeMcu(*context.mcu);

  context.ReportProgress(3, 4, "Detecting Flash");
  const core::Result<std::uint32_t> jedecId = isp.ReadFlashId();
  if (!jedecId) {
    isp.ExitIspMode();
    return ErrorCode::FlashNotFound;
  }
  if (context.flashDatabase) {
    auto flash = context.flashDatabase->FindByJedecId(*jedecId);
    if (!flash) {
      isp.ExitIspMode();
      return ErrorCode::UnknownFlashType;
    }
    context.flash = std::move(flash);
    // The image must fit the part before anything is erased; a retry cannot make it fit.
    if (context.firmware && context.flash->size != 0 && context.firmware->size > context.flash->size) {
      core::Log().Error("DetectInterfacePhase::Execute() - image of " + std::to_string(context.firmware->size) +
                        " bytes is larger than the flash " + context.flash->modelName + " of " +
                        std::to_string(context.flash->size) + " bytes");
      isp.ExitIspMode();
      return ErrorCode::FileTooLarge;
    }
  } else {
    // Splits the JEDEC id into its three low bytes, from high to low: 0xEF4016 gives 0xEF, 0x40
    // and 0x16.
    context.flash = domain::MakeDefaultFlashInfo(static_cast<std::uint8_t>(*jedecId >> 16),
                                                 static_cast<std::uint8_t>(*jedecId >> 8),
                                                 static_cast<std::uint8_t>(*jedecId));
  }
  context.ReportProgress(4, 4, "Interface detected successfully");
  return ErrorCode::Success;
}

}  // namespace writer::orchestration
