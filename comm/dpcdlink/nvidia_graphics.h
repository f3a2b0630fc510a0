// DpcdLink's NVIDIA backend: DisplayPort displays only, I2C on the DDC lines
// or (NvidiaIICAuxAccess) over the AUX channel, and native DPCD access on
// the AUX channel.
#pragma once

#include <vector>

#include "comm/nvidia_graphics_base.h"

class CNvidiaGraphics : public CNvidiaGraphicsBase {
 public:
  bool Enumerate() override;  // EnumerateNvidiaDevices
  bool SelectAUXDisplay() override;
  bool SelectDeviceByIndex(int index) override;

  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) override;
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) override;
  bool NativeWrite(DWORD address, const BYTE* data, WORD length) override;
  bool NativeRead(DWORD address, BYTE* buffer, WORD length) override;

 private:
  // One display the walks found.
  struct TableEntry {
    STRUCT_NVIDIA_DISPLAY_ADDRESS address;
    NvAPI_ShortString name = {};
    NvU32 connectorType = 0;
    NvU32 idFlags = 0;  // of the display id: dynamic, multi-stream root node, connected
    NvU32 dpFlags = 0;  // of the DisplayPort information: DisplayPort, internal DisplayPort
  };
  static constexpr std::size_t kMostDisplays = 256;

  // Fill the display table from the display handles (MST) or the GPUs'
  // connected display ids; 0 or the NVAPI status that ended the walk.
  int WalkNvidiaDisplayHandles();
  int WalkNvidiaDisplayIds();
  bool IsCandidate();
  void LogInUse() const;
  // One AUX request to the display in use: the size field as the request
  // wants it; a read copies back at most the piece's bytes.
  bool AuxRequest(NvU32 operation, NvU32 address, BYTE* data, NvU32 count);
  // `count` bytes in requests of 16, the address advancing by `step` per
  // request (16 for DPCD, 0 for a slave).
  bool AuxPieces(NvU32 operation, NvU32 address, NvU32 step, BYTE* data, std::size_t count);

  std::vector<TableEntry> m_table;
};
