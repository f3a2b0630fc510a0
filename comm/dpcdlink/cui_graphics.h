// DpcdLink's Intel CUI backend: the AUX request record, I2C over AUX in
// pieces of 16 bytes with its handling of deferred and incomplete writes,
// and native DPCD access.
#pragma once

#include "comm/cui_graphics_base.h"

class CIntelCuiGraphics : public CIntelCuiGraphicsBase {
 public:
  bool Enumerate() override;  // InitializeCUIExternal
  bool Detect() override;     // DetectCuiDevice
  bool SelectAUXDisplay() override;
  bool SelectDeviceByIndex(int index) override;

  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override;
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override;
  bool I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) override;
  bool NativeWrite(DWORD address, const BYTE* data, WORD length) override;
  bool NativeRead(DWORD address, BYTE* buffer, WORD length) override;
  bool TakeRetriesSpent() override;

 private:
  bool IsCandidate(const CString& name);
  // One AUX request to the device in use; true when it was done (reply 0).
  HRESULT Aux(bool get, DWORD operation, DWORD address, const BYTE* data, DWORD size, CUI_AUX_REQUEST_RECORD& record,
              DWORD& reply);
  bool WriteBytePieces(BYTE slave, const BYTE* message, std::size_t count, const BYTE* data, WORD length);
  bool WriteWordPieces(BYTE slave, const BYTE* message, std::size_t count);
  // The read pieces; `line` words a failing one.
  bool ReadPieces(BYTE slave, BYTE* buffer, WORD length, LPCWSTR line);
  // After a deferred or incomplete piece: one more attempt after DelayTime;
  // only a done resend counts.
  bool ResendAfterPause(BYTE slave, DWORD operation, const BYTE* piece, DWORD size);

  // Set when a write failed after its incomplete piece was resent up to the
  // retry limit.
  bool m_bRetriesSpent = false;
};
