// DpcdLink's AMD backend: I2C over the DisplayPort AUX channel through the
// driver's DDC block access (optionally to the first branch device), and
// native DPCD access.
#pragma once

#include <span>

#include "comm/amd_graphics_base.h"

class CAmdGraphics : public CAmdGraphicsBase {
 public:
  CAmdGraphics() : CAmdGraphicsBase(L"!!!", true) {}

  bool Enumerate() override { return EnumerateAmdDevices(); }
  bool SelectAUXDisplay() override;
  bool SelectDeviceByIndex(int index) override;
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
  bool NativeWrite(DWORD address, const BYTE* data, WORD length) override {
    return AmdNativeWrite(address, data, length);
  }
  bool NativeRead(DWORD address, BYTE* buffer, WORD length) override { return AmdNativeRead(address, buffer, length); }

  // Load the library, walk the adapters' displays, keep those that pass the
  // candidate test, write the detected-device keys. True once ADL answered
  // the adapter count.
  bool EnumerateAmdDevices();

  // Each is true exactly when the driver answered status 0. A length the
  // request cannot carry is refused without a call: a write above 253 bytes
  // (the message length is one byte), a word write above 13 bytes and a word
  // or current read above 16 (their 16-byte messages), a native access above 16.
  bool AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length);
  bool AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length);
  bool AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length);
  bool AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length);
  bool AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length);
  bool AmdNativeWrite(DWORD address, const BYTE* data, WORD length);
  bool AmdNativeRead(DWORD address, BYTE* buffer, WORD length);

 private:
  bool IsCandidate(const ADLDisplayInfo& display);
  bool AnswersSlaveProbe();
  bool Probe(BYTE slave);
  void AddCandidate(const ADLDisplayInfo& display);
  int DdcOption() const;
  void PauseAfterSending() const;
  bool Receive(BYTE* message, int messageLength, std::span<BYTE> receive, BYTE* buffer, WORD length, bool pause);
};
