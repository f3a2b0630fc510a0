// The scaler's in-system-programming primitives as the flashing phases use
// them. Operations that need ISP mode fail with IspModeFailed outside it,
// without touching the device.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "writer/core/error_code.h"
#include "writer/core/result.h"
#include "writer/protocol/isp_packet.h"

namespace writer::protocol {

// (units done, units in all) of a long operation such as an erase.
using IspProgressCallback = std::function<void(std::int32_t done, std::int32_t total)>;

class IIspProtocol {
 public:
  virtual ~IIspProtocol() = default;

  // Tries 1 + extraAttempts times, 500 ms apart.
  virtual core::ErrorCode EnterIspMode(std::int32_t extraAttempts) = 0;
  // Always ends outside ISP mode; never fails.
  virtual core::ErrorCode ExitIspMode() = 0;
  virtual bool IsInIspMode() const = 0;
  // The id reported at the last ISP entry (0 outside ISP mode).
  virtual std::uint16_t GetMcuId() const = 0;
  virtual bool IsIsp500Family() const = 0;
  virtual core::Result<std::uint16_t> GetIspVersion() = 0;

  // manufacturer << 16 | memory type << 8 | capacity
  virtual core::Result<std::uint32_t> ReadFlashId() = 0;
  virtual core::ErrorCode ChipErase(std::uint32_t timeoutMs) = 0;
  virtual core::ErrorCode BlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock) = 0;
  virtual core::ErrorCode SectorErase(std::uint32_t address) = 0;
  // At most one page (GetPageSize bytes); the rest of the page is written as 0xFF.
  virtual core::ErrorCode WritePage(std::uint32_t address, std::span<const std::uint8_t> bytes) = 0;
  // The 256 bytes at a multiple of 256.
  virtual core::Result<std::vector<std::uint8_t>> ReadPage(std::uint32_t address) = 0;
  // The 512-byte page that holds the address.
  virtual core::Result<std::vector<std::uint8_t>> ReadPage512(std::uint32_t address) = 0;
  // The scaler's 16-bit byte sum of the page written at `start`.
  virtual core::Result<std::uint16_t> GetChecksum(std::uint32_t start, std::uint32_t length) = 0;

  virtual core::Result<std::uint8_t> ReadStatusRegister() = 0;
  virtual core::ErrorCode WriteStatusRegister(std::uint8_t value) = 0;
  virtual core::ErrorCode UnprotectFlash(std::uint8_t flashVendor) = 0;
  virtual core::ErrorCode ProtectFlash(std::uint8_t flashVendor) = 0;

  virtual core::ErrorCode WriteSram(std::uint16_t address, std::uint8_t value) = 0;
  virtual core::Result<std::uint8_t> ReadSram(std::uint16_t address) = 0;
  virtual core::ErrorCode SetExtendedAddress(std::uint16_t value) = 0;

  virtual std::uint32_t GetPageSize() const = 0;
  virtual void SetCallback(IspProgressCallback callback) = 0;
  virtual core::Result<std::vector<std::uint8_t>> SendCommand(const IspPacket& packet) = 0;
};

}  // namespace writer::protocol
