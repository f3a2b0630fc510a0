// DpcdLink's Intel Graphics Control Library backend: I2C over the AUX
// channel in pieces of 16 bytes, and native DPCD access.
#pragma once

#include "comm/igcl_graphics_base.h"

class CIntelIgclGraphics : public CIntelIgclGraphicsBase {
 public:
  bool SelectDeviceByIndex(int index) override;

  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override;
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override;
  bool NativeWrite(DWORD address, const BYTE* data, WORD length) override;
  bool NativeRead(DWORD address, BYTE* buffer, WORD length) override;

 protected:
  // Every listed output, with CheckOnBoardDevice only those whose protocol
  // converter is on board.
  bool Admits(int index, const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output) override;
  // DpcdLink's candidate test, probing every table address.
  bool IsCandidate() override;

 private:
  bool WriteMessage(BYTE slave, BYTE sub, const BYTE* header, std::size_t headerLength, const BYTE* data,
                    WORD length);
  bool ReadAfterAddress(BYTE slave, const BYTE* address, DWORD addressLength, BYTE* buffer, WORD length);
};
