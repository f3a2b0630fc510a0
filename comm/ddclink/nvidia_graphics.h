// DdcLink's NVIDIA backend: every display (with OnlyDetectHDMI, those with
// an HDMI connector), plain I2C on the DDC lines.
#pragma once

#include "comm/nvidia_graphics_base.h"

class CNvidiaGraphics : public CNvidiaGraphicsBase {
 public:
  bool Enumerate() override;  // EnumerateNvidiaDevices
  // DdcLink chooses among the NVIDIA candidates by the simple choice.
  bool SelectAUXDisplay() override;

  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;

 private:
  bool HasHdmiConnector() const;
  // The sub-address 0x23, then one byte at the read address.
  bool ProbeNvidiaSlave(BYTE slave, BYTE* answer);
};
