// What both plug-ins' AMD backends share: the AMD Display Library bound at
// run time, its adapter and display tables, the walk over the displays, the
// display in use, the candidate list, and the backend operations, each handed
// to the plug-in's AMD member of that name. Each plug-in's CAmdGraphics adds
// its judgement of a display, its choice and its transfers.
#pragma once

#include <afxtempl.h>

#include "comm/graphics_backend.h"
#include "vendor/adl.h"

struct STRUCT_AMD_GRAPHICS_DEVICE {
  int nAdapterIndex = 0;
  int nDisplayIndex = 0;
  CString strDisplayName;
  CString strManufacturerName;
  int nDisplayType = 0;
  int nDisplayOutputType = 0;
  int nDisplayConnector = 0;  // kept by DdcLink
  CString strInfo;
};

// The display a block access or native access addresses.
struct STRUCT_AMD_DISPLAY_ADDRESS {
  int nAdapterIndex = 0;
  int nDisplayIndex = 0;
};

extern CList<STRUCT_AMD_GRAPHICS_DEVICE> g_listAMDAttachedDevices;

class CAmdGraphicsBase : public IGraphicsBackend {
 public:
  // `bang` ends the loader's lines ("!!!" in DpcdLink, "!" in DdcLink);
  // DpcdLink frees a library with a missing entry point at once, DdcLink
  // keeps it until release.
  CAmdGraphicsBase(LPCWSTR bang, bool freeIncompleteLibrary);
  ~CAmdGraphicsBase() override;
  CAmdGraphicsBase(const CAmdGraphicsBase&) = delete;
  CAmdGraphicsBase& operator=(const CAmdGraphicsBase&) = delete;

  bool Enumerate() final { return EnumerateAmdDevices(); }
  int CountCandidates() final;
  bool Detect() final;  // DetectAmdDevice
  void Release() final { ReleaseAmdLibrary(); }
  int CandidateCount() const final;
  CString CandidateInfo(int index) const final;
  void TakeCandidate(int index) final;

  bool I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) final {
    return AmdI2CWrite(slave, sub, data, length);
  }
  bool I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) final { return AmdI2CRead(slave, sub, buffer, length); }
  bool I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) final {
    return AmdI2CWordWrite(slave, sub, data, length);
  }
  bool I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) final {
    return AmdI2CWordRead(slave, sub, buffer, length);
  }
  bool I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) final { return AmdI2CCurrentRead(slave, buffer, length); }
  bool NativeWrite(DWORD address, const BYTE* data, WORD length) final {
    return AmdNativeWrite(address, data, length);
  }
  bool NativeRead(DWORD address, BYTE* buffer, WORD length) final { return AmdNativeRead(address, buffer, length); }

  // Load the library and walk the adapters' displays: the candidates fill
  // g_listAMDAttachedDevices, the detected-device keys are written, and the
  // first attachable display (MutiMonitorSelect 0) is taken at once. True
  // once ADL answered the adapter count.
  bool EnumerateAmdDevices();
  void ReleaseAmdLibrary();

 protected:
  // What the walk does after the plug-in has examined a display.
  enum class AfterDisplay { Next, TakeFirstAttachable };
  // The plug-in's candidate test of one display of the walk, which addresses
  // m_examined: the plug-in sets its display index, probes through its own
  // transfers and appends a candidate to `candidates`.
  virtual AfterDisplay ExamineDisplay(int index, const ADLDisplayInfo& display,
                                      CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates) = 0;

  // Each is true exactly when the driver answered status 0.
  virtual bool AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) = 0;
  virtual bool AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) = 0;
  virtual bool AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) = 0;
  virtual bool AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) = 0;
  virtual bool AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) = 0;
  // DpcdLink's DPCD access; DdcLink has none.
  virtual bool AmdNativeWrite(DWORD, const BYTE*, WORD) { return false; }
  virtual bool AmdNativeRead(DWORD, BYTE*, WORD) { return false; }

  // The candidate record of `display` at m_examined, without its info text,
  // which each plug-in words its own way.
  STRUCT_AMD_GRAPHICS_DEVICE CandidateOf(const ADLDisplayInfo& display) const;

  // One DDC block access and one native AUX access to the addressed display;
  // the ADL status (ADL_ERR_NOT_INIT while the library is not bound).
  int DdcBlockAccess(int option, BYTE* send, int sendLength, BYTE* receive, int receiveLength);
  int NativeAuxAccess(ADLDisplayNativeAUXChannelData& record);

  // The display being examined while a walk runs.
  STRUCT_AMD_DISPLAY_ADDRESS m_examined;

 private:
  // Forget the last walk's tables, load and bind the library, create ADL,
  // count the adapters and read the adapter table; false (with its line)
  // when a step fails. Then each display of each adapter in table order is
  // examined into `candidates`, until one is taken as the first attachable.
  bool Walk(CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates, bool& firstAttachable);
  bool BeginWalk();
  bool LoadAdl();
  void ReleaseAdapterTable();
  void ReleaseTables();
  // The display in use, or during a walk the one examined.
  const STRUCT_AMD_DISPLAY_ADDRESS& Addressed() const { return m_bWalking ? m_examined : m_inUse; }

  LPCWSTR m_pszBang;
  bool m_bFreeIncompleteLibrary;
  ADL_MAIN_CONTROL_CREATE m_pfnMainControlCreate = nullptr;
  ADL_MAIN_CONTROL_DESTROY m_pfnMainControlDestroy = nullptr;
  ADL_ADAPTER_NUMBEROFADAPTERS_GET m_pfnNumberOfAdaptersGet = nullptr;
  ADL_ADAPTER_ADAPTERINFO_GET m_pfnAdapterInfoGet = nullptr;
  ADL_DISPLAY_DISPLAYINFO_GET m_pfnDisplayInfoGet = nullptr;
  ADL_DISPLAY_NATIVEAUXCHANNEL_ACCESS m_pfnNativeAuxChannelAccess = nullptr;
  ADL_DISPLAY_DDCBLOCKACCESS_GET m_pfnDdcBlockAccessGet = nullptr;
  HMODULE m_hAdl = nullptr;
  AdapterInfo* m_pAdapterInfo = nullptr;
  ADLDisplayInfo* m_pDisplayInfo = nullptr;
  int m_nAdapters = 0;
  int m_nDisplays = 0;
  bool m_bAdlInitialized = false;
  STRUCT_AMD_DISPLAY_ADDRESS m_inUse;  // the display taken; every transfer addresses it
  bool m_bChosen = false;
  bool m_bWalking = false;
};
