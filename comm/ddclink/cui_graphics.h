// DdcLink's Intel CUI backend: one I2C request record per transfer, the
// sub-address as its offset. It has no current read.
#pragma once

#include "comm/cui_graphics_base.h"

class CIntelCuiGraphics : public CIntelCuiGraphicsBase {
 public:
  bool Enumerate() override;  // InitializeCUIExternal
  // The simple choice, which detection (DetectCuiDevice) makes when the
  // enumeration took no device.
  bool SelectAUXDisplay() override;
  // The selection dialog words a device apart from its information text.
  CString SelectionLine(int index) const override;

  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override;
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override;
  bool I2CCurrentRead(BYTE, BYTE*, WORD) override { return false; }

 private:
  CUI_I2C_REQUEST_RECORD Request(DWORD operation, BYTE slave, WORD offset, WORD length) const;
  bool Write(BYTE slave, WORD offset, const BYTE* data, WORD length, DWORD& reply);
  bool Read(BYTE slave, WORD offset, BYTE* buffer, WORD length, DWORD& reply);
  // "ReadByte" or "WriteByte" failed: shown, and waited for, while the
  // message flag is exactly 1.
  void ShowFailure(LPCWSTR what, DWORD reply, BYTE slave, WORD sub, BYTE data) const;

  int m_messageFlag = 0;  // GFX_EnableDebugLog as the last enumeration found it
};
