/*
 * Finds NVIDIA DisplayPort displays and carries DpcdLink's transfers to the one in m_display.
 * Enumerate initialises NVAPI and fills m_table by one of two walks chosen by NvidiaMSTSupport. It
 * then turns the DisplayPort entries into candidates according to MutiMonitorSelect and records
 * their keys; the shared choice code later takes one, and LogInUse reports it. I2C goes on the DDC
 * lines or, with NvidiaIICAuxAccess, over the AUX channel, while native DPCD access always uses
 * AUX. AuxPieces splits an AUX transfer into requests of at most NV_DP_AUX_DATA_SIZE bytes, and
 * AuxRequest builds each one.
 */
#include "nvidia_graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "candidate_test.h"
#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"
#include "transfer_pause.h"

namespace {

// Handle indices the MST walk tries, 0 to 127; an index that yields no handle is skipped, and the
// walk goes on.
constexpr NvU32 kDisplayHandles = 128;

}  // namespace

int CNvidiaGraphics::WalkNvidiaDisplayHandles() {
  m_table.clear();
  for (NvU32 i = 0; i < kDisplayHandles && m_table.size() < kMostDisplays; ++i) {
    TableEntry entry;
    if (NvAPI_EnumNvidiaDisplayHandle(i, &entry.address.hDisplay) != NVAPI_OK) continue;
    NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
    NvU32 gpuCount = 0;
    // Only the first GPU of the display is kept; a failed lookup is logged, and the entry still
    // goes on.
    if (NvAPI_GetPhysicalGPUsFromDisplay(entry.address.hDisplay, gpus, &gpuCount) == NVAPI_OK && gpuCount)
      entry.address.hPhysicalGpu = gpus[0];
    else
      DebugLog(L"NvAPI_GetPhysicalGPUsFromDisplay fail!");
    // A display without an output id is dropped. A missing name is logged and left empty. Missing
    // DisplayPort information leaves dpFlags at 0, which the check below then drops.
    if (NvAPI_GetAssociatedDisplayOutputId(entry.address.hDisplay, &entry.address.unOutputId) != NVAPI_OK) continue;
    if (NvAPI_GetAssociatedNvidiaDisplayName(entry.address.hDisplay, entry.name) != NVAPI_OK)
      DebugLog(L"NvAPI_GetAssociatedNvidiaDisplayName fail!");
    auto dp = NvApiVersioned<NV_DISPLAY_PORT_INFO>(NV_DISPLAY_PORT_INFO_VER1);
    if (NvAPI_GetDisplayPortInfo(entry.address.hDisplay, 0, &dp) == NVAPI_OK) entry.dpFlags = dp.flags;
    if (!(entry.dpFlags & (NV_DP_FLAG_IS_DP | NV_DP_FLAG_IS_INTERNAL_DP))) continue;
    // m_display follows each kept entry, so after the walk it holds the last DisplayPort display
    // found.
    m_display = entry.address;
    m_table.push_back(entry);
    DebugLog(L"Find display %d,  HGPU:0x%X m_unoutputID= %u m_hDisplay = 0x%X \n", static_cast<int>(i),
             m_display.hPhysicalGpu, m_display.unOutputId, m_display.hDisplay);
  }
  return 0;
}

int CNvidiaGraphics::WalkNvidiaDisplayIds() {
  m_table.clear();
  NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
  NvU32 gpuCount = 0;
  // Any status other than NVAPI_OK ends the walk and goes back to Enumerate, which treats every
  // non-zero value as failure.
  if (const NvAPI_Status status = NvAPI_EnumPhysicalGPUs(gpus, &gpuCount)) return status;
  if (gpuCount == 0) return NVAPI_NVIDIA_DEVICE_NOT_FOUND;
  // Clamped so the loop never reads past gpus.
  gpuCount = std::min<NvU32>(gpuCount, NVAPI_MAX_PHYSICAL_GPUS);
  DebugLog(L"Total number of GPU's = %u\n", gpuCount);
  for (NvU32 g = 0; g < gpuCount; ++g) {
    DebugLog(L"\nGet all active outputs  for GPU %d ", static_cast<int>(g));
    NvU32 count = 0;
    // This first call asks only for the count; a GPU whose call fails or that has no connected
    // display is skipped.
    if (NvAPI_GPU_GetConnectedDisplayIds(gpus[g], nullptr, &count, 0) != NVAPI_OK || count == 0) continue;
    // A count the memory cannot hold skips the GPU.
    const std::unique_ptr<NV_GPU_DISPLAYIDS[], decltype(&std::free)> ids(
        static_cast<NV_GPU_DISPLAYIDS*>(std::calloc(count, sizeof(NV_GPU_DISPLAYIDS))), &std::free);
    if (!ids) {
      DebugLog(L"malloc NV_GPU_DISPLAYIDS DisplayID's fail\n");
      continue;
    }
    ids[0].version = NV_GPU_DISPLAYIDS_VER1;
    const NvU32 allocated = count;
    // The second call fills the array with uncached ids; a failure here skips only this GPU.
    if (NvAPI_GPU_GetConnectedDisplayIds(gpus[g], ids.get(), &count, NV_GPU_CONNECTED_IDS_FLAG_UNCACHED) != NVAPI_OK)
      continue;
    // The driver's count is bounded by the array it was handed.
    count = std::min(count, allocated);
    for (NvU32 i = 0; i < count && m_table.size() < kMostDisplays; ++i) {
      TableEntry entry;
      entry.address.hPhysicalGpu = gpus[g];
      entry.address.unOutputId = ids[i].displayId;
      entry.connectorType = ids[i].connectorType;
      entry.idFlags = ids[i].flags;
      // Entries without a display handle are dropped. Failures of the name or DisplayPort
      // information are logged, and the entry is kept with an empty name or dpFlags 0.
      if (NvAPI_DISP_GetDisplayHandleFromDisplayId(ids[i].displayId, &entry.address.hDisplay) != NVAPI_OK) continue;
      if (NvAPI_GetAssociatedNvidiaDisplayName(entry.address.hDisplay, entry.name) != NVAPI_OK)
        DebugLog(L"NvAPI_GetAssociatedNvidiaDisplayName fail!");
      auto dp = NvApiVersioned<NV_DISPLAY_PORT_INFO>(NV_DISPLAY_PORT_INFO_VER1);
      if (NvAPI_GetDisplayPortInfo(entry.address.hDisplay, ids[i].displayId, &dp) == NVAPI_OK)
        entry.dpFlags = dp.flags;
      else
        DebugLog(L"NvAPI_GetDisplayPortInfo fail!");
      // Unlike the handle walk, this walk keeps non-DisplayPort entries, and Enumerate filters
      // them, so the table count it logs can exceed the candidates.
      m_table.push_back(entry);
    }
  }
  return 0;
}

bool CNvidiaGraphics::Enumerate() {
  // Each enumeration starts with no candidates and no choice.
  m_candidates.RemoveAll();
  m_bChosen = false;
  if (NvAPI_Initialize() != NVAPI_OK) {
    DebugLog(L"NvAPI_Initialize fail!");
    return false;
  }
  const int walked = g_CommOption.NvidiaMSTSupport ? WalkNvidiaDisplayHandles() : WalkNvidiaDisplayIds();
  if (walked != 0) {
    DebugLog(L"GetDisplayInfo fail!");
    return false;
  }
  // An empty table fails enumeration. A table without a single DisplayPort entry still returns
  // true, with no candidates.
  if (m_table.empty()) return false;
  DebugLog(L"GetDisplayInfo Cnt:%d!", static_cast<int>(m_table.size()));
  for (std::size_t i = 0; i < m_table.size(); ++i) {
    const TableEntry& entry = m_table[i];
    const int n = static_cast<int>(i);
    DebugLog(L"nDisplayIds = %u displayId: =%u Connect Type:%d, isConnected:%d,isDyanmic:%d, "
             L"isMultiStreamRootNode:%d\n",
             static_cast<unsigned>(i), entry.address.unOutputId, entry.connectorType,
             (entry.idFlags & NV_DISPLAYID_FLAG_CONNECTED) ? 1 : 0, (entry.idFlags & NV_DISPLAYID_FLAG_DYNAMIC) ? 1 : 0,
             (entry.idFlags & NV_DISPLAYID_FLAG_MST_ROOT_NODE) ? 1 : 0);
    // A multi-stream root node counts as DisplayPort even with dpFlags 0. Only the display-id walk
    // sets idFlags, so this case arises there alone.
    const bool displayPort = (entry.dpFlags & (NV_DP_FLAG_IS_DP | NV_DP_FLAG_IS_INTERNAL_DP)) ||
                             (entry.idFlags & NV_DISPLAYID_FLAG_MST_ROOT_NODE);
    if (!displayPort) {
      DebugLog(L"Display :%d not  DP\n", n);
      continue;
    }
    DebugLog(L"Display :%d is DP\n", n);
    // MutiMonitorSelect 0 takes the first DisplayPort display outright and adds no candidate. Mode
    // 1 adds only displays that pass the candidate test, and any other value adds every
    // DisplayPort display.
    const int mode = g_CommOption.MutiMonitorSelect;
    if (mode == 0) {
      m_display = entry.address;
      m_bChosen = true;
      break;
    }
    if (mode == 1) {
      // IsCandidate probes through m_display, so it is set first; a display that fails the test
      // still leaves m_display on it.
      m_display = entry.address;
      if (!IsCandidate()) continue;
    }
    const STRUCT_NVIDIA_GRAPHICS_DEVICE& candidate = AddCandidate(n, entry.address, entry.name);
    DebugLog(L"Add g_listNvidiaAttachedDevices, Info:%s", static_cast<LPCWSTR>(candidate.strInfo));
  }
  DebugLog(L"Detect dispaly count:%d, %d!", 0, static_cast<int>(m_candidates.GetCount()));
  WriteDetectedDeviceKeys(m_candidates);
  return true;
}

bool CNvidiaGraphics::IsCandidate() {
  static const SlaveProbeLines kLines{L"Nvidia graphic Check Slave Address Table , slave:0x%02X ack",
                                      L"Nvidia graphic check extra slave:0x%02X"};
  return PassesCandidateTest(*this, kLines);
}

void CNvidiaGraphics::LogInUse() const {
  DebugLog(L"Select HGPU:0x%X m_unoutputID= %u m_hDisplay = 0x%X", m_display.hPhysicalGpu, m_display.unOutputId,
           m_display.hDisplay);
}

bool CNvidiaGraphics::SelectAUXDisplay() {
  // Choice goes to the shared code with no Intel SDK; the display is logged only when one is
  // taken.
  if (!ChooseCandidate(*this, GRAPHICS_NVIDIA, INTEL_SDK_NONE)) return false;
  LogInUse();
  return true;
}

bool CNvidiaGraphics::SelectDeviceByIndex(int index) {
  if (!SelectCandidateByIndex(*this, index)) return false;
  LogInUse();
  return true;
}

bool CNvidiaGraphics::AuxRequest(NvU32 operation, NvU32 address, BYTE* data, NvU32 count) {
  const bool write = operation == NV_DP_AUX_NATIVE_WRITE || operation == NV_DP_AUX_I2C_WRITE;
  // Zero bytes, or more than one request holds, are refused before NVAPI is called.
  if (count == 0 || count > NV_DP_AUX_DATA_SIZE) return false;
  NV_DP_AUX_REQUEST request{};
  request.version = NV_DP_AUX_REQUEST_VER2;
  request.outputId = m_display.unOutputId;
  request.operation = operation;
  request.address = address;
  // A write's size field holds the count less one and a read's the count itself: 16 bytes written
  // give 15, 16 read give 16.
  request.size = write ? count - 1 : count;
  if (write) std::memcpy(request.data, data, count);
  if (NvAPI_DP_AuxChannelControl(m_display.hDisplay, &request, 0) != NVAPI_OK) return false;
  if (!write) std::memcpy(data, request.data, count);
  return true;
}

bool CNvidiaGraphics::AuxPieces(NvU32 operation, NvU32 address, NvU32 step, BYTE* data, std::size_t count) {
  for (std::size_t at = 0; at < count; at += NV_DP_AUX_DATA_SIZE) {
    // For example, 40 bytes at DPCD 0x400 go as 16 at 0x400, 16 at 0x410 and 8 at 0x420; with step
    // 0 all three go to the same slave. A failed piece stops the rest, and the earlier pieces stay
    // done.
    const auto piece = static_cast<NvU32>(std::min(NV_DP_AUX_DATA_SIZE, count - at));
    if (!AuxRequest(operation, address + static_cast<NvU32>(at / NV_DP_AUX_DATA_SIZE) * step, data + at, piece))
      return false;
  }
  return true;
}

bool CNvidiaGraphics::I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  const BYTE header[] = {sub};
  if (!g_CommOption.NvidiaIICAuxAccess) {
    // The pause follows the write whatever it answered, so a failed write
    // that the frame retries goes again DelayTime later.
    const bool written = DdcWrite(slave, header, data, length);
    PauseAfterSending();
    return written;
  }
  // Each AUX call is one whole I2C transaction (the request has no
  // middle-of-transaction bit), so a message of more than one request would
  // reach the slave as several writes, each later one taking a data byte as
  // its sub-address: such a write is refused before anything is sent.
  if (length + std::size_t{1} > NV_DP_AUX_DATA_SIZE) return false;
  // A zeroed buffer with sub as its first byte; the data follows it.
  BYTE message[NV_DP_AUX_DATA_SIZE] = {sub};
  if (length) std::memcpy(message + 1, data, length);
  return AuxRequest(NV_DP_AUX_I2C_WRITE, slave, message, static_cast<NvU32>(length + 1));
}

bool CNvidiaGraphics::I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  const BYTE header[] = {sub};
  if (!g_CommOption.NvidiaIICAuxAccess) return DdcRead(slave, header, buffer, length);
  BYTE address[] = {sub};
  // Over AUX the sub-address goes as a one-byte write, then the data comes back from the same
  // slave in pieces of up to 16. With length 0, AuxPieces sends nothing, and the read succeeds
  // after the address write.
  return AuxRequest(NV_DP_AUX_I2C_WRITE, slave, address, 1) && AuxPieces(NV_DP_AUX_I2C_READ, slave, 0, buffer, length);
}

bool CNvidiaGraphics::NativeWrite(DWORD address, const BYTE* data, WORD length) {
  // Copied because AuxPieces takes a writable buffer; a zero length sends nothing and succeeds.
  std::vector<BYTE> bytes(data, data + length);
  return AuxPieces(NV_DP_AUX_NATIVE_WRITE, address, NV_DP_AUX_DATA_SIZE, bytes.data(), length);
}

bool CNvidiaGraphics::NativeRead(DWORD address, BYTE* buffer, WORD length) {
  // A zero length reads nothing and returns true.
  return AuxPieces(NV_DP_AUX_NATIVE_READ, address, NV_DP_AUX_DATA_SIZE, buffer, length);
}
