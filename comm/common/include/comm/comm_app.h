// The plug-in's application object and frame: the four graphics backends,
// the initialised state, lazy initialisation, DpcdLink's retry loop and the
// routing of every transfer to the backend of the graphics vendor in use.
#pragma once

#include <afxwin.h>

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
  // The backend of the Intel SDK in use: the Control Library with SDK 2, else CUI.
  IGraphicsBackend* IntelInUse() const;
  // Intel detection with choice (ChooseIntelSdk) and without (ProbeIntelSdk);
  // both set the Intel SDK in use.
  bool ChooseIntelSdk();
  bool ProbeIntelSdk();
  // AUXEnumerateDevices / GFXEnumerateDevices: the first vendor with a
  // candidate becomes the graphics type.
  bool EnumerateDevices();
  // The candidates of the graphics type in use (0 for a type outside 1 to 3).
  int CandidateCountInUse() const;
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
  bool PickIntelSdk(bool (*yields)(IGraphicsBackend&));
  DWORD Dispatch(const TransferRequest& request);
  IGraphicsBackend* RoutedBackend() const;

  Backends m_backends;
};

CCommLinkApp& TheCommApp();
