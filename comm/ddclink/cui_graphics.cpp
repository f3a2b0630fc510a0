/*
 * Intel backend over the CUI SDK. Enumerate walks display numbers and their device slots and
 * filters the devices. It either stops at the first fit or points m_display at each device in turn
 * so FirstAnsweringSlave can probe it, collecting responders as candidates. I2C requests are CUI
 * records bound to m_display; word reads first send an AUX pointer write. Failures raise a message
 * box only when debug logging is exactly 1.
 */
#include "cui_graphics.h"

#include <afxwin.h>

#include <algorithm>
#include <cstring>

#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"

namespace {

constexpr DWORD kHdmi = 5;

}  // namespace

bool CIntelCuiGraphics::Enumerate() {
  // Captured once per enumeration; ShowFailure consults this copy, not the live option.
  m_messageFlag = g_CommOption.EnableDebugLog;
  m_candidates.RemoveAll();
  HRESULT failed = S_OK;
  LPCWSTR step = L"";
  // If the CUI object cannot be created, false is returned with the candidate list already
  // cleared.
  if (!CreateCuiObject(failed, step)) return false;
  m_bChosen = false;
  // m_bChosen also ends the outer loop once the first-device mode has picked one.
  for (int n = 1; n <= kDisplayNumbers && !m_bChosen; ++n) {
    const CString name = DisplayName(n);
    for (DWORD i = 0; i < kDevicesPerDisplay; ++i) {
      STRUCT_INTEL_GRAPHICS_DEVICE device;
      // A failed enumeration, or a device whose type and status are both 0, ends this display's
      // slots and moves on to the next display number.
      if (FAILED(EnumDevice(name, i, device))) break;
      if (device.ulDeviceType == 0 && device.ulStatus == 0) break;
      if (!IsUsable(device)) {
        DebugLog(L"Device name %d , Device type %d done...", n, i);
        continue;
      }
      if (g_CommOption.OnlyDetectHDMI) {
        // These lines reach the log even with debug logging off.
        AlwaysLog(L"Intel CUI Only Detect HDMI Device Type, Current Device Type:%d, Target Device Type:%d",
                  device.ulDeviceType, kHdmi);
        if (device.ulDeviceType != kHdmi) {
          AlwaysLog(L"Not target device type!");
          continue;
        }
        AlwaysLog(L"Find target device type!");
      }
      // MutiMonitorSelect 0 takes the first device passing the filters, without probing it or
      // adding a candidate.
      if (g_CommOption.MutiMonitorSelect == 0) {
        m_bChosen = true;
        m_display = device.ulUid;
        break;
      }
      // m_display must name this device before the probe, because every request this object builds
      // is bound to m_display.
      m_display = device.ulUid;
      const BYTE slave = FirstAnsweringSlave(*this);
      if (!slave) continue;
      DebugLog(L"Intel graphic Add g_listAttachedDevices, slave:0x%02X, device name:%s", slave,
               static_cast<LPCWSTR>(name));
      device.strInfo = DeviceText(L"Device Name:%s, Index:%d, MonitorUid:%u, Type:%u, Status:0x%X", device);
      m_candidates.AddTail(device);
      DebugLog(L"Add g_listAttachedDevices, device name:%s", static_cast<LPCWSTR>(name));
      DebugLog(L"Device name %d , Device type %d done...", n, i);
    }
  }
  // In first-device mode the list passed here is empty.
  WriteDetectedDeviceKeys(m_candidates);
  return true;
}

CString CIntelCuiGraphics::SelectionLine(int index) const {
  const STRUCT_INTEL_GRAPHICS_DEVICE* device = CandidateAt(m_candidates, index);
  return device ? DeviceText(kMonitorText, *device) : CString();
}

bool CIntelCuiGraphics::SelectAUXDisplay() {
  return ChooseCandidateSimply(*this, GRAPHICS_INTEL, INTEL_SDK_CUI, TargetLine::Always);
}

CUI_I2C_REQUEST_RECORD CIntelCuiGraphics::Request(DWORD operation, BYTE slave, WORD offset, WORD length) const {
  CUI_I2C_REQUEST_RECORD record{};
  record.uid = m_display;
  record.operation = operation;
  record.dataSize = length;
  record.slave = slave;
  record.offset = offset;
  record.flag = 1;
  return record;
}

bool CIntelCuiGraphics::Write(BYTE slave, WORD offset, const BYTE* data, WORD length, DWORD& reply) {
  reply = 0;
  // Data longer than CUI_I2C_DATA_SIZE is refused before the SDK call, with reply left at 0.
  if (length > CUI_I2C_DATA_SIZE) return false;
  CUI_I2C_REQUEST_RECORD record = Request(CUI_I2C_WRITE, slave, offset, length);
  if (length) std::memcpy(record.data, data, length);
  // Success needs both a successful HRESULT and a reply of 0.
  return SUCCEEDED(SetDeviceData(CUI_I2C_REQUEST, &record, sizeof record, reply)) && reply == 0;
}

bool CIntelCuiGraphics::Read(BYTE slave, WORD offset, BYTE* buffer, WORD length, DWORD& reply) {
  reply = 0;
  if (length > CUI_I2C_DATA_SIZE) return false;
  CUI_I2C_REQUEST_RECORD record = Request(CUI_I2C_READ, slave, offset, length);
  if (FAILED(GetDeviceData(CUI_I2C_REQUEST, &record, sizeof record, reply)) || reply != 0) return false;
  // Fewer bytes than asked is no read; more are bounded by the caller's buffer.
  if (record.dataSize < length) return false;
  std::memcpy(buffer, record.data, length);
  return true;
}

void CIntelCuiGraphics::ShowFailure(LPCWSTR what, DWORD reply, BYTE slave, WORD sub, BYTE data) const {
  // Only an option value of exactly 1 shows the box; other nonzero values show nothing.
  if (m_messageFlag != 1) return;
  CString text;
  text.Format(L"%s Failed! value is 0x%X\n\n Address: 0x%X\nSub-Address:0x%X\nData: 0x%X", what, reply, slave, sub,
              data);
  AfxMessageBox(text, MB_OK);
}

bool CIntelCuiGraphics::I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  DWORD reply = 0;
  // A failed byte write returns false without the message box.
  return Write(slave, sub, data, length, reply);
}

bool CIntelCuiGraphics::I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  DWORD reply = 0;
  if (Read(slave, sub, buffer, length, reply)) return true;
  ShowFailure(L"ReadByte", reply, slave, sub, length ? buffer[0] : 0);
  return false;
}

bool CIntelCuiGraphics::I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  DWORD reply = 0;
  if (Write(slave, sub, data, length, reply)) return true;
  ShowFailure(L"WriteByte", reply, slave, sub, length ? data[0] : 0);
  return false;
}

// An AUX request that points the slave at the sub-address (its outcome is
// not examined), then the read.
bool CIntelCuiGraphics::I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  CUI_AUX_REQUEST_RECORD pointer{};
  pointer.uid = m_display;
  pointer.operation = CUI_AUX_I2C_WRITE_MORE;
  pointer.dataSize = 2;
  pointer.address = slave;
  pointer.data[0] = HIBYTE(sub);
  pointer.data[1] = LOBYTE(sub);
  DWORD reply = 0;
  // The result is discarded; Read resets reply to 0 before its own request, so the box reports
  // only the read's outcome.
  SetDeviceData(CUI_AUX_REQUEST, &pointer, sizeof pointer, reply);
  if (Read(slave, sub, buffer, length, reply)) return true;
  ShowFailure(L"ReadByte", reply, slave, sub, length ? buffer[0] : 0);
  return false;
}
