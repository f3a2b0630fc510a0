// What both plug-ins' NVIDIA backends share: NVAPI through our kit, the
// candidate list, the display in use (GPU, output id, display handle), the
// I2C transfers on the display's DDC lines and the current read. Each
// plug-in's CNvidiaGraphics adds its enumeration, its choice and (DpcdLink)
// the AUX channel.
#pragma once

#include <afxtempl.h>

#include <span>

#include "comm/candidate_backend.h"
#include "vendor/nvapi.h"

struct STRUCT_NVIDIA_DISPLAY_ADDRESS {
  NvPhysicalGpuHandle hPhysicalGpu = nullptr;
  NvU32 unOutputId = 0;  // the display mask of I2C requests, the output of AUX requests
  NvDisplayHandle hDisplay = nullptr;
};

struct STRUCT_NVIDIA_GRAPHICS_DEVICE {
  int nIndex = 0;  // in the enumeration's display table
  NvU32 unOutputId = 0;
  CString strDisplayName;
  NvPhysicalGpuHandle hPhysicalGpu = nullptr;
  NvDisplayHandle hDisplay = nullptr;
  CString strInfo;
};

extern CList<STRUCT_NVIDIA_GRAPHICS_DEVICE> g_listNvidiaAttachedDevices;

class CNvidiaGraphicsBase : public CCandidateBackend<STRUCT_NVIDIA_GRAPHICS_DEVICE, STRUCT_NVIDIA_DISPLAY_ADDRESS> {
 public:
  CNvidiaGraphicsBase() : CCandidateBackend(g_listNvidiaAttachedDevices) {}

  void Release() final {}  // NVAPI stays loaded

  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) final;
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) final;
  // The frame's own request: NV_I2C_INFO at the read address, no register.
  bool I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) final;

 protected:
  STRUCT_NVIDIA_DISPLAY_ADDRESS DisplayOf(const STRUCT_NVIDIA_GRAPHICS_DEVICE& device) const final {
    return {device.hPhysicalGpu, device.unOutputId, device.hDisplay};
  }

  // On the DDC lines: the header bytes (the sub-address) and the data in
  // one write of at most 256 bytes; a read writes the header, then reads
  // `length` bytes at the read address. False for a length that does not fit.
  bool DdcWrite(BYTE slave, std::span<const BYTE> header, const BYTE* data, WORD length);
  bool DdcRead(BYTE slave, std::span<const BYTE> header, BYTE* buffer, WORD length);

  // Appends a candidate for the display, with its information text, and
  // gives it back. Only DpcdLink's search logs the candidate.
  const STRUCT_NVIDIA_GRAPHICS_DEVICE& AddCandidate(int index, const STRUCT_NVIDIA_DISPLAY_ADDRESS& display,
                                                    const NvAPI_ShortString name);
  // A name the driver reported, read no further than its field.
  static CString NameOf(const NvAPI_ShortString name);
};
