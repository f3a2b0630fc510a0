// DdcLink's AMD backend: plain I2C on the display's DDC lines through the
// driver's DDC block access.
#pragma once

#include <span>

#include "comm/amd_graphics_base.h"

class CAmdGraphics : public CAmdGraphicsBase {
 public:
  CAmdGraphics() : CAmdGraphicsBase(L"!", false) {}

  // DdcLink chooses among the AMD candidates by the simple choice.
  bool SelectAUXDisplay() override;
  // "Monitor Name:%s, Adapter ID:%d, DisplayID:%d".
  CString SelectionLine(int index) const override;

 protected:
  // A mapped display of the adapter (with OnlyDetectHDMI, an HDMI one) whose
  // scaler answers the slave probe.
  AfterDisplay ExamineDisplay(int index, const ADLDisplayInfo& display,
                              CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates) override;

  // Messages are built in 131 bytes and replies received in 130, so a length
  // that does not fit is refused without a call.
  bool AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) override;
  bool AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) override;
  bool AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) override;

 private:
  void ProbeAndAdd(const ADLDisplayInfo& display, CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates);
  bool Send(std::span<const BYTE> header, const BYTE* data, WORD length);
  bool Receive(BYTE* message, int messageLength, BYTE* buffer, WORD length);
};
