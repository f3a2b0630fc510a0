// DdcLink's Intel Graphics Control Library backend: one ctlI2CAccess request
// per transfer, the sub-address as its offset; the current read over AUX.
#pragma once

#include "comm/igcl_graphics_base.h"

class CIntelIgclGraphics : public CIntelIgclGraphicsBase {
 public:
  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override;
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override;

 protected:
  // Every listed output, with OnlyDetectHDMI only the HDMI ones.
  bool Admits(int index, const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output) override;
  // The slave probe alone (DdcLink makes no DPCD check).
  bool IsCandidate() override;

 private:
  // One request; false without an output in use or for a length the
  // request's data field cannot carry.
  bool Write(BYTE slave, WORD offset, const BYTE* data, WORD length, ctl_result_t& result);
  bool Read(BYTE slave, WORD offset, BYTE* buffer, WORD length, ctl_result_t& result);
};
