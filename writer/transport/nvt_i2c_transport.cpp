/*
 * Drives one display's I2C link through the NvtI2C.dll wrapper held in dll_. Connect loads the
 * library on first use, opens it and binds it to the platform's numeric id, and VerifyConnection
 * then sends a fixed DDC/CI probe until a matching reply arrives. The plain transfers share
 * Exchange, which checks the connection and the arguments, runs the library call and maps a
 * failure to one error code. The ISP calls each check connected_ and end in IspResult. Failures go
 * through Fail, which stores the code for GetLastError.
 */
#include "writer/transport/nvt_i2c_transport.h"

#include <windows.h>

#include <array>

#include "writer/core/hex.h"
#include "writer/core/logger.h"

namespace writer::transport {

using core::ErrorCode;
using core::Platform;
using core::TransportState;

namespace {

// Probe budget: up to 5 tries, each passing a 100 ms handshake delay to the library. Each failed
// try is followed by a 100 ms sleep, so a display that never answers costs 500 ms of sleeping plus
// the library's own time per call.
constexpr int kProbeAttempts = 5;
constexpr int kProbeHandshakeMs = 100;
constexpr DWORD kProbeRetrySleepMs = 100;
// DDC/CI Get VCP Feature for code 0x00; the library completes the frame.
constexpr std::array<std::uint8_t, 6> kProbeRequest{0x6E, 0x51, 0x82, 0x01, 0x00, 0x00};
// The reply buffer holds 11 bytes, but only the first three are compared.
constexpr std::size_t kProbeReplyLength = 11;

// Maps the enum to the id handed to the library by its integer value. Values 1 to 6 pass through
// unchanged (3 gives 3); any other value, such as 0 or 7, gives 0.
std::uint8_t PlatformId(Platform platform) {
  const auto value = static_cast<std::int32_t>(platform);
  return value >= 1 && value <= 6 ? static_cast<std::uint8_t>(value) : 0;
}

// Shared decimal formatting for the results, errors, lengths and indexes written to the log.
std::string Num(long long value) { return std::to_string(value); }

}  // namespace

NvtI2cTransport::NvtI2cTransport(Platform platform) : platform_(platform) {}

// Disconnect runs first so that Close reaches the library while it is still loaded. Unload is
// called whether or not Connect ever loaded it.
NvtI2cTransport::~NvtI2cTransport() {
  if (connected_) Disconnect();
  dll_.Unload();
}

// Records the code as the last error and hands it back, so failure paths can end with return
// Fail(...). Success paths reset lastError_ themselves.
ErrorCode NvtI2cTransport::Fail(ErrorCode code) {
  lastError_ = code;
  return code;
}

// A repeated call while connected returns Success without touching deviceIndex_ or the library. On
// failure, state_ becomes Error and lastError_ becomes ConnectionFailed; a library that was
// already loaded stays loaded for the next attempt.
ErrorCode NvtI2cTransport::Connect(std::int32_t deviceIndex) {
  auto& log = core::Log();
  log.Debug("NvtI2cTransport::Connect() - platform: " + GetPlatformName() + ", deviceIndex: " + Num(deviceIndex));
  if (connected_) {
    log.Debug("NvtI2cTransport::Connect() - already connected");
    return ErrorCode::Success;
  }
  deviceIndex_ = deviceIndex;
  // Every exit after this point sets state_ to Connected or Error, so Connecting is only seen
  // during the call.
  state_ = TransportState::Connecting;

  if (!dll_.IsLoaded()) {
    log.Debug("NvtI2cTransport::Connect() - loading DLL: " + dllFileName_);
    if (!dll_.Load(dllFileName_)) {
      log.Error("NvtI2cTransport::Connect() - failed to load DLL: " + dllFileName_);
      state_ = TransportState::Error;
      return Fail(ErrorCode::ConnectionFailed);
    }
  }
  dll_.Open();

  const std::uint8_t id = PlatformId(platform_);
  std::array<std::uint8_t, 16> buffer{};
  std::uint8_t displayPort = 0;
  // The library fills displayPort with a flag byte and reports success by returning the same id it
  // was given. For id 2, only a result of 2 passes.
  const std::uint8_t result = dll_.DeviceConnect(id, buffer.data(), &displayPort, 1);
  if (result != id) {
    log.Error("NvtI2cTransport::Connect() - DeviceConnect failed, result: " + Num(result));
    state_ = TransportState::Error;
    return Fail(ErrorCode::ConnectionFailed);
  }
  connected_ = true;
  state_ = TransportState::Connected;
  // Any nonzero byte counts as DisplayPort. Disconnect does not reset this flag, so IsDisplayPort
  // keeps the value until the next successful Connect.
  displayPort_ = displayPort != 0;
  lastError_ = ErrorCode::Success;
  dll_.SetPlatformId(id);
  log.Info("NvtI2cTransport::Connect() - connected to " + GetPlatformName() +
           ", DisplayPort: " + (displayPort_ ? "yes" : "no"));
  return ErrorCode::Success;
}

// Closes the library but does not unload it, so a later Connect skips Load. lastError_ and
// displayPort_ are left as they were.
ErrorCode NvtI2cTransport::Disconnect() {
  auto& log = core::Log();
  log.Debug("NvtI2cTransport::Disconnect() - platform: " + GetPlatformName());
  if (!connected_) {
    log.Debug("NvtI2cTransport::Disconnect() - not connected");
    return ErrorCode::Success;
  }
  dll_.Close();
  connected_ = false;
  state_ = TransportState::Idle;
  log.Info("NvtI2cTransport::Disconnect() - disconnected from " + GetPlatformName());
  return ErrorCode::Success;
}

// A transport that connected but whose display never answers the probe still reports IsConnected
// as true. Callers such as the factory therefore disconnect it themselves.
ErrorCode NvtI2cTransport::VerifyConnection() {
  auto& log = core::Log();
  log.Debug("NvtI2cTransport::VerifyConnection() - platform: " + GetPlatformName());
  if (!connected_) {
    log.Error("NvtI2cTransport::VerifyConnection() - not connected");
    return Fail(ErrorCode::ConnectionFailed);
  }
  for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
    // Declared inside the loop, so each attempt starts from zeros and no bytes from an earlier
    // reply can satisfy the check.
    std::array<std::uint8_t, kProbeReplyLength> reply{};
    int error = 0;
    const std::uint8_t result = dll_.DDCCICmd(kProbeRequest.data(), static_cast<int>(kProbeRequest.size()),
                                              reply.data(), static_cast<int>(reply.size()), kProbeHandshakeMs, &error);
    // A pass needs a zero result and the first three reply bytes equal to the three fixed values.
    // The other eight bytes and the error output are not examined.
    if (result == 0 && reply[0] == 0x6E && reply[1] == 0x88 && reply[2] == 0x02) {
      log.Info("NvtI2cTransport::VerifyConnection() - verified on " + GetPlatformName());
      lastError_ = ErrorCode::Success;
      return ErrorCode::Success;
    }
    // The sleep also follows the last failed attempt, adding 100 ms before the failure is
    // returned.
    Sleep(kProbeRetrySleepMs);
  }
  log.Debug("NvtI2cTransport::VerifyConnection() - failed after 5 retries on " + GetPlatformName());
  return Fail(ErrorCode::ConnectionFailed);
}

// Checks run in a fixed order, and the first that fails decides the result. Not connected gives
// ConnectionFailed; then valid == false gives Unknown, and in both cases the call is never made.
// Otherwise the call fails if either its result byte or its error output is nonzero, so a result
// of 0 with error 5 still returns failure.
ErrorCode NvtI2cTransport::Exchange(const std::string& who, bool valid, const char* invalidText, LibraryCall call,
                                    ErrorCode failure) {
  auto& log = core::Log();
  if (!connected_) {
    log.Error("NvtI2cTransport::" + who + "() - not connected");
    return Fail(ErrorCode::ConnectionFailed);
  }
  if (!valid) {
    log.Error("NvtI2cTransport::" + who + "() - " + invalidText);
    return Fail(ErrorCode::Unknown);
  }
  int error = 0;
  const std::uint8_t result = call(error);
  if (result != 0 || error != 0) {
    log.Debug("NvtI2cTransport::" + who + "() - failed, result: " + Num(result) + ", error: " + Num(error));
    return Fail(failure);
  }
  lastError_ = ErrorCode::Success;
  return ErrorCode::Success;
}

// Sends length bytes with no read phase and a zero handshake delay. A null pointer or a zero
// length is refused before the library is called.
ErrorCode NvtI2cTransport::Write(const std::uint8_t* data, std::uint32_t length) {
  core::Log().Trace("NvtI2cTransport::Write() - length: " + Num(length));
  return Exchange(
      "Write", data && length, "invalid parameters",
      [&](int& error) { return dll_.DDCCICmd(data, static_cast<int>(length), nullptr, 0, 0, &error); },
      ErrorCode::I2cTimeout);
}

// Reads length bytes with nothing written first, using the same checks and I2cTimeout mapping as
// Write.
ErrorCode NvtI2cTransport::Read(std::uint8_t* buffer, std::uint32_t length) {
  core::Log().Trace("NvtI2cTransport::Read() - length: " + Num(length));
  return Exchange(
      "Read", buffer && length, "invalid parameters",
      [&](int& error) { return dll_.DDCCICmd(nullptr, 0, buffer, static_cast<int>(length), 0, &error); },
      ErrorCode::I2cTimeout);
}

ErrorCode NvtI2cTransport::WriteRead(const std::uint8_t* writeData, std::uint32_t writeLength,
                                     std::uint8_t* readBuffer, std::uint32_t readLength,
                                     std::int32_t handshakeDelayMs) {
  core::Log().Trace("NvtI2cTransport::WriteRead() - writeLen: " + Num(writeLength) + ", readLen: " +
                    Num(readLength) + ", handshakeDelayMs: " + Num(handshakeDelayMs));
  return Exchange(
      "WriteRead", writeData && writeLength, "invalid write parameters",
      [&](int& error) {
        return dll_.DDCCICmd(writeData, static_cast<int>(writeLength), readBuffer, static_cast<int>(readLength),
                             handshakeDelayMs, &error);
      },
      ErrorCode::I2cTimeout);
}

// The library counts these lengths in 16 bits: a longer one is refused, not cut.
ErrorCode NvtI2cTransport::WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress,
                                      const std::uint8_t* data, std::uint32_t length) {
  // Failure maps to I2cNack here, unlike the DDC/CI calls above, which report I2cTimeout. A length
  // of 65535 reaches the library unchanged, while 65536 fails the check and returns Unknown
  // without any bus access.
  return Exchange(
      "WriteBytes", data && length && length <= 0xFFFF, "invalid parameters",
      [&](int& error) {
        return dll_.WriteBytes(deviceAddress, registerAddress, data, static_cast<std::uint16_t>(length), &error);
      },
      ErrorCode::I2cNack);
}

// Uses the same 16-bit limit and I2cNack mapping as WriteBytes, but reads into buffer.
ErrorCode NvtI2cTransport::ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress,
                                     std::uint8_t* buffer, std::uint32_t length) {
  return Exchange(
      "ReadBytes", buffer && length && length <= 0xFFFF, "invalid parameters",
      [&](int& error) {
        return dll_.ReadBytes(deviceAddress, registerAddress, buffer, static_cast<std::uint16_t>(length), &error);
      },
      ErrorCode::I2cNack);
}

// A failure also lands in lastError_ through Fail. Success leaves lastError_ untouched, so an
// earlier error stays visible after a later good ISP call.
ErrorCode NvtI2cTransport::IspResult(std::uint8_t result) {
  return result == 0 ? ErrorCode::Success : Fail(ErrorCode::I2cTimeout);
}

ErrorCode NvtI2cTransport::ISPSetISPMode(std::int32_t mode, std::uint16_t* mcuId, std::uint8_t* buffer,
                                         std::uint8_t bufferLength, std::int32_t handshakeDelayMs) {
  // When not connected, this and every other ISP wrapper return ConnectionFailed directly, without
  // recording it in lastError_.
  if (!connected_) return ErrorCode::ConnectionFailed;
  auto& log = core::Log();
  log.Debug("NvtI2cTransport::ISPSetISPMode() - nMode: " + Num(mode));
  int error = 0;
  const std::uint8_t result = dll_.ISPSetISPMode(mode, mcuId, buffer, bufferLength, handshakeDelayMs, &error);
  if (result != 0) {
    log.Debug("NvtI2cTransport::ISPSetISPMode() - failed, result: " + Num(result) + ", error: " + Num(error));
    // The protocol retries the entry itself; the last error keeps what it had.
    return ErrorCode::I2cTimeout;
  }
  return ErrorCode::Success;
}

ErrorCode NvtI2cTransport::ISPSPICmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength,
                                     std::int32_t timing) {
  // The library fills the error output, but only the result byte decides the outcome, as in the
  // other ISP wrappers here.
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISPSPICmd(buffer, writeLength, readLength, timing, &error));
}

ErrorCode NvtI2cTransport::ISPReadSRAM(std::uint16_t address, std::uint8_t* value, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISPReadSRAM(address, value, timing, &error));
}

ErrorCode NvtI2cTransport::ISPWriteSRAM(std::uint16_t address, std::uint8_t value, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  // A result of 3 on AMD returns Success. The same 3 on Intel or NVIDIA goes to IspResult and
  // becomes I2cTimeout.
  const std::uint8_t result = dll_.ISPWriteSRAM(address, value, timing, &error);
  // Over the AMD driver the library answers 3 for a write that went through.
  if (result == 3 && platform_ == Platform::AMD) return ErrorCode::Success;
  return IspResult(result);
}

ErrorCode NvtI2cTransport::ISPChipErase(std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISPChipErase(timing, &error));
}

ErrorCode NvtI2cTransport::ISPBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISPBlockErase(firstBlock, lastBlock, timing, &error));
}

// Takes a 16-bit page, as do ISPGetPage and the 16-bit address of ISPGetChecksum, unlike the
// ISP500 variants below, which take 32-bit values. error2 is a second error output that is
// likewise left unread.
ErrorCode NvtI2cTransport::ISPWritePage(std::uint16_t command, std::uint16_t page, const std::uint8_t* data,
                                        std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  int error2 = 0;
  return IspResult(dll_.ISPWritePage(command, page, data, timing, &error, &error2));
}

ErrorCode NvtI2cTransport::ISPGetPage(std::uint8_t mode, std::uint16_t page, std::uint8_t* buffer,
                                      std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISPGetPage(mode, page, buffer, timing, &error));
}

ErrorCode NvtI2cTransport::ISPGetChecksum(std::uint16_t address, std::uint16_t* checksum, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  int error2 = 0;
  return IspResult(dll_.ISPGetChecksum(address, checksum, timing, &error, &error2));
}

ErrorCode NvtI2cTransport::ISPSetExtendAddr(std::uint16_t address, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  int error2 = 0;
  return IspResult(dll_.ISPSetExtendAddr(address, timing, &error, &error2));
}

ErrorCode NvtI2cTransport::ISPGetVersion(std::uint8_t* version, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISPGetVersion(version, timing, &error));
}

// Apart from ISPSetISPMode, this is the only ISP wrapper that logs its argument and a failure. The
// result still goes through IspResult.
ErrorCode NvtI2cTransport::ISPSetMultiFunc(std::uint8_t value, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  auto& log = core::Log();
  log.Debug("NvtI2cTransport::ISPSetMultiFunc() - value: 0x" + core::Hex(value));
  int error = 0;
  const std::uint8_t result = dll_.ISPSetMultiFunc(value, timing, &error);
  if (result != 0)
    log.Debug("NvtI2cTransport::ISPSetMultiFunc() - failed, result: " + Num(result) + ", error: " + Num(error));
  return IspResult(result);
}

ErrorCode NvtI2cTransport::ISP500WritePage(std::uint16_t command, std::uint32_t page, const std::uint8_t* data,
                                           std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  int error2 = 0;
  return IspResult(dll_.ISP500WritePage(command, page, data, timing, &error, &error2));
}

ErrorCode NvtI2cTransport::ISP500GetPage(std::uint8_t mode, std::uint32_t page, std::uint8_t* buffer,
                                         std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  return IspResult(dll_.ISP500GetPage(mode, page, buffer, timing, &error));
}

ErrorCode NvtI2cTransport::ISP500GetChecksum(std::uint32_t address, std::uint16_t* checksum, std::int32_t timing) {
  if (!connected_) return ErrorCode::ConnectionFailed;
  int error = 0;
  int error2 = 0;
  return IspResult(dll_.ISP500GetChecksum(address, checksum, timing, &error, &error2));
}

// The speed is always stored for GetI2cSpeed, but it reaches the library only while connected.
// Connect does not push the stored value, so a speed set before connecting stays local until
// SetI2cSpeed is called again.
void NvtI2cTransport::SetI2cSpeed(std::int32_t speedKhz) {
  core::Log().Debug("NvtI2cTransport::SetI2cSpeed() - speedKhz: " + Num(speedKhz));
  i2cSpeedKhz_ = speedKhz;
  if (connected_ && dll_.IsLoaded()) {
    int error = 0;
    dll_.SetSpeed(0, speedKhz, &error);  // only logged
  }
}

}  // namespace writer::transport
