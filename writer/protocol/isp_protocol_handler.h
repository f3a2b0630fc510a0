// The ISP protocol over one transport. Two kinds of MCU: the 500 family,
// whose page and checksum calls take full 32-bit addresses, and all others,
// whose calls take 16-bit page numbers in units of 256 bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "writer/core/transport.h"
#include "writer/domain/mcu_info.h"
#include "writer/protocol/isp_protocol.h"

namespace writer::protocol {

enum class IspModeOperation : std::uint32_t {
  Exit = 0,
  Enter = 1,
  EepromConfig = 2,
  I2cConfig = 3,
  DeviceOpen = 4,
};

inline constexpr std::uint32_t kIspPageSize = 512;

bool IsIsp500FamilyId(std::uint16_t mcuId);

class IspProtocolHandler final : public IIspProtocol {
 public:
  // The transport is shared so that it outlives the handler whoever drops it first.
  explicit IspProtocolHandler(std::shared_ptr<core::ITransport> transport);
  ~IspProtocolHandler() override;

  core::ErrorCode EnterIspMode(std::int32_t extraAttempts) override;
  core::ErrorCode ExitIspMode() override;
  bool IsInIspMode() const override { return inIspMode_; }
  std::uint16_t GetMcuId() const override { return mcuId_; }
  bool IsIsp500Family() const override { return IsIsp500FamilyId(mcuId_); }
  core::Result<std::uint16_t> GetIspVersion() override;

  core::Result<std::uint32_t> ReadFlashId() override;
  core::ErrorCode ChipErase(std::uint32_t timeoutMs) override;
  core::ErrorCode BlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock) override;
  core::ErrorCode SectorErase(std::uint32_t address) override;
  core::ErrorCode WritePage(std::uint32_t address, std::span<const std::uint8_t> bytes) override;
  core::Result<std::vector<std::uint8_t>> ReadPage(std::uint32_t address) override;
  core::Result<std::vector<std::uint8_t>> ReadPage512(std::uint32_t address) override;
  core::Result<std::uint16_t> GetChecksum(std::uint32_t start, std::uint32_t length) override;

  core::Result<std::uint8_t> ReadStatusRegister() override;
  core::ErrorCode WriteStatusRegister(std::uint8_t value) override;
  core::ErrorCode UnprotectFlash(std::uint8_t flashVendor) override;
  core::ErrorCode ProtectFlash(std::uint8_t flashVendor) override;

  core::ErrorCode WriteSram(std::uint16_t address, std::uint8_t value) override;
  core::Result<std::uint8_t> ReadSram(std::uint16_t address) override;
  core::ErrorCode SetExtendedAddress(std::uint16_t value) override;

  std::uint32_t GetPageSize() const override { return kIspPageSize; }
  void SetCallback(IspProgressCallback callback) override { callback_ = std::move(callback); }
  core::Result<std::vector<std::uint8_t>> SendCommand(const IspPacket& packet) override;

  // The one place that switches ISP mode on the device.
  core::ErrorCode SetIspMode(IspModeOperation operation, std::uint16_t* mcuId, std::span<std::uint8_t> buffer,
                             std::int32_t handshakeDelayMs);
  // Register set-up once the MCU model is known; only "not in ISP mode" fails it.
  core::ErrorCode InitializeMcu(const domain::McuInfo& mcu);
  void EnableAmdPageWriteMode();
  core::Result<std::vector<std::uint8_t>> SendAndReceive(const IspPacket& packet);

 private:
  core::ErrorCode SpiCommand(std::span<const std::uint8_t> command, std::uint8_t readLength);
  core::Result<std::uint8_t> ReadSpiAnswer(std::uint16_t address);
  core::ErrorCode ReadPageInto(std::uint32_t pageAddress, std::span<std::uint8_t, kIspPageSize> buffer);
  void Report(std::int32_t done, std::int32_t total) const;

  std::shared_ptr<core::ITransport> transport_;
  bool inIspMode_ = false;
  std::uint16_t mcuId_ = 0;
  IspProgressCallback callback_;
  std::uint8_t multiFunctionValue_ = 0;
  bool pageWriteModeSet_ = false;
};

}  // namespace writer::protocol
