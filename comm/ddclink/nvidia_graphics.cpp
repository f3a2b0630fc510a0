/*
 * Finds NVIDIA displays to talk to and carries I2C over their DDC lines. Enumerate walks the
 * display handles and resolves each one's first physical GPU, output id and name. Under
 * OnlyDetectHDMI it drops outputs without an HDMI connector. It then either takes the first
 * display that remains (MutiMonitorSelect 0) or lists every display whose bus answers a slave
 * probe. Transfers send the sub-address as a one-byte header ahead of the data.
 */
#include "nvidia_graphics.h"

#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"

namespace {

constexpr NvU32 kDisplayHandles = 64;

}  // namespace

bool CNvidiaGraphics::HasHdmiConnector() const {
  auto info = NvApiVersioned<NV_GPU_CONNECTOR_INFO>(NV_GPU_CONNECTOR_INFO_VER1);
  // NVAPI_OK is zero, so any nonzero status is a failure.
  if (const NvAPI_Status status = NvAPI_GPU_GetConnectorInfo(m_display.hPhysicalGpu, m_display.unOutputId, &info)) {
    DebugLog(L"NvAPI_GPU_GetConnectorInfo fail, nvapiStatus:0x%x", status);
    return false;
  }
  DebugLog(L"Nv Only Detect HDMI Connector Type, Target Connector Type:%d and %d", NVAPI_GPU_CONNECTOR_HDMI_A,
           NVAPI_GPU_CONNECTOR_HDMI_C_MINI);
  for (int i = 0; i < NV_GPU_CONNECTOR_ENTRIES; ++i) {
    const NvU32 type = info.connector[i].type;
    DebugLog(L"Connector Index:%d, OutPut Connect Type:%d", i, type);
    if (type == NVAPI_GPU_CONNECTOR_HDMI_A || type == NVAPI_GPU_CONNECTOR_HDMI_C_MINI) {
      DebugLog(L"Find target connector type!");
      return true;
    }
  }
  DebugLog(L"Not Target Connector!");
  return false;
}

bool CNvidiaGraphics::Enumerate() {
  // Cleared on each call so repeated enumerations do not pile up candidates.
  m_candidates.RemoveAll();
  m_bChosen = false;
  if (NvAPI_Initialize() != NVAPI_OK) return false;
  for (NvU32 i = 0; i < kDisplayHandles && !m_bChosen; ++i) {
    STRUCT_NVIDIA_DISPLAY_ADDRESS display;
    const NvAPI_Status status = NvAPI_EnumNvidiaDisplayHandle(i, &display.hDisplay);
    if (status == NVAPI_END_ENUMERATION) break;
    // A failing index is skipped, unlike NVAPI_END_ENUMERATION, which ends the walk.
    if (status != NVAPI_OK) continue;
    NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
    NvU32 gpuCount = 0;
    NvAPI_ShortString name = {};
    if (NvAPI_GetPhysicalGPUsFromDisplay(display.hDisplay, gpus, &gpuCount) != NVAPI_OK || gpuCount == 0 ||
        NvAPI_GetAssociatedDisplayOutputId(display.hDisplay, &display.unOutputId) != NVAPI_OK ||
        NvAPI_GetAssociatedNvidiaDisplayName(display.hDisplay, name) != NVAPI_OK)
      continue;
    display.hPhysicalGpu = gpus[0];
    // Set before the HDMI check and the probe, since HasHdmiConnector reads m_display.
    m_display = display;
    if (g_CommOption.OnlyDetectHDMI && !HasHdmiConnector()) continue;
    // Taking the first display leaves m_candidates empty and skips probing.
    if (g_CommOption.MutiMonitorSelect == 0) {
      m_bChosen = true;
      break;
    }
    for (const auto& row : g_SlaveAddressTable) {
      BYTE answer = 0;
      if (!ProbeNvidiaSlave(row[0], &answer)) continue;
      // One answering address is enough, and the break adds each display only once.
      AddCandidate(static_cast<int>(i), display, name);
      break;
    }
  }
  WriteDetectedDeviceKeys(m_candidates);
  return true;
}

bool CNvidiaGraphics::SelectAUXDisplay() { return ChooseCandidateSimply(*this, GRAPHICS_NVIDIA, INTEL_SDK_NONE); }

bool CNvidiaGraphics::ProbeNvidiaSlave(BYTE slave, BYTE* answer) {
  return I2CRead(slave, SLAVE_PROBE_SUB_ADDRESS, answer, 1);
}

bool CNvidiaGraphics::I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  const BYTE header[] = {sub};
  return DdcWrite(slave, header, data, length);
}

bool CNvidiaGraphics::I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  const BYTE header[] = {sub};
  return DdcRead(slave, header, buffer, length);
}
