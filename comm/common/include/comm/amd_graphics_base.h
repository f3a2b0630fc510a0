// What both plug-ins' AMD backends share: the AMD Display Library bound at
// run time, its adapter and display tables, the walk over the displays, the
// addressed display and the candidate list. Each plug-in's CAmdGraphics adds
// its candidate test, its choice and its transfers.
#pragma once

#include <afxtempl.h>

#include <functional>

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

  bool Detect() override;  // DetectAmdDevice
  void Release() override { ReleaseAmdLibrary(); }
  int CandidateCount() const override;
  CString CandidateInfo(int index) const override;
  void TakeCandidate(int index) override;

  void ReleaseAmdLibrary();
  bool IsChosen() const { return m_bChosen; }
  int AdapterIndexInUse() const { return m_nAdapterIndex; }
  int DisplayIndexInUse() const { return m_nDisplayIndex; }

 protected:
  // The opening of every enumeration: forget the earlier one (tables, list,
  // choice), load and bind the library, create ADL, count the adapters and
  // read the adapter table. False (with its line) when any step fails.
  bool BeginEnumeration();
  // For each adapter in table order, until a display is chosen: the adapter
  // becomes the one in use, its display table is read and `visit` is called
  // for each display in table order; `visit` answers false to stop.
  void ForEachDisplay(const std::function<bool(int index, const ADLDisplayInfo& display)>& visit);
  // The candidate record of `display` on the adapter and display in use,
  // without its info text, which each plug-in words its own way.
  STRUCT_AMD_GRAPHICS_DEVICE CandidateOf(const ADLDisplayInfo& display) const;
  // The detected-device keys for the list, when it is not empty.
  void WriteDetectedDeviceKeys() const;
  void ReleaseAdapterTable();

  // One DDC block access and one native AUX access to the display in use;
  // the ADL status (ADL_ERR_NOT_INIT while the library is not bound).
  int DdcBlockAccess(int option, BYTE* send, int sendLength, BYTE* receive, int receiveLength);
  int NativeAuxAccess(ADLDisplayNativeAUXChannelData& record);

  int m_nAdapterIndex = 0;
  int m_nDisplayIndex = 0;
  bool m_bChosen = false;

 private:
  bool LoadAdl();
  void ReleaseTables();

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
};
