// The operations every graphics backend (AMD, Intel CUI, Intel Control
// Library, NVIDIA) offers the frame. Each answers true for success. Taking a
// candidate makes it the display that the backend's later transfers address;
// an enumeration empties the backend's candidate list and refills it, and
// voids what was taken before. Counting enumerates into a list of its own and
// leaves all of that as it was.
//
// A slave is addressed by its 8-bit address byte as the host passes it (e.g.
// 0x94); a read fills the buffer with exactly the requested number of bytes.
// DdcLink's backends offer no native access, and its CUI backend no current
// read; NVIDIA's current read is the frame's own request (NV_I2C_INFO through
// the NVIDIA backend's display).
#pragma once

#include <afx.h>

class IGraphicsBackend {
 public:
  virtual ~IGraphicsBackend() = default;

  // True when the vendor's interface could be used (even with no candidate).
  virtual bool Enumerate() = 0;
  // The candidates an enumeration finds now, or -1 when the vendor's
  // interface could not be used; the candidate list, the display taken and
  // the chosen flag stay as they are.
  virtual int CountCandidates() = 0;
  // Enumerate, then choose while nothing is taken; true when a display is taken.
  virtual bool Detect() = 0;
  // The choice rules over the candidate list; true when a candidate was taken.
  virtual bool SelectAUXDisplay() = 0;
  // DpcdLink: takes and records the candidate at `index`.
  virtual bool SelectDeviceByIndex(int) { return false; }
  virtual void Release() = 0;

  virtual int CandidateCount() const = 0;
  virtual CString CandidateInfo(int index) const = 0;
  // The candidate's line in the selection dialog: its information text,
  // unless the plug-in words it otherwise.
  virtual CString SelectionLine(int index) const { return CandidateInfo(index); }
  virtual void TakeCandidate(int index) = 0;

  virtual bool I2CWrite(BYTE slave, BYTE subAddress, const BYTE* data, WORD length) = 0;
  virtual bool I2CRead(BYTE slave, BYTE subAddress, BYTE* buffer, WORD length) = 0;
  virtual bool I2CWordWrite(BYTE slave, WORD subAddress, const BYTE* data, WORD length) = 0;
  virtual bool I2CWordRead(BYTE slave, WORD subAddress, BYTE* buffer, WORD length) = 0;
  virtual bool I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) = 0;
  // DpcdLink's DPCD access; a backend that offers none answers false.
  virtual bool NativeWrite(DWORD, const BYTE*, WORD) { return false; }
  virtual bool NativeRead(DWORD, BYTE*, WORD) { return false; }

  // True, once, after a transfer failed that the backend itself had already
  // sent again as often as the retry limit allows: the frame then tries it
  // no more.
  virtual bool TakeRetriesSpent() { return false; }
};
