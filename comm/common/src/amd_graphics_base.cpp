/*
 * Drives AMD's ADL library for both plug-ins. It loads and binds the library, then walks every
 * adapter's display table and hands each display to ExamineDisplay, which either adds it to a
 * candidate list or ends the walk as the display to take. Enumeration walks into the shared
 * candidate list. Counting walks into a local list, so the shared list and the display in use stay
 * as they were. ADL allocates its tables through the malloc callback, and they are freed with
 * free. ReleaseAmdLibrary destroys ADL and clears every entry point before it frees the module.
 */
#include "comm/amd_graphics_base.h"

#include <cstdlib>
#include <cstring>

#include "comm/candidate_list.h"
#include "comm/isp_log.h"

// Only enumeration fills this shared list; counting never writes to it.
CList<STRUCT_AMD_GRAPHICS_DEVICE> g_listAMDAttachedDevices;

namespace {

// The memory callback handed to ADL, which allocates the display tables
// with it; the backend frees them with free().
void* __stdcall AdlMemoryAlloc(int size) { return size > 0 ? std::malloc(static_cast<std::size_t>(size)) : nullptr; }

// On failure the pointer is left null, so the caller can tell which entry point is missing.
template <typename Function>
bool Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(GetProcAddress(module, name));
  return function != nullptr;
}

// A name the driver reported, read no further than its field.
CString NameOf(const char (&field)[ADL_MAX_PATH]) {
  // A name that fills the whole field with no terminator is cut at ADL_MAX_PATH characters rather
  // than read past.
  return CString(field, static_cast<int>(strnlen(field, ADL_MAX_PATH)));
}

}  // namespace

// m_pszBang is appended to every failure line. freeIncompleteLibrary decides whether a library
// missing an entry point is released.
CAmdGraphicsBase::CAmdGraphicsBase(LPCWSTR bang, bool freeIncompleteLibrary)
    : m_pszBang(bang), m_bFreeIncompleteLibrary(freeIncompleteLibrary) {}

CAmdGraphicsBase::~CAmdGraphicsBase() {
  ReleaseTables();
  if (m_hAdl) FreeLibrary(m_hAdl);
}

// The choice rules run only when enumeration succeeded and took nothing itself. The adapter table
// is freed in either case.
bool CAmdGraphicsBase::Detect() {
  if (Enumerate() && !m_bChosen) m_bChosen = SelectAUXDisplay();
  ReleaseAdapterTable();
  return m_bChosen;
}

bool CAmdGraphicsBase::EnumerateAmdDevices() {
  // The flag is cleared first, so a failed walk also voids an earlier choice.
  m_bChosen = false;
  bool firstAttachable = false;
  if (!Walk(g_listAMDAttachedDevices, firstAttachable)) return false;
  // The walk stopped at the display now being examined, and that display becomes the one in use
  // with no choice.
  if (firstAttachable) {
    m_inUse = m_examined;
    m_bChosen = true;
  }
  return true;
}

int CAmdGraphicsBase::CountCandidates() {
  CList<STRUCT_AMD_GRAPHICS_DEVICE> counted;
  bool firstAttachable = false;
  // -1 when ADL could not be loaded or initialised.
  return Walk(counted, firstAttachable) ? static_cast<int>(counted.GetCount()) : -1;
}

STRUCT_AMD_GRAPHICS_DEVICE CAmdGraphicsBase::CandidateOf(const ADLDisplayInfo& display) const {
  STRUCT_AMD_GRAPHICS_DEVICE device;
  device.nAdapterIndex = m_examined.nAdapterIndex;
  device.nDisplayIndex = m_examined.nDisplayIndex;
  device.strDisplayName = NameOf(display.strDisplayName);
  device.strManufacturerName = NameOf(display.strDisplayManufacturerName);
  device.nDisplayType = display.iDisplayType;
  device.nDisplayOutputType = display.iDisplayOutputType;
  device.nDisplayConnector = display.iDisplayConnector;
  return device;
}

int CAmdGraphicsBase::CandidateCount() const { return static_cast<int>(g_listAMDAttachedDevices.GetCount()); }

CString CAmdGraphicsBase::CandidateInfo(int index) const {
  const STRUCT_AMD_GRAPHICS_DEVICE* device = CandidateAt(g_listAMDAttachedDevices, index);
  return device ? device->strInfo : CString();
}

// An index outside the list leaves the display in use unchanged.
void CAmdGraphicsBase::TakeCandidate(int index) {
  if (const STRUCT_AMD_GRAPHICS_DEVICE* device = CandidateAt(g_listAMDAttachedDevices, index))
    m_inUse = {device->nAdapterIndex, device->nDisplayIndex};
}

bool CAmdGraphicsBase::LoadAdl() {
  m_hAdl = LoadLibraryW(L"atiadlxx.dll");
  if (!m_hAdl) m_hAdl = LoadLibraryW(L"atiadlxy.dll");
  if (!m_hAdl) {
    DebugLog(L"AMD ADL library not found%s", m_pszBang);
    return false;
  }
  // Every entry point is bound, so each missing one is named.
  bool core = Bind(m_hAdl, "ADL_Main_Control_Create", m_pfnMainControlCreate);
  core = Bind(m_hAdl, "ADL_Main_Control_Destroy", m_pfnMainControlDestroy) && core;
  core = Bind(m_hAdl, "ADL_Adapter_NumberOfAdapters_Get", m_pfnNumberOfAdaptersGet) && core;
  core = Bind(m_hAdl, "ADL_Adapter_AdapterInfo_Get", m_pfnAdapterInfoGet) && core;
  core = Bind(m_hAdl, "ADL_Display_DisplayInfo_Get", m_pfnDisplayInfoGet) && core;
  const bool native = Bind(m_hAdl, "ADL_Display_NativeAUXChannel_Access", m_pfnNativeAuxChannelAccess);
  const bool ddc = Bind(m_hAdl, "ADL_Display_DDCBlockAccess_Get", m_pfnDdcBlockAccessGet);
  // Both transfer entry points are required, not just the core ones.
  if (core && native && ddc) return true;
  if (!core) DebugLog(L"AMD ADL's API is missing%s", m_pszBang);
  if (!native) DebugLog(L"AMD ADL_Display_NativeAUXChannel_Access API is missing%s", m_pszBang);
  if (!ddc) DebugLog(L"AMD ADL_Display_DDCBlockAccess_Get API is missing%s", m_pszBang);
  // Without the flag, the library stays loaded with only some entry points bound.
  if (m_bFreeIncompleteLibrary) ReleaseAmdLibrary();
  return false;
}

bool CAmdGraphicsBase::BeginWalk() {
  // Tables left over from an earlier walk are freed before ADL is set up again.
  ReleaseTables();
  m_bAdlInitialized = false;
  if (!LoadAdl()) return false;
  // A non-zero second argument asks ADL to enumerate connected adapters only.
  if (m_pfnMainControlCreate(AdlMemoryAlloc, 1) != ADL_OK) {
    DebugLog(L"AMD ADL Initialization Error%s", m_pszBang);
    return false;
  }
  int adapters = 0;
  if (m_pfnNumberOfAdaptersGet(&adapters) != ADL_OK) {
    DebugLog(L"Cannot get the number of adapters%s", m_pszBang);
    return false;
  }
  m_bAdlInitialized = true;
  // A negative count is treated as zero adapters.
  m_nAdapters = adapters > 0 ? adapters : 0;
  DebugLog(L"The Number of Adpaters is: 0x%X", adapters);
  if (m_nAdapters > 0) {
    // If the table cannot be allocated, the walk still succeeds but finds no adapter, and the loop
    // below ends at once.
    m_pAdapterInfo = static_cast<AdapterInfo*>(std::calloc(static_cast<std::size_t>(m_nAdapters), sizeof(AdapterInfo)));
    if (!m_pAdapterInfo) {
      m_nAdapters = 0;
      return true;
    }
    m_pfnAdapterInfoGet(m_pAdapterInfo, m_nAdapters * static_cast<int>(sizeof(AdapterInfo)));
  }
  return true;
}

bool CAmdGraphicsBase::Walk(CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates, bool& firstAttachable) {
  candidates.RemoveAll();
  firstAttachable = false;
  if (!BeginWalk()) return false;
  // The probes and DPCD checks go through this backend's own transfers, which
  // address the examined display while the walk lasts.
  struct WalkScope {
    bool& walking;
    explicit WalkScope(bool& flag) : walking(flag) { walking = true; }
    ~WalkScope() { walking = false; }
  } scope(m_bWalking);
  // The walk stops at the first display ExamineDisplay marks to be taken.
  for (int i = 0; i < m_nAdapters && m_pAdapterInfo && !firstAttachable; ++i) {
    const AdapterInfo& adapter = m_pAdapterInfo[i];
    m_examined.nAdapterIndex = adapter.iAdapterIndex;
    // The previous adapter's display table is freed before ADL allocates the next one through the
    // callback.
    std::free(m_pDisplayInfo);
    m_pDisplayInfo = nullptr;
    m_nDisplays = 0;
    // An adapter whose displays cannot be read is skipped, and the walk goes on.
    if (m_pfnDisplayInfoGet(adapter.iAdapterIndex, &m_nDisplays, &m_pDisplayInfo, 0) != ADL_OK) continue;
    DebugLog(
        L"Adapter_Index: 0x%X, Adpater_BusNo: 0x%X, Adpater_DeviceNo: 0x%X, Adpater_FunNo: 0x%X, Adapter_VendorID: "
        L"0x%X\n Display number: 0x%X",
        adapter.iAdapterIndex, adapter.iBusNumber, adapter.iDeviceNumber, adapter.iFunctionNumber, adapter.iVendorID,
        m_nDisplays);
    for (int j = 0; j < m_nDisplays && m_pDisplayInfo && !firstAttachable; ++j)
      firstAttachable = ExamineDisplay(j, m_pDisplayInfo[j], candidates) == AfterDisplay::TakeFirstAttachable;
  }
  // The detected-device keys are written from whichever list was walked, so counting writes them
  // too.
  WriteDetectedDeviceKeys(candidates);
  return true;
}

int CAmdGraphicsBase::DdcBlockAccess(int option, BYTE* send, int sendLength, BYTE* receive, int receiveLength) {
  if (!m_pfnDdcBlockAccessGet) return ADL_ERR_NOT_INIT;
  // With no receive buffer, ADL is told to expect zero reply bytes.
  int received = receive ? receiveLength : 0;
  const STRUCT_AMD_DISPLAY_ADDRESS& display = Addressed();
  return m_pfnDdcBlockAccessGet(display.nAdapterIndex, display.nDisplayIndex, option, 0, sendLength,
                                reinterpret_cast<char*>(send), &received, reinterpret_cast<char*>(receive));
}

int CAmdGraphicsBase::NativeAuxAccess(ADLDisplayNativeAUXChannelData& record) {
  if (!m_pfnNativeAuxChannelAccess) return ADL_ERR_NOT_INIT;
  const STRUCT_AMD_DISPLAY_ADDRESS& display = Addressed();
  return m_pfnNativeAuxChannelAccess(display.nAdapterIndex, display.nDisplayIndex, &record);
}

void CAmdGraphicsBase::ReleaseAdapterTable() {
  std::free(m_pAdapterInfo);
  m_pAdapterInfo = nullptr;
  m_nAdapters = 0;
}

void CAmdGraphicsBase::ReleaseTables() {
  ReleaseAdapterTable();
  std::free(m_pDisplayInfo);
  m_pDisplayInfo = nullptr;
  m_nDisplays = 0;
}

void CAmdGraphicsBase::ReleaseAmdLibrary() {
  ReleaseTables();
  // Destroy is called only after a create that succeeded.
  if (m_bAdlInitialized && m_pfnMainControlDestroy) m_pfnMainControlDestroy();
  m_bAdlInitialized = false;
  // The entry points go with the library, so nothing calls into a freed one.
  m_pfnMainControlCreate = nullptr;
  m_pfnMainControlDestroy = nullptr;
  m_pfnNumberOfAdaptersGet = nullptr;
  m_pfnAdapterInfoGet = nullptr;
  m_pfnDisplayInfoGet = nullptr;
  m_pfnNativeAuxChannelAccess = nullptr;
  m_pfnDdcBlockAccessGet = nullptr;
  if (m_hAdl) FreeLibrary(m_hAdl);
  m_hAdl = nullptr;
}
