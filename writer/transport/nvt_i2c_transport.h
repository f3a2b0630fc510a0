// The transport over NvtI2C.dll: one object per platform. It loads the library
// by its plain name on the first Connect and frees it when destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "writer/core/transport.h"
#include "writer/transport/nvt_i2c_dll.h"

namespace writer::transport {

// One instance per platform, each owning its own library wrapper. Connect must succeed before any
// transfer or ISP call, and the same object can Connect again after Disconnect.
class NvtI2cTransport final : public core::ITransport {
 public:
  explicit NvtI2cTransport(core::Platform platform);
  ~NvtI2cTransport() override;
  // Copying is disabled because the destructor unloads the library held in dll_, and a copy would
  // run that unload a second time.
  NvtI2cTransport(const NvtI2cTransport&) = delete;
  NvtI2cTransport& operator=(const NvtI2cTransport&) = delete;

  core::ErrorCode Connect(std::int32_t deviceIndex) override;
  core::ErrorCode Disconnect() override;
  bool IsConnected() const override { return connected_; }
  core::ErrorCode VerifyConnection() override;
  core::TransportState GetState() const override { return state_; }
  core::ErrorCode GetLastError() const override { return lastError_; }

  core::ErrorCode Write(const std::uint8_t* data, std::uint32_t length) override;
  core::ErrorCode Read(std::uint8_t* buffer, std::uint32_t length) override;
  core::ErrorCode WriteRead(const std::uint8_t* writeData, std::uint32_t writeLength, std::uint8_t* readBuffer,
                            std::uint32_t readLength, std::int32_t handshakeDelayMs) override;

  core::ErrorCode ISPSetISPMode(std::int32_t mode, std::uint16_t* mcuId, std::uint8_t* buffer,
                                std::uint8_t bufferLength, std::int32_t handshakeDelayMs) override;
  core::ErrorCode ISPSPICmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength,
                            std::int32_t timing) override;
  core::ErrorCode ISPReadSRAM(std::uint16_t address, std::uint8_t* value, std::int32_t timing) override;
  core::ErrorCode ISPWriteSRAM(std::uint16_t address, std::uint8_t value, std::int32_t timing) override;
  core::ErrorCode ISPChipErase(std::int32_t timing) override;
  core::ErrorCode ISPBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, std::int32_t timing) override;
  core::ErrorCode ISPWritePage(std::uint16_t command, std::uint16_t page, const std::uint8_t* data,
                               std::int32_t timing) override;
  core::ErrorCode ISPGetPage(std::uint8_t mode, std::uint16_t page, std::uint8_t* buffer,
                             std::int32_t timing) override;
  core::ErrorCode ISPGetChecksum(std::uint16_t address, std::uint16_t* checksum, std::int32_t timing) override;
  core::ErrorCode ISPSetExtendAddr(std::uint16_t address, std::int32_t timing) override;
  core::ErrorCode ISPGetVersion(std::uint8_t* version, std::int32_t timing) override;
  core::ErrorCode ISPSetMultiFunc(std::uint8_t value, std::int32_t timing) override;
  core::ErrorCode ISP500WritePage(std::uint16_t command, std::uint32_t page, const std::uint8_t* data,
                                  std::int32_t timing) override;
  core::ErrorCode ISP500GetPage(std::uint8_t mode, std::uint32_t page, std::uint8_t* buffer,
                                std::int32_t timing) override;
  core::ErrorCode ISP500GetChecksum(std::uint32_t address, std::uint16_t* checksum, std::int32_t timing) override;

  core::ErrorCode WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, const std::uint8_t* data,
                             std::uint32_t length) override;
  core::ErrorCode ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, std::uint8_t* buffer,
                            std::uint32_t length) override;

  core::Platform GetType() const override { return platform_; }
  bool IsDisplayPort() const override { return displayPort_; }
  std::string GetPlatformName() const override { return core::GetPlatformName(platform_); }
  void SetI2cSpeed(std::int32_t speedKhz) override;
  std::int32_t GetI2cSpeed() const override { return i2cSpeedKhz_; }
  void SetConfigByte(std::uint8_t value) override { configByte_ = value; }
  std::uint8_t GetConfigByte() const override { return configByte_; }
  void SetTransportParams(const core::TransportParams& params) override { params_ = params; }
  core::TransportParams GetTransportParams() const override { return params_; }

 private:
  using LibraryCall = std::function<std::uint8_t(int& error)>;

  core::ErrorCode Fail(core::ErrorCode code);
  // The common steps of the data calls: connection and parameter checks, the
  // call, and `failure` when the library answers anything but success.
  core::ErrorCode Exchange(const std::string& who, bool valid, const char* invalidText, LibraryCall call,
                           core::ErrorCode failure);
  // The common end of an ISP call: 0 passes, anything else is a timeout.
  core::ErrorCode IspResult(std::uint8_t result);

  // Fixed at construction. It picks the id passed to DeviceConnect and SetPlatformId, and it gates
  // the AMD case in ISPWriteSRAM.
  const core::Platform platform_;
  NvtI2cDll dll_;
  const std::string dllFileName_ = "NvtI2C.dll";
  // Set only by a successful Connect and cleared only by Disconnect. Every data and ISP call
  // checks it first.
  bool connected_ = false;
  // Inside Connect it moves from Idle to Connecting and then to Connected or Error; Disconnect
  // returns it to Idle. A failed VerifyConnection does not change it.
  core::TransportState state_ = core::TransportState::Idle;
  // Written by Fail on errors and reset to Success by a successful Connect, VerifyConnection or
  // Exchange call. Successful ISP calls and ISP calls made while not connected leave it unchanged.
  core::ErrorCode lastError_ = core::ErrorCode::Success;
  std::int32_t deviceIndex_ = 0;
  // Taken from the flag byte that DeviceConnect returns, and not reset by Disconnect.
  bool displayPort_ = false;
  // Reported by GetI2cSpeed. The default of 100 is only stored; the library receives a speed only
  // when SetI2cSpeed is called while connected.
  std::int32_t i2cSpeedKhz_ = 100;
  // Held for callers through SetConfigByte and GetConfigByte; this class itself never reads it.
  std::uint8_t configByte_ = 0xB0;
  // Copied in and out whole by SetTransportParams and GetTransportParams.
  core::TransportParams params_;
};

}  // namespace writer::transport
