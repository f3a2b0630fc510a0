// DpcdLink's AMD backend: I2C over the DisplayPort AUX channel through the
// driver's DDC block access (optionally to the first branch device), and
// native DPCD access.
#pragma once

#include "comm/amd_graphics_base.h"

class CAmdGraphics : public CAmdGraphicsBase {
 public:
  CAmdGraphics() : CAmdGraphicsBase(L"!!!", true) {}

  bool SelectAUXDisplay() override;
  bool SelectDeviceByIndex(int index) override;

 protected:
  // A connected and mapped display of the adapter passes the OUI check, the
  // slave probe and the specific-DPCD check, as the options ask.
  AfterDisplay ExamineDisplay(int index, const ADLDisplayInfo& display,
                              CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates) override;

  // A length the request cannot carry is refused without a call: a write
  // above 253 bytes (the message length is one byte) and a native access
  // above 16. The other transfers carry every length a page can have.
  bool AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override;
  bool AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override;
  bool AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) override;
  bool AmdNativeWrite(DWORD address, const BYTE* data, WORD length) override;
  bool AmdNativeRead(DWORD address, BYTE* buffer, WORD length) override;

 private:
  bool IsCandidate();
  int DdcOption() const;
  bool Receive(BYTE* message, int messageLength, BYTE* buffer, WORD length, bool pause);
};
