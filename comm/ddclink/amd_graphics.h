// DdcLink's AMD backend: plain I2C on the display's DDC lines through the
// driver's DDC block access.
#pragma once

#include <span>

#include "comm/amd_graphics_base.h"

class CAmdGraphics : public CAmdGraphicsBase {
 public:
  CAmdGraphics() : CAmdGraphicsBase(L"!", false) {}

  bool Enumerate() override { return EnumerateAmdDevices(); }
  // DdcLink chooses among the AMD candidates by the simple choice.
  bool SelectAUXDisplay() override;
  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override {
    return AmdI2CWrite(slave, sub, data, length);
  }
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override {
    return AmdI2CRead(slave, sub, buffer, length);
  }
  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override {
    return AmdI2CWordWrite(slave, sub, data, length);
  }
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override {
    return AmdI2CWordRead(slave, sub, buffer, length);
  }
  bool I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) override {
    return AmdI2CCurrentRead(slave, buffer, length);
  }

  // Load the library, walk the adapters' displays, keep those whose scaler
  // answers the slave probe, write the detected-device keys. True once ADL
  // answered the adapter count.
  bool EnumerateAmdDevices();

  // Each is true exactly when the driver answered status 0. Messages are
  // built in 131 bytes and replies received in 130, so a length that does
  // not fit is refused without a call.
  bool AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length);
  bool AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length);
  bool AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length);
  bool AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length);
  bool AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length);

 private:
  void ProbeAndAdd(const ADLDisplayInfo& display);
  bool Send(std::span<const BYTE> header, const BYTE* data, WORD length);
  bool Receive(BYTE* message, int messageLength, BYTE* buffer, WORD length);
};
