/*
 * Implements IIspProtocol on top of a transport whose ISP calls do the device work. SetIspMode
 * enters or leaves ISP mode and records the MCU id, and almost every later operation is refused
 * with IspModeFailed until an entry succeeds. The MCU id chooses between the 500-family page and
 * checksum calls and the older ones. The transport platform chooses the AMD page-write mode, the
 * write timing and the command values. Flash commands that have no transport call go out as raw
 * SPI commands, and their answers are read back from scaler SRAM.
 */
#include "writer/protocol/isp_protocol_handler.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "writer/core/hex.h"
#include "writer/core/logger.h"
#include "writer/protocol/mcu_init_plan.h"

namespace writer::protocol {

using core::ErrorCode;
using core::Fail;
using core::Log;
using core::Platform;
using core::Result;

namespace {

// Timing values handed to the library, in its own unit.
constexpr std::int32_t kTimingSpiSetup = 5;
constexpr std::int32_t kTimingChecksum = 5;
constexpr std::int32_t kTimingMultiFunc = 5;
constexpr std::int32_t kTimingSram = 10;
constexpr std::int32_t kTimingDefault = 20;

// Handshake delays given to ISPSetISPMode: a long one on entry and a short one on exit.
constexpr std::int32_t kEnterHandshakeMs = 1000;
constexpr std::int32_t kExitHandshakeMs = 5;
// The pause EnterIspMode takes between failed entry attempts.
constexpr DWORD kEnterRetryDelayMs = 500;

// Where the scaler leaves the answer of a raw SPI command.
constexpr std::uint16_t kSpiAnswerAddress = 0xF880;
// These are the common SPI NOR opcodes: read JEDEC id, read status, write enable, write status and
// sector erase.
constexpr std::uint8_t kSpiReadJedecId = 0x9F;
constexpr std::uint8_t kSpiReadStatus = 0x05;
constexpr std::uint8_t kSpiWriteEnable = 0x06;
constexpr std::uint8_t kSpiWriteStatus = 0x01;
constexpr std::uint8_t kSpiSectorErase = 0x20;

// The bit EnableAmdPageWriteMode ORs into multiFunctionValue_.
constexpr std::uint8_t kAmdPageWriteBit = 0x20;
// The AMD driver moves a 500-family page in four pieces.
constexpr std::uint32_t kAmdPieceSize = 128;
// The size of a ReadPage result, which is half of a 500-family read buffer.
constexpr std::uint32_t kReadPageSize = 256;

// Used only in log text; a value outside the enumerators yields "Unknown".
const char* OperationName(IspModeOperation operation) {
  switch (operation) {
    case IspModeOperation::Exit: return "Exit";
    case IspModeOperation::Enter: return "Enter";
    case IspModeOperation::EepromConfig: return "EepromConfig";
    case IspModeOperation::I2cConfig: return "I2cConfig";
    case IspModeOperation::DeviceOpen: return "DeviceOpen";
  }
  return "Unknown";
}

std::string Code(ErrorCode code) { return std::to_string(core::ToInt(code)); }

// Gives the 256-byte page number truncated to 16 bits, so address 0x12300 gives 0x123, and only
// the first 16 MiB have distinct numbers.
std::uint16_t PageNumber(std::uint32_t address) { return static_cast<std::uint16_t>(address / 256); }

}  // namespace

// Ids that take the ISP500 page, checksum and exit-cleanup paths; any other id uses the older
// calls.
bool IsIsp500FamilyId(std::uint16_t mcuId) {
  switch (mcuId) {
    case 0xA100:
    case 0xA300:
    case 0xA310:
    case 0xA500:
    case 0xA511:
    case 0xA580:
    case 0xA901:
      return true;
    default:
      return false;
  }
}

// The handler shares ownership of the transport and keeps it for its whole lifetime.
IspProtocolHandler::IspProtocolHandler(std::shared_ptr<core::ITransport> transport) : transport_(std::move(transport)) {}

IspProtocolHandler::~IspProtocolHandler() = default;

ErrorCode IspProtocolHandler::SetIspMode(IspModeOperation operation, std::uint16_t* mcuId,
                                         std::span<std::uint8_t> buffer, std::int32_t handshakeDelayMs) {
  Log().Debug(std::string("IspProtocolHandler::SetIspMode() - operation: ") + OperationName(operation) +
              ", handshakeDelayMs: " + std::to_string(handshakeDelayMs));
  // Only Enter and Exit reach the transport; every other operation is refused before any I/O.
  if (operation != IspModeOperation::Enter && operation != IspModeOperation::Exit) {
    Log().Warning("IspProtocolHandler::SetIspMode() - operation not supported");
    return ErrorCode::OperationNotSupported;
  }
  const bool enter = operation == IspModeOperation::Enter;
  // An empty buffer is passed as null, and the buffer length is cut to 8 bits.
  const ErrorCode code = transport_->ISPSetISPMode(enter ? 1 : 0, mcuId, buffer.empty() ? nullptr : buffer.data(),
                                                   static_cast<std::uint8_t>(buffer.size()), handshakeDelayMs);
  // On failure the recorded mode state is left exactly as it was.
  if (code != ErrorCode::Success) {
    Log().Error("IspProtocolHandler::SetIspMode() - ISPSetISPMode failed, error: " + Code(code));
    return code;
  }
  inIspMode_ = enter;
  // mcuId is read only on entry; both callers pass a local variable that the transport fills.
  mcuId_ = enter ? *mcuId : 0;
  // Any change of mode resets the multi-function value and makes the next AMD WritePage send
  // page-write mode again.
  multiFunctionValue_ = 0;
  pageWriteModeSet_ = false;
  if (enter)
    Log().Info("IspProtocolHandler::SetIspMode() - entered ISP mode, MCU ID: 0x" + core::Hex(mcuId_, 4));
  else
    Log().Info("IspProtocolHandler::SetIspMode() - exited ISP mode");
  return ErrorCode::Success;
}

ErrorCode IspProtocolHandler::EnterIspMode(std::int32_t extraAttempts) {
  Log().Info("IspProtocolHandler::EnterIspMode() - retries: " + std::to_string(extraAttempts));
  // A negative count fails at once without touching the device.
  if (extraAttempts < 0) return ErrorCode::IspModeFailed;
  // Widened to 64 bits so the +1 cannot overflow when extraAttempts is INT32_MAX.
  const std::int64_t attempts = std::int64_t{extraAttempts} + 1;
  for (std::int64_t attempt = 1;; ++attempt) {
    Log().Debug("IspProtocolHandler::EnterIspMode() - attempt " + std::to_string(attempt) + "/" +
                std::to_string(attempts));
    std::uint16_t mcuId = 0;
    const ErrorCode code = SetIspMode(IspModeOperation::Enter, &mcuId, {}, kEnterHandshakeMs);
    if (code == ErrorCode::Success) {
      Log().Info("IspProtocolHandler::EnterIspMode() - success");
      return code;
    }
    Log().Debug("IspProtocolHandler::EnterIspMode() - attempt failed, error: " + Code(code));
    // For example, extraAttempts 3 gives 4 attempts: the first three failures each pause 500 ms,
    // and the fourth returns its code with no pause.
    if (attempt == attempts) {
      Log().Error("IspProtocolHandler::EnterIspMode() - failed after " + std::to_string(attempts) + " attempts");
      return code;
    }
    Sleep(kEnterRetryDelayMs);
  }
}

ErrorCode IspProtocolHandler::ExitIspMode() {
  Log().Info("IspProtocolHandler::ExitIspMode()");
  // The 500-family cleanup needs ISP mode, so it runs before the exit command. Each failed step is
  // logged and the cleanup carries on.
  if (inIspMode_ && IsIsp500Family()) {
    Log().Debug("IspProtocolHandler::ExitIspMode() - NT68500 cleanup sequence");
    if (SetExtendedAddress(0) != ErrorCode::Success)
      Log().Warning("IspProtocolHandler::ExitIspMode() - SetExtendedAddress failed, continuing");
    if (WriteSram(0xF0E1, 0x00) != ErrorCode::Success)
      Log().Warning("IspProtocolHandler::ExitIspMode() - WDT2 control write failed, continuing");
    if (WriteSram(0xF0E0, 0x55) != ErrorCode::Success)
      Log().Warning("IspProtocolHandler::ExitIspMode() - WDT2 trigger write failed, continuing");
  }
  std::uint16_t mcuId = 0;
  if (SetIspMode(IspModeOperation::Exit, &mcuId, {}, kExitHandshakeMs) != ErrorCode::Success)
    Log().Warning("IspProtocolHandler::ExitIspMode() - communication error (non-fatal)");
  // State is cleared even when the exit command failed, which keeps the interface's promise that
  // the handler always ends outside ISP mode.
  inIspMode_ = false;
  mcuId_ = 0;
  multiFunctionValue_ = 0;
  pageWriteModeSet_ = false;
  Log().Info("IspProtocolHandler::ExitIspMode() - success");
  return ErrorCode::Success;
}

Result<std::uint16_t> IspProtocolHandler::GetIspVersion() {
  if (!inIspMode_) return Fail(ErrorCode::IspModeFailed);
  std::uint8_t version = 0;
  const ErrorCode code = transport_->ISPGetVersion(&version, kTimingDefault);
  if (code != ErrorCode::Success) return Fail(code);
  // The transport reports one byte, which is widened without change.
  return std::uint16_t{version};
}

// Writes the registers that McuInitPlanFor gives for the id, then the clock byte and finally F01C.
// Every transport result is ignored, so once in ISP mode this always reports success.
ErrorCode IspProtocolHandler::InitializeMcu(const domain::McuInfo& mcu) {
  Log().Info("IspProtocolHandler::InitializeMcu() - mcuId: 0x" + core::Hex(mcu.mcuId, 4) + ", cpuClk: 0x" +
             core::Hex(mcu.clockByte, 2));
  if (!inIspMode_) return ErrorCode::IspModeFailed;
  // Each register write is fire-and-forget: a model that ignores one still flashes.
  const McuInitPlan plan = McuInitPlanFor(mcu.mcuId);
  if (plan.spiControllerSetup) {
    // For each sequence, its four bytes go to CD80 through CD83, followed by CD85 and then CD8C.
    for (const auto& sequence : kSpiSetupSequences) {
      for (std::uint16_t i = 0; i < 4; ++i) transport_->ISPWriteSRAM(0xCD80 + i, sequence[i], kTimingSpiSetup);
      transport_->ISPWriteSRAM(0xCD85, 0x10, kTimingSpiSetup);
      transport_->ISPWriteSRAM(0xCD8C, 0x80, kTimingSpiSetup);
    }
  }
  for (const SramWrite& entry : plan.table) transport_->ISPWriteSRAM(entry.address, entry.value, kTimingSram);
  // A read-modify-write that sets bit 1 and keeps the other bits. If the read fails, value stays 0
  // and only 0x02 is written.
  if (plan.setF0d3Bit1) {
    std::uint8_t value = 0;
    transport_->ISPReadSRAM(0xF0D3, &value, kTimingSram);
    transport_->ISPWriteSRAM(0xF0D3, value | 0x02, kTimingSram);
  }
  for (const SramMaskedUpdate& update : plan.maskedUpdates) {
    std::uint8_t value = 0;
    transport_->ISPReadSRAM(update.address, &value, kTimingSram);
    // Keeps the bits inside mask and ORs in value: a read of 0xF3 with mask 0xF0 and value 0x05
    // writes 0xF5.
    transport_->ISPWriteSRAM(update.address, (value & update.mask) | update.value, kTimingSram);
  }
  // A clock byte of 0xFF means no clock write at all.
  if (mcu.clockByte != 0xFF) {
    const Platform platform = transport_->GetType();
    const bool fixedDisplayPortClock =
        transport_->IsDisplayPort() && (platform == Platform::AMD || platform == Platform::NVIDIA);
    // On a DisplayPort link through AMD or NVIDIA, 0x60 is written whatever the MCU's own clock
    // byte is.
    transport_->ISPWriteSRAM(0xF04C, fixedDisplayPortClock ? 0x60 : mcu.clockByte, kTimingSram);
  }
  transport_->ISPWriteSRAM(0xF01C, 0x48, kTimingSram);
  Log().Info("IspProtocolHandler::InitializeMcu() - complete");
  return ErrorCode::Success;
}

// The answer is not taken from the local buffer; callers read it afterwards from SRAM at
// kSpiAnswerAddress.
ErrorCode IspProtocolHandler::SpiCommand(std::span<const std::uint8_t> command, std::uint8_t readLength) {
  // The library answers into the same buffer: room for the command and the answer.
  std::array<std::uint8_t, 8> buffer{};
  // Callers must keep command within the 8-byte buffer; the longest command used here is the
  // 4-byte sector erase.
  std::copy(command.begin(), command.end(), buffer.begin());
  return transport_->ISPSPICmd(buffer.data(), static_cast<std::uint8_t>(command.size()), readLength,
                               kTimingDefault);
}

Result<std::uint8_t> IspProtocolHandler::ReadSpiAnswer(std::uint16_t address) {
  std::uint8_t value = 0;
  const ErrorCode code = transport_->ISPReadSRAM(address, &value, kTimingDefault);
  if (code != ErrorCode::Success) return Fail(code);
  return value;
}

Result<std::uint32_t> IspProtocolHandler::ReadFlashId() {
  Log().Debug("IspProtocolHandler::ReadFlashId()");
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::ReadFlashId() - not in ISP mode");
    return Fail(ErrorCode::IspModeFailed);
  }
  const std::uint8_t command[] = {kSpiReadJedecId};
  // Asks for three answer bytes: manufacturer, memory type and capacity.
  if (const ErrorCode code = SpiCommand(command, 3); code != ErrorCode::Success) {
    Log().Error("IspProtocolHandler::ReadFlashId() - ISPSPICmd failed, error: " + Code(code));
    return Fail(code);
  }
  // A byte that could not be read must not make up an id of another part.
  std::uint32_t id = 0;
  for (std::uint16_t i = 0; i < 3; ++i) {
    const Result<std::uint8_t> byte = ReadSpiAnswer(kSpiAnswerAddress + i);
    if (!byte) {
      Log().Error("IspProtocolHandler::ReadFlashId() - reading the answer failed, error: " + Code(byte.error()));
      return Fail(byte.error());
    }
    // Bytes are shifted in as they are read, so answers 0xEF, 0x40 and 0x16 give 0xEF4016.
    id = id << 8 | *byte;
  }
  Log().Info("IspProtocolHandler::ReadFlashId() - JEDEC ID: 0x" + core::Hex(id, 6));
  return id;
}

ErrorCode IspProtocolHandler::ChipErase(std::uint32_t timeoutMs) {
  Log().Info("IspProtocolHandler::ChipErase() - timeout: " + std::to_string(timeoutMs) + "ms");
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::ChipErase() - not in ISP mode");
    return ErrorCode::IspModeFailed;
  }
  // Progress is reported only at the start (0, 1) and the end (1, 1); a failed erase reports no
  // end.
  Report(0, 1);
  if (const ErrorCode code = transport_->ISPChipErase(static_cast<std::int32_t>(timeoutMs));
      code != ErrorCode::Success) {
    Log().Error("IspProtocolHandler::ChipErase() - failed, error: " + Code(code));
    return code;
  }
  Report(1, 1);
  Log().Info("IspProtocolHandler::ChipErase() - success");
  return ErrorCode::Success;
}

ErrorCode IspProtocolHandler::BlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock) {
  Log().Info("IspProtocolHandler::BlockErase() - blocks " + std::to_string(firstBlock) + " to " +
             std::to_string(lastBlock));
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::BlockErase() - not in ISP mode");
    return ErrorCode::IspModeFailed;
  }
  // Computed in 32 bits, so blocks 2 to 5 give 4. A lastBlock below firstBlock gives zero or less,
  // which is reported and passed on unchanged.
  const std::int32_t blocks = std::int32_t{lastBlock} - firstBlock + 1;
  Report(0, blocks);
  if (const ErrorCode code = transport_->ISPBlockErase(firstBlock, lastBlock, kTimingDefault);
      code != ErrorCode::Success) {
    Log().Error("IspProtocolHandler::BlockErase() - failed, error: " + Code(code));
    return code;
  }
  Report(blocks, blocks);
  Log().Info("IspProtocolHandler::BlockErase() - erased " + std::to_string(blocks) + " blocks");
  return ErrorCode::Success;
}

ErrorCode IspProtocolHandler::SectorErase(std::uint32_t address) {
  Log().Info("IspProtocolHandler::SectorErase() - address: 0x" + core::Hex(address));
  if (!inIspMode_) return ErrorCode::IspModeFailed;
  const std::uint8_t writeEnable[] = {kSpiWriteEnable};
  // Write enable must come before the erase; if it fails, no erase command is sent.
  if (const ErrorCode code = SpiCommand(writeEnable, 0); code != ErrorCode::Success) return code;
  // The 24-bit address is sent high byte first, so 0x012000 goes out as 20 01 20 00.
  const std::uint8_t erase[] = {kSpiSectorErase, static_cast<std::uint8_t>(address >> 16),
                                static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
  return SpiCommand(erase, 0);
}

void IspProtocolHandler::EnableAmdPageWriteMode() {
  // Only AMD transports get the bit; for any other platform nothing changes and nothing is sent.
  if (transport_->GetType() != Platform::AMD) return;
  // The OR keeps any other bits already set in multiFunctionValue_. The result of ISPSetMultiFunc
  // is ignored.
  multiFunctionValue_ |= kAmdPageWriteBit;
  Log().Debug("IspProtocolHandler::EnableAmdPageWriteMode() - value: 0x" + core::Hex(multiFunctionValue_, 2));
  transport_->ISPSetMultiFunc(multiFunctionValue_, kTimingMultiFunc);
}

ErrorCode IspProtocolHandler::WritePage(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  Log().Trace("IspProtocolHandler::WritePage() - address: 0x" + core::Hex(address) +
              ", size: " + std::to_string(bytes.size()));
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::WritePage() - not in ISP mode");
    return ErrorCode::IspModeFailed;
  }
  // A span longer than a page is refused rather than truncated; a shorter one is padded with 0xFF
  // below.
  if (bytes.size() > kIspPageSize) {
    Log().Error("IspProtocolHandler::WritePage() - more bytes than one page: " + std::to_string(bytes.size()));
    return ErrorCode::Unknown;
  }
  const Platform platform = transport_->GetType();
  // The AMD mode is sent before the first write of each ISP session, and again after any failed
  // write.
  if (platform == Platform::AMD && !pageWriteModeSet_) {
    EnableAmdPageWriteMode();
    pageWriteModeSet_ = true;
  }
  std::array<std::uint8_t, kIspPageSize> page;
  page.fill(0xFF);
  std::copy(bytes.begin(), bytes.end(), page.begin());

  // NVIDIA uses command 1 and the rest use 0. Timing is 10 for AMD over DisplayPort, 15 for other
  // AMD links, 20 for NVIDIA and 50 for any other platform.
  const std::uint16_t command = platform == Platform::NVIDIA ? 1 : 0;
  const std::int32_t timing = platform == Platform::AMD      ? (transport_->IsDisplayPort() ? 10 : 15)
                              : platform == Platform::NVIDIA ? 20
                                                             : 50;
  ErrorCode code = ErrorCode::Success;
  if (!IsIsp500Family()) {
    // Older MCUs name the page by its 256-byte page number while still receiving the whole padded
    // buffer.
    code = transport_->ISPWritePage(command, PageNumber(address), page.data(), timing);
  } else if (platform == Platform::AMD) {
    // All four pieces name the page; the boot code fills it in the order they come.
    for (std::uint32_t offset = 0; offset < kIspPageSize && code == ErrorCode::Success; offset += kAmdPieceSize)
      code = transport_->ISP500WritePage(command, address, page.data() + offset, timing);
  } else {
    // Platforms other than AMD send the whole padded buffer in one call.
    code = transport_->ISP500WritePage(command, address, page.data(), timing);
  }
  if (code != ErrorCode::Success) {
    Log().Debug("IspProtocolHandler::WritePage() - failed at 0x" + core::Hex(address));
    // The mode may not have reached the device (its result is not checked): the next write sends it again.
    pageWriteModeSet_ = false;
    return code;
  }
  return ErrorCode::Success;
}

// Fills the whole buffer with read command 1. The 500 family is addressed by byte address and the
// others by 256-byte page number.
ErrorCode IspProtocolHandler::ReadPageInto(std::uint32_t pageAddress, std::span<std::uint8_t, kIspPageSize> buffer) {
  return IsIsp500Family() ? transport_->ISP500GetPage(1, pageAddress, buffer.data(), kTimingDefault)
                          : transport_->ISPGetPage(1, PageNumber(pageAddress), buffer.data(), kTimingDefault);
}

Result<std::vector<std::uint8_t>> IspProtocolHandler::ReadPage(std::uint32_t address) {
  Log().Trace("IspProtocolHandler::ReadPage() - address: 0x" + core::Hex(address));
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::ReadPage() - not in ISP mode");
    return Fail(ErrorCode::IspModeFailed);
  }
  // A 256-byte page must start on a multiple of 256; any other address fails before any I/O.
  if (address % kReadPageSize != 0) {
    Log().Error("IspProtocolHandler::ReadPage() - address not a multiple of 256: 0x" + core::Hex(address));
    return Fail(ErrorCode::Unknown);
  }
  std::array<std::uint8_t, kIspPageSize> buffer{};
  // The 500 family reads whole 512-byte pages; the others from the 256-byte page on.
  const std::uint32_t offset = IsIsp500Family() ? address % kIspPageSize : 0;
  if (const ErrorCode code = ReadPageInto(address - offset, buffer); code != ErrorCode::Success) {
    Log().Debug("IspProtocolHandler::ReadPage() - failed at 0x" + core::Hex(address));
    return Fail(code);
  }
  // Returns the 256 bytes that start at offset within the buffer.
  return std::vector<std::uint8_t>(buffer.begin() + offset, buffer.begin() + offset + kReadPageSize);
}

Result<std::vector<std::uint8_t>> IspProtocolHandler::ReadPage512(std::uint32_t address) {
  Log().Trace("IspProtocolHandler::ReadPage512() - address: 0x" + core::Hex(address));
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::ReadPage512() - not in ISP mode");
    return Fail(ErrorCode::IspModeFailed);
  }
  std::array<std::uint8_t, kIspPageSize> buffer{};
  // Rounds down to the start of the page, so 0x1234 becomes 0x1200; this mask works because
  // kIspPageSize is a power of two.
  if (const ErrorCode code = ReadPageInto(address & ~(kIspPageSize - 1), buffer); code != ErrorCode::Success) {
    Log().Debug("IspProtocolHandler::ReadPage512() - failed at 0x" + core::Hex(address));
    return Fail(code);
  }
  return std::vector<std::uint8_t>(buffer.begin(), buffer.end());
}

// length is only logged; both transport calls take only the start.
Result<std::uint16_t> IspProtocolHandler::GetChecksum(std::uint32_t start, std::uint32_t length) {
  Log().Debug("IspProtocolHandler::GetChecksum() - start: 0x" + core::Hex(start) + ", length: 0x" +
              core::Hex(length));
  if (!inIspMode_) {
    Log().Error("IspProtocolHandler::GetChecksum() - not in ISP mode");
    return Fail(ErrorCode::IspModeFailed);
  }
  std::uint16_t checksum = 0;
  // MCUs outside the 500 family take 16-bit page numbers of 256 bytes in their page and checksum calls alike,
  // so the checksum names the page its write named, past 64 KiB too.
  const ErrorCode code = IsIsp500Family() ? transport_->ISP500GetChecksum(start, &checksum, kTimingChecksum)
                                          : transport_->ISPGetChecksum(PageNumber(start), &checksum, kTimingChecksum);
  if (code != ErrorCode::Success) {
    Log().Error("IspProtocolHandler::GetChecksum() - failed");
    return Fail(code);
  }
  Log().Trace("IspProtocolHandler::GetChecksum() - result: 0x" + core::Hex(checksum, 4));
  return checksum;
}

Result<std::uint8_t> IspProtocolHandler::ReadStatusRegister() {
  if (!inIspMode_) return Fail(ErrorCode::IspModeFailed);
  const std::uint8_t command[] = {kSpiReadStatus};
  if (const ErrorCode code = SpiCommand(command, 1); code != ErrorCode::Success) return Fail(code);
  // The status byte is the first byte at the SPI answer address.
  return ReadSpiAnswer(kSpiAnswerAddress);
}

ErrorCode IspProtocolHandler::WriteStatusRegister(std::uint8_t value) {
  if (!inIspMode_) return ErrorCode::IspModeFailed;
  // As with sector erase, write enable must come before the status write.
  const std::uint8_t writeEnable[] = {kSpiWriteEnable};
  if (const ErrorCode code = SpiCommand(writeEnable, 0); code != ErrorCode::Success) return code;
  const std::uint8_t writeStatus[] = {kSpiWriteStatus, value};
  return SpiCommand(writeStatus, 0);
}

// Clears every status bit, whatever the vendor.
ErrorCode IspProtocolHandler::UnprotectFlash(std::uint8_t /*flashVendor*/) { return WriteStatusRegister(0x00); }

ErrorCode IspProtocolHandler::ProtectFlash(std::uint8_t flashVendor) {
  // Block-protect bits as each vendor lays them out.
  const std::uint8_t value = flashVendor == 0xC2 ? 0x3C : flashVendor == 0xC8 ? 0x7C : 0x1C;
  return WriteStatusRegister(value);
}

ErrorCode IspProtocolHandler::WriteSram(std::uint16_t address, std::uint8_t value) {
  Log().Debug("IspProtocolHandler::WriteSram() - addr: 0x" + core::Hex(address) + ", value: 0x" + core::Hex(value));
  if (!inIspMode_) return ErrorCode::IspModeFailed;
  const ErrorCode code = transport_->ISPWriteSRAM(address, value, kTimingSram);
  if (code != ErrorCode::Success) Log().Debug("IspProtocolHandler::WriteSram() - failed");
  return code;
}

Result<std::uint8_t> IspProtocolHandler::ReadSram(std::uint16_t address) {
  Log().Debug("IspProtocolHandler::ReadSram() - addr: 0x" + core::Hex(address));
  if (!inIspMode_) return Fail(ErrorCode::IspModeFailed);
  std::uint8_t value = 0;
  if (const ErrorCode code = transport_->ISPReadSRAM(address, &value, kTimingSram); code != ErrorCode::Success) {
    Log().Debug("IspProtocolHandler::ReadSram() - failed");
    return Fail(code);
  }
  return value;
}

ErrorCode IspProtocolHandler::SetExtendedAddress(std::uint16_t value) {
  Log().Debug("IspProtocolHandler::SetExtendedAddress() - value: 0x" + core::Hex(value));
  if (!inIspMode_) return ErrorCode::IspModeFailed;
  const ErrorCode code = transport_->ISPSetExtendAddr(value, kTimingSram);
  if (code != ErrorCode::Success) Log().Debug("IspProtocolHandler::SetExtendedAddress() - failed");
  return code;
}

// Sends the serialized packet and always reads exactly 64 bytes. The reply's own length byte is
// checked later by ParseIspReply. This path does not check ISP mode.
Result<std::vector<std::uint8_t>> IspProtocolHandler::SendAndReceive(const IspPacket& packet) {
  constexpr std::uint32_t kReplyLength = 64;
  const std::vector<std::uint8_t> request = packet.Serialize();
  Log().Trace("IspProtocolHandler::SendAndReceive() - cmd: 0x" + core::Hex(packet.command) +
              ", writeLen: " + std::to_string(request.size()) + ", expectLen: " + std::to_string(kReplyLength));
  if (const ErrorCode code = transport_->Write(request.data(), static_cast<std::uint32_t>(request.size()));
      code != ErrorCode::Success) {
    Log().Debug("IspProtocolHandler::SendAndReceive() - write failed, error: " + Code(code));
    return Fail(code);
  }
  std::vector<std::uint8_t> reply(kReplyLength, 0);
  if (const ErrorCode code = transport_->Read(reply.data(), kReplyLength); code != ErrorCode::Success) {
    Log().Debug("IspProtocolHandler::SendAndReceive() - read failed, error: " + Code(code));
    return Fail(code);
  }
  return reply;
}

// A transport error is passed through unchanged; otherwise ParseIspReply decides the result.
Result<std::vector<std::uint8_t>> IspProtocolHandler::SendCommand(const IspPacket& packet) {
  const Result<std::vector<std::uint8_t>> reply = SendAndReceive(packet);
  if (!reply) return Fail(reply.error());
  return ParseIspReply(packet.command, *reply);
}

// Does nothing until SetCallback has stored a callback.
void IspProtocolHandler::Report(std::int32_t done, std::int32_t total) const {
  if (callback_) callback_(done, total);
}

}  // namespace writer::protocol
