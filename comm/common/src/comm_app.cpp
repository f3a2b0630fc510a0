/*
 * Hosts the plug-in's application object, which detects a graphics backend, keeps the one in use
 * in m_pBackendInUse and routes every I2C and native transfer to it. Detect loads the ini options
 * and runs the profile's initialDev. It then records success in g_dwInitialized and picks the
 * backend from g_CommOption.GraphicsType and m_nIntelSdkType before saving the options. Transfer
 * and the display calls detect lazily, so the first of them after start-up or after ReleaseDev
 * runs a detection. Device counting goes through EnumerateDevices, which probes AMD, Intel and
 * Nvidia in that order, and PickIntelSdk chooses between the two Intel SDK backends.
 */
#include "comm/comm_app.h"

#include <algorithm>

#include "comm/isp_log.h"
#include "comm/settings.h"

// Options shared by the whole plug-in; Detect reloads and saves them around each detection, and
// Dispatch, Transfer and the enumeration read them.
STRUCT_COMM_OPTION g_CommOption;
// Nonzero once a detection has succeeded; LazyInitialDev tests it and ReleaseDev clears it.
DWORD g_dwInitialized = 0;
CString g_strCmdLine;
CString g_strPlugInFolder;

namespace {

// Set by the constructor; TheCommApp dereferences it, so the app object must exist before any
// export runs.
CCommLinkApp* g_pCommApp = nullptr;

// Longest NativeWrite or NativeRead that Dispatch lets through, in bytes.
constexpr WORD kNativePieceMax = 16;

// The candidates a counting enumeration finds, 0 also without the backend.
int CountFound(IGraphicsBackend* backend) { return backend ? std::max(backend->CountCandidates(), 0) : 0; }

// Logs a write as its length and each byte in hex, e.g. length 2 with bytes 0x0A and 0xFF gives
// "I2CWriteLength: 2, Data:0xa,0xff,".
void RecordWriteData(const BYTE* data, WORD length) {
  CString line;
  line.Format(L"I2CWriteLength: %d, Data:", length);
  for (WORD i = 0; i < length; ++i) line.AppendFormat(L"0x%x,", data[i]);
  WriteIspLog(g_strLogFilePath, line);
}

}  // namespace

CCommLinkApp& TheCommApp() { return *g_pCommApp; }

// Registers itself as the instance TheCommApp returns; a second construction would replace it.
CCommLinkApp::CCommLinkApp(Backends backends) : m_backends(backends) { g_pCommApp = this; }

// Resets the options to Intel with auto detection and clears the initialised flag, so the first
// transfer runs a full detection; the settings path is derived only when none was set beforehand,
// e.g. through SetSettingFilePath.
BOOL CCommLinkApp::InitInstance() {
  CWinApp::InitInstance();
  g_CommOption.GraphicsType = GRAPHICS_INTEL;
  m_wI2CSpeed = 0;
  g_CommOption.DetectType = DETECT_AUTO;
  g_dwInitialized = 0;
  if (!g_szSettingFilePath[0]) InitSettingsPath();
  g_strPlugInFolder = GetModuleDirectory(m_hInstance);
  return TRUE;
}

DWORD CCommLinkApp::Detect() {
  LoadIniOptions();
  const DWORD code = ThePluginProfile().initialDev();
  // A detection that fails leaves the plug-in uninitialised even after an
  // earlier success: its enumeration has voided that success's choice.
  g_dwInitialized = code == COMM_OK ? 1 : 0;
  // The backend follows the GraphicsType the detection left behind; an unknown type leaves it
  // null, and Dispatch then answers unsupported.
  m_pBackendInUse = BackendOf(g_CommOption.GraphicsType, m_nIntelSdkType);
  SaveIniOptions();
  return code;
}

DWORD CCommLinkApp::InitialDev() { return Detect(); }

DWORD CCommLinkApp::LazyInitialDev() { return g_dwInitialized ? COMM_OK : Detect(); }

// Only the flag is cleared and the backend released; m_pBackendInUse keeps its pointer, and the
// next LazyInitialDev runs Detect again.
DWORD CCommLinkApp::ReleaseDev() {
  g_dwInitialized = 0;
  if (m_pBackendInUse) m_pBackendInUse->Release();
  return COMM_OK;
}

DWORD CCommLinkApp::Transfer(const TransferRequest& request) {
  // Any nonzero detection code is returned as is, before a single attempt.
  if (const DWORD code = LazyInitialDev()) return code;
  const PluginProfile& profile = ThePluginProfile();
  const bool recordsFailures =
      request.kind == TransferKind::Write && profile.recordsWriteData && g_CommOption.RecordI2CData;
  // A retry limit below 1 still makes one attempt, so the code reflects a transfer.
  const int attempts =
      profile.retriesTransfers && g_CommOption.NeedRetry ? std::max(g_CommOption.RetryLimit, 1) : 1;
  // Example: NeedRetry set and RetryLimit 3 gives up to three Dispatch calls; a success or a
  // backend reporting its retries spent ends the loop early, and the last attempt's code is
  // returned.
  DWORD code = COMM_OK;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    code = Dispatch(request);
    if (code == COMM_OK) break;
    if (recordsFailures) {
      g_strLogMessage.Format(L"AuxI2CWrite fail, error code: 0x%x, write count: %d", code, attempt);
      WriteIspLog(g_strLogFilePath, g_strLogMessage);
    }
    // TakeRetriesSpent is asked after every failed attempt, so a backend that retries internally
    // can stop the outer loop.
    if (m_pBackendInUse && m_pBackendInUse->TakeRetriesSpent()) break;
  }
  return code;
}

// Checks the request against the page length and the kind's argument rules, then calls the
// matching backend method and maps false to the profile's error code for reads, writes or native
// access.
DWORD CCommLinkApp::Dispatch(const TransferRequest& r) {
  const PluginProfile& profile = ThePluginProfile();
  const ResultCodes& codes = profile.codes;
  const WORD pageLength = g_CommOption.I2CPageLen;
  switch (r.kind) {
    case TransferKind::Write:
    case TransferKind::WordWrite:
      // A write of length 0 may come without data; any nonzero length needs a buffer. Example:
      // with I2CPageLen 32, a 40-byte write answers tooLong before reaching the backend.
      if (!r.data && r.length) return codes.badArgument;
      if (r.length > pageLength) return codes.tooLong;
      break;
    case TransferKind::Read:
    case TransferKind::WordRead:
    case TransferKind::CurrentRead:
      if (!r.length || !r.data) return codes.badArgument;
      if (r.length > pageLength) return codes.tooLong;
      break;
    // Native transfers ignore the page length and are capped at kNativePieceMax, so 17 bytes
    // answers nativeTooLong.
    case TransferKind::NativeWrite:
    case TransferKind::NativeRead:
      if (!profile.offersNativeAccess) return codes.unsupported;
      if (!r.length || !r.data) return codes.badArgument;
      if (r.length > kNativePieceMax) return codes.nativeTooLong;
      break;
    // ByteWrite skips every check; its export passes one byte taken from its own argument.
    case TransferKind::ByteWrite:
      break;
  }
  // The data is logged before the backend is called, so a logged write may still fail.
  if (r.kind == TransferKind::Write && profile.recordsWriteData && g_CommOption.RecordI2CData)
    RecordWriteData(r.data, r.length);
  IGraphicsBackend* backend = m_pBackendInUse;
  if (!backend) return codes.unsupported;
  // Current reads are refused on the CUI backend unless the profile allows them there.
  if (r.kind == TransferKind::CurrentRead && !profile.cuiOffersCurrentRead && backend == IntelCui())
    return codes.unsupported;
  // Byte-addressed kinds keep the low byte of the address and word-addressed kinds the low 16
  // bits: address 0x1234 gives sub 0x34 and wordSub 0x1234; native kinds pass the whole DWORD.
  const BYTE sub = static_cast<BYTE>(r.address);
  const WORD wordSub = static_cast<WORD>(r.address);
  switch (r.kind) {
    case TransferKind::Write: return backend->I2CWrite(r.slave, sub, r.data, r.length) ? COMM_OK : codes.write;
    case TransferKind::ByteWrite: return backend->I2CWrite(r.slave, sub, r.data, 1) ? COMM_OK : codes.write;
    case TransferKind::WordWrite:
      return backend->I2CWordWrite(r.slave, wordSub, r.data, r.length) ? COMM_OK : codes.write;
    case TransferKind::Read: return backend->I2CRead(r.slave, sub, r.data, r.length) ? COMM_OK : codes.read;
    case TransferKind::WordRead:
      return backend->I2CWordRead(r.slave, wordSub, r.data, r.length) ? COMM_OK : codes.read;
    case TransferKind::CurrentRead: return backend->I2CCurrentRead(r.slave, r.data, r.length) ? COMM_OK : codes.read;
    case TransferKind::NativeWrite:
      return backend->NativeWrite(r.address, r.data, r.length) ? COMM_OK : codes.nativeWrite;
    case TransferKind::NativeRead:
      return backend->NativeRead(r.address, r.data, r.length) ? COMM_OK : codes.nativeRead;
  }
  return codes.unsupported;
}

// An unknown type gives null, which leaves transfers answering unsupported.
IGraphicsBackend* CCommLinkApp::BackendOf(int graphicsType, int intelSdk) const {
  switch (graphicsType) {
    case GRAPHICS_AMD: return Amd();
    case GRAPHICS_NVIDIA: return Nvidia();
    case GRAPHICS_INTEL: return IntelOf(intelSdk);
    default: return nullptr;
  }
}

// True when any of the four backends lists two or more candidates.
bool CCommLinkApp::AnyListHoldsSeveral() const {
  for (const IGraphicsBackend* backend : {Amd(), IntelCui(), IntelIgcl(), Nvidia()})
    if (CountOf(backend) >= 2) return true;
  return false;
}

int CCommLinkApp::GetDeviceCount() {
  // The count has lists of its own: the device in use stays in use.
  LoadIniOptions();
  return EnumerateDevices();
}

// Answers 0 when detection fails; otherwise it answers the candidate count of the backend in use.
int CCommLinkApp::GetDisplayCount() {
  if (LazyInitialDev() != COMM_OK) return 0;
  return CountOf(m_pBackendInUse);
}

// Answers 1 when the backend accepted the index, and 0 for a negative index, a failed detection,
// no backend or a refusal.
int CCommLinkApp::SelectDisplayByIndex(int index) {
  if (index < 0) return 0;
  if (LazyInitialDev() != COMM_OK) return 0;
  return m_pBackendInUse && m_pBackendInUse->SelectDeviceByIndex(index) ? 1 : 0;
}

// Rereads the stored page length, falling back to the profile's default, and caches it in the
// options that Dispatch checks against.
BYTE CCommLinkApp::GetI2CPageLength() {
  g_CommOption.I2CPageLen =
      static_cast<BYTE>(ReadIntSetting(PluginKey(L"I2CPageLen"), ThePluginProfile().defaultPageLength));
  return g_CommOption.I2CPageLen;
}

// Stores the length and updates the cached value at once, so the next Dispatch uses it without
// rereading.
void CCommLinkApp::SetI2CPageLength(BYTE length) {
  WriteIntSetting(PluginKey(L"I2CPageLen"), length);
  g_CommOption.I2CPageLen = length;
}

// Runs yields on an Intel backend and records the SDK that satisfied it. With auto detection the
// Control Library backend is tried first, and the CUI one only when that fails. Otherwise only the
// configured SDK is tried, and any other value fails without a call.
bool CCommLinkApp::PickIntelSdk(const std::function<bool(IGraphicsBackend&)>& yields) {
  const auto attempt = [&](int sdk) {
    IGraphicsBackend* backend = IntelOf(sdk);
    if (!backend || !yields(*backend)) return false;
    DebugLog(sdk == INTEL_SDK_IGCL ? L"Control SDK Success" : L"CUI SDK Success");
    m_nIntelSdkType = sdk;
    return true;
  };
  if (g_CommOption.bAutoDetectIntelSDK) return attempt(INTEL_SDK_IGCL) || attempt(INTEL_SDK_CUI);
  const int sdk = g_CommOption.IntelSDKType;
  return (sdk == INTEL_SDK_CUI || sdk == INTEL_SDK_IGCL) && attempt(sdk);
}

bool CCommLinkApp::ChooseIntelSdk() {
  // Reset first so that a failed choice leaves no SDK recorded.
  m_nIntelSdkType = INTEL_SDK_NONE;
  DebugLog(ThePluginProfile().intelSdkSwitchLine, g_CommOption.bAutoDetectIntelSDK);
  return PickIntelSdk([](IGraphicsBackend& backend) { return backend.Detect(); });
}

// Answers the candidate count of the first SDK that finds any, or 0; m_nIntelSdkType is left set
// to that SDK.
int CCommLinkApp::ProbeIntelSdk() {
  int count = 0;
  const bool found = PickIntelSdk([&count](IGraphicsBackend& backend) {
    count = CountFound(&backend);
    return count > 0;
  });
  return found ? count : 0;
}

int CCommLinkApp::EnumerateDevices() {
  const EnumerateTexts& t = ThePluginProfile().enumerate;
  DebugLog(t.banner);
  // The detected count is written as 0 before any probe runs.
  WriteDetectedDeviceCount(0);
  // Auto mode takes the first backend that finds any candidate, in the order AMD, Intel, Nvidia,
  // and records its type in the options; the options are not saved here.
  if (g_CommOption.DetectType == DETECT_AUTO) {
    DebugLog(t.automatic);
    if (const int count = CountFound(Amd())) {
      DebugLog(t.amdFound);
      g_CommOption.GraphicsType = GRAPHICS_AMD;
      return count;
    }
    DebugLog(L"Not find AMD graphics!!!");
    if (const int count = ProbeIntelSdk()) {
      DebugLog(t.intelFound);
      g_CommOption.GraphicsType = GRAPHICS_INTEL;
      return count;
    }
    DebugLog(L"Not find Intel graphics!!!");
    if (const int count = CountFound(Nvidia())) {
      g_CommOption.GraphicsType = GRAPHICS_NVIDIA;
      DebugLog(t.nvidiaFound);
      return count;
    }
    DebugLog(L"Not find Nvidia graphics!!!");
    DebugLog(L"[ERROR] Not find any graphics !!!");
    return 0;
  }
  if (g_CommOption.DetectType == DETECT_MANUAL) {
    DebugLog(t.manual);
    const int type = g_CommOption.GraphicsType;
    // In manual mode any type other than Intel or AMD is probed as Nvidia.
    const int count = type == GRAPHICS_INTEL ? ProbeIntelSdk() : CountFound(type == GRAPHICS_AMD ? Amd() : Nvidia());
    DebugLog(count ? t.manualSuccess : t.manualFail);
    return count;
  }
  // A DetectType that is neither auto nor manual finds nothing.
  return 0;
}
