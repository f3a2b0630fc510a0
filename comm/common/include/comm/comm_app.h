// The plug-in's application object and frame: the four graphics backends,
// the initialised state, lazy initialisation, DpcdLink's retry loop and the
// routing of every transfer to the backend in use: the one whose detection
// chose the device, whatever the graphics-type option says later.
#pragma once

#include <afxwin.h>

#include <functional>

#include "comm/comm_option.h"
#include "comm/graphics_backend.h"
#include "comm/plugin_profile.h"

enum class TransferKind { Write, Read, ByteWrite, WordWrite, WordRead, CurrentRead, NativeWrite, NativeRead };

// One transfer as an export hands it on: the sub-address (one byte or 16
// bits) or DPCD address in `address`; for a byte write `data` points at the
// value.
struct TransferRequest {
  TransferKind kind;
  BYTE slave;
  DWORD address;
  BYTE* data;
  WORD length;
};

extern DWORD g_dwInitialized;  // 1 once a detection has returned 0
extern CString g_strCmdLine;
extern CString g_strPlugInFolder;  // the plug-in library's own folder, with its backslash

class CCommLinkApp : public CWinApp {
 public:
  // The backends the plug-in has; a missing one yields no device and takes
  // no transfer. The backend objects belong to the derived application.
  struct Backends {
    IGraphicsBackend* amd = nullptr;
    IGraphicsBackend* intelCui = nullptr;
    IGraphicsBackend* nvidia = nullptr;
    IGraphicsBackend* intelIgcl = nullptr;
  };
  explicit CCommLinkApp(Backends backends);

  BOOL InitInstance() override;

  // InitialDev: load the settings, detect, save the settings.
  DWORD InitialDev();
  DWORD ReleaseDev();
  // Lazy initialisation, DpcdLink's retries, then the dispatch.
  DWORD Transfer(const TransferRequest& request);
  int GetDeviceCount();
  int GetDisplayCount();
  int SelectDisplayByIndex(int index);
  BYTE GetI2CPageLength();
  void SetI2CPageLength(BYTE length);

  // For the detection entry points.
  IGraphicsBackend* Amd() const { return m_backends.amd; }
  IGraphicsBackend* IntelCui() const { return m_backends.intelCui; }
  IGraphicsBackend* Nvidia() const { return m_backends.nvidia; }
  IGraphicsBackend* IntelIgcl() const { return m_backends.intelIgcl; }
  // The backend of an Intel SDK: the Control Library with SDK 2, else CUI.
  IGraphicsBackend* IntelOf(int intelSdk) const { return intelSdk == INTEL_SDK_IGCL ? IntelIgcl() : IntelCui(); }
  IGraphicsBackend* IntelInUse() const { return IntelOf(m_nIntelSdkType); }
  // The backend of a graphics type (and, for Intel, an SDK); none for a type
  // outside 1 to 3.
  IGraphicsBackend* BackendOf(int graphicsType, int intelSdk) const;
  // Intel detection with choice (ChooseIntelSdk); true when a display was taken.
  bool ChooseIntelSdk();
  // Intel enumeration without choice: the candidates of the first SDK that
  // has any, 0 when none has.
  int ProbeIntelSdk();
  // AUXEnumerateDevices / GFXEnumerateDevices: the candidates of the first
  // vendor that has any, which becomes the graphics type; 0 when none has.
  int EnumerateDevices();
  // Whether any of the four lists holds two or more candidates.
  bool AnyListHoldsSeveral() const;
  static int CountOf(const IGraphicsBackend* backend) { return backend ? backend->CandidateCount() : 0; }
  static bool DetectWith(IGraphicsBackend* backend) { return backend && backend->Detect(); }

  WORD m_wI2CSpeed = 0;
  int m_nIntelSdkType = INTEL_SDK_NONE;

 private:
  DWORD LazyInitialDev();
  DWORD Detect();
  // The Intel SDK whose backend `yields` (automatic: the Control Library,
  // then CUI; manual: the one IntelSDKType names) becomes the one in use.
  bool PickIntelSdk(const std::function<bool(IGraphicsBackend&)>& yields);
  DWORD Dispatch(const TransferRequest& request);

  Backends m_backends;
  // Set by each detection to the backend of the graphics type it leaves (the
  // vendor it found): what transfers reach while initialised, and what
  // ReleaseDev releases.
  IGraphicsBackend* m_pBackendInUse = nullptr;
};

CCommLinkApp& TheCommApp();
