// Writer's device interface: connecting and probing the display, raw DDC/CI
// traffic, the ISP primitives of the scaler's boot code, and a few settings.
// Results are the internal codes (Success is 0).
#pragma once

#include <cstdint>
#include <string>

#include "writer/core/error_code.h"
#include "writer/core/platform.h"

namespace writer::core {

enum class TransportState : std::int32_t {
  Idle = 0,
  Connecting = 1,
  Connected = 2,
  Error = 3,
};

// Stored and handed back; nothing in the system reads them.
struct TransportParams {
  std::int32_t value1 = 10;
  std::int32_t value2 = 5;
  std::int32_t value3 = 1000;
  std::int32_t value4 = 1000;
};

class ITransport {
 public:
  virtual ~ITransport() = default;

  virtual ErrorCode Connect(std::int32_t deviceIndex) = 0;
  virtual ErrorCode Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // The DDC/CI probe: five tries, 100 ms apart.
  virtual ErrorCode VerifyConnection() = 0;
  virtual TransportState GetState() const = 0;
  virtual ErrorCode GetLastError() const = 0;

  virtual ErrorCode Write(const std::uint8_t* data, std::uint32_t length) = 0;
  virtual ErrorCode Read(std::uint8_t* buffer, std::uint32_t length) = 0;
  virtual ErrorCode WriteRead(const std::uint8_t* writeData, std::uint32_t writeLength, std::uint8_t* readBuffer,
                              std::uint32_t readLength, std::int32_t handshakeDelayMs) = 0;

  // ISP calls. `timing` goes to the library unchanged; page buffers hold 512 bytes.
  virtual ErrorCode ISPSetISPMode(std::int32_t mode, std::uint16_t* mcuId, std::uint8_t* buffer,
                                  std::uint8_t bufferLength, std::int32_t handshakeDelayMs) = 0;
  // The same buffer carries the SPI command out and the answer back.
  virtual ErrorCode ISPSPICmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength,
                              std::int32_t timing) = 0;
  virtual ErrorCode ISPReadSRAM(std::uint16_t address, std::uint8_t* value, std::int32_t timing) = 0;
  virtual ErrorCode ISPWriteSRAM(std::uint16_t address, std::uint8_t value, std::int32_t timing) = 0;
  virtual ErrorCode ISPChipErase(std::int32_t timing) = 0;
  virtual ErrorCode ISPBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, std::int32_t timing) = 0;
  virtual ErrorCode ISPWritePage(std::uint16_t command, std::uint16_t page, const std::uint8_t* data,
                                 std::int32_t timing) = 0;
  virtual ErrorCode ISPGetPage(std::uint8_t mode, std::uint16_t page, std::uint8_t* buffer, std::int32_t timing) = 0;
  virtual ErrorCode ISPGetChecksum(std::uint16_t address, std::uint16_t* checksum, std::int32_t timing) = 0;
  virtual ErrorCode ISPSetExtendAddr(std::uint16_t address, std::int32_t timing) = 0;
  virtual ErrorCode ISPGetVersion(std::uint8_t* version, std::int32_t timing) = 0;
  virtual ErrorCode ISPSetMultiFunc(std::uint8_t value, std::int32_t timing) = 0;
  virtual ErrorCode ISP500WritePage(std::uint16_t command, std::uint32_t page, const std::uint8_t* data,
                                    std::int32_t timing) = 0;
  virtual ErrorCode ISP500GetPage(std::uint8_t mode, std::uint32_t page, std::uint8_t* buffer,
                                  std::int32_t timing) = 0;
  virtual ErrorCode ISP500GetChecksum(std::uint32_t address, std::uint16_t* checksum, std::int32_t timing) = 0;

  // Plain I2C register access; the library takes at most 65535 bytes.
  virtual ErrorCode WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, const std::uint8_t* data,
                               std::uint32_t length) = 0;
  virtual ErrorCode ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, std::uint8_t* buffer,
                              std::uint32_t length) = 0;

  virtual Platform GetType() const = 0;
  virtual bool IsDisplayPort() const = 0;
  virtual std::string GetPlatformName() const = 0;
  virtual void SetI2cSpeed(std::int32_t speedKhz) = 0;
  virtual std::int32_t GetI2cSpeed() const = 0;
  virtual void SetConfigByte(std::uint8_t value) = 0;
  virtual std::uint8_t GetConfigByte() const = 0;
  virtual void SetTransportParams(const TransportParams& params) = 0;
  virtual TransportParams GetTransportParams() const = 0;
};

}  // namespace writer::core
