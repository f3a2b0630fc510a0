/*
 * Reaches an Intel display through the CUI object. Enumerate walks display numbers and their
 * attachable devices, and either takes the first usable device at once or collects candidates,
 * depending on MutiMonitorSelect. Detect then chooses among the candidates if nothing was taken.
 * Every transfer goes through Aux, which fills one request record for the chosen display
 * (m_display) and sends it as a set or a get. I2C writes put the sub-address ahead of the data and
 * send the message in pieces of CUI_AUX_DATA_SIZE bytes, resending pieces that come back deferred
 * or incomplete. A write that exhausts its retries sets a flag, which TakeRetriesSpent reports
 * once.
 */
#include "cui_graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "candidate_test.h"
#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"
#include "transfer_pause.h"

namespace {

constexpr std::size_t kPiece = CUI_AUX_DATA_SIZE;
constexpr std::size_t kMostMessageBytes = 257;  // two sub-address bytes and a page of 255
// Each retry of an incomplete piece waits this long first, and a failed retry waits
// kFailedResendPauseMs more, so every failed attempt costs 800 ms.
constexpr DWORD kResendPauseMs = 500;
constexpr DWORD kFailedResendPauseMs = 300;

// Both of these replies lead to another send rather than an immediate failure.
bool IsDeferredOrIncomplete(DWORD reply) { return reply == IGFX_AUX_DEFER || reply == IGFX_AUX_INCOMPLETE_WRITE; }

// True when the request is the slave probe: the probe sub-address sent to a table slave, or to the
// extra slave while that check is on.
bool IsProbe(BYTE slave, BYTE sub) {
  if (sub != SLAVE_PROBE_SUB_ADDRESS) return false;
  for (const auto& row : g_SlaveAddressTable)
    if (row[0] == slave) return true;
  return g_CommOption.CheckExtarSlaveAddress && slave == g_CommOption.ExtarSlaveAddress;
}

void LogNativeFailure(DWORD reply) {
  switch (reply) {
    case IGFX_AUX_INVALID_DEVICE: DebugLog(L"Invalid AUX device!\n"); break;
    case IGFX_AUX_INVALID_ADDRESS: DebugLog(L"Invalid AUX address!\n"); break;
    case IGFX_AUX_INVALID_DATA_SIZE: DebugLog(L"Invalid AUX data size!\n"); break;
    case IGFX_AUX_DEFER: DebugLog(L"Native AUX transaction defer!\n"); break;
    case IGFX_AUX_TIMEOUT: DebugLog(L"AUX Transaction timer out!\n"); break;
    default: DebugLog(L"Failed! value is 0x%X\n", reply);
  }
}

}  // namespace

// The candidate list is cleared first, so a failure to create the CUI object returns false with an
// empty list.
bool CIntelCuiGraphics::Enumerate() {
  DebugLog(L"INTELAUX InitializeCUIExternal begin");
  m_candidates.RemoveAll();
  HRESULT failed = S_OK;
  LPCWSTR step = L"";
  if (!CreateCuiObject(failed, step)) {
    DebugLog(CString(step) + L" failed, error:%d", failed);
    return false;
  }
  m_bChosen = false;
  // The outer loop ends as soon as a device has been taken at once.
  for (int n = 1; n <= kDisplayNumbers && !m_bChosen; ++n) {
    const CString name = DisplayName(n);
    // A failing enumeration ends this display number, and so does a device reported with type 0
    // and status 0.
    for (DWORD i = 0; i < kDevicesPerDisplay; ++i) {
      STRUCT_INTEL_GRAPHICS_DEVICE device;
      const HRESULT result = EnumDevice(name, i, device);
      if (FAILED(result)) {
        DebugLog(L"EnumAttachableDevices fail %d, Device name %d , Device type %d", result, n, i);
        break;
      }
      DebugLog(L"EnumAttachableDevices: ulDeviceType %d, ulStatus %d, Device name %d , Device type %d",
               device.ulDeviceType, device.ulStatus, n, i);
      if (device.ulDeviceType == 0 && device.ulStatus == 0) break;
      if (IsUsable(device)) {
        // Mode 0 takes the first usable device and ends the walk. Mode 1 sets m_display before
        // testing, because the test talks to m_display, and keeps only the devices that pass. Any
        // other mode lists every usable device.
        const int mode = g_CommOption.MutiMonitorSelect;
        if (mode == 0) {
          m_bChosen = true;
          m_display = device.ulUid;
          break;
        }
        if (mode == 1) {
          m_display = device.ulUid;
          if (!IsCandidate(name)) continue;
        }
        // The log format follows the status bits: primary first, then secondary, otherwise
        // kMonitorText.
        LPCWSTR format = (device.ulStatus & CUI_STATUS_PRIMARY)
                             ? L"Device Name:%s, Primary Monitor Index:%d Monitor UID:%u, Device Type:%u, Device "
                               L"Status:0x%X"
                         : (device.ulStatus & CUI_STATUS_SECONDARY)
                             ? L"Device Name:%s, Secondary Monitor Index:%d Monitor UID:%u, Device Type:%u, Device "
                               L"Status:0x%X"
                             : kMonitorText;
        device.strInfo = DeviceText(format, device);
        m_candidates.AddTail(device);
        DebugLog(L"Add g_listAttachedDevices, device name:%s", static_cast<LPCWSTR>(name));
      }
      DebugLog(L"Device name %d , Device type %d done...", n, i);
    }
  }
  // Runs after every walk, including one where mode 0 took a device at once and the list stayed
  // empty.
  WriteDetectedDeviceKeys(m_candidates);
  return true;
}

bool CIntelCuiGraphics::IsCandidate(const CString& name) {
  static const SlaveProbeLines kLines{L"Intel graphic Add g_listAttachedDevices, slave:0x%02X, device name:%s",
                                      L"Intel graphic check extra slave:0x%02X, device name:%s"};
  return PassesCandidateTest(*this, kLines, name);
}

bool CIntelCuiGraphics::Detect() {
  if (!Enumerate()) return false;
  // A device taken at once during enumeration skips the choice; otherwise the candidates are
  // offered through ChooseCandidate.
  if (!m_bChosen) m_bChosen = SelectAUXDisplay();
  DebugLog(m_bChosen ? L"INTELAUX InitializeCUIExternal success\n" : L"INTELAUX InitializeCUIExternal failed\n");
  return m_bChosen;
}

bool CIntelCuiGraphics::SelectAUXDisplay() { return ChooseCandidate(*this, GRAPHICS_INTEL, INTEL_SDK_CUI); }

bool CIntelCuiGraphics::SelectDeviceByIndex(int index) { return SelectCandidateByIndex(*this, index); }

HRESULT CIntelCuiGraphics::Aux(bool get, DWORD operation, DWORD address, const BYTE* data, DWORD size,
                               CUI_AUX_REQUEST_RECORD& record, DWORD& reply) {
  // The record is zeroed for every request. Address holds the DPCD address for native requests and
  // the slave byte for I2C requests. Only the first kPiece bytes of data are copied, while
  // dataSize keeps the size that was asked for.
  record = {};
  record.uid = m_display;
  record.operation = operation;
  record.dataSize = size;
  record.address = address;
  if (data && size) std::memcpy(record.data, data, std::min<std::size_t>(size, kPiece));
  return get ? GetDeviceData(CUI_AUX_REQUEST, &record, sizeof record, reply)
             : SetDeviceData(CUI_AUX_REQUEST, &record, sizeof record, reply);
}

bool CIntelCuiGraphics::NativeWrite(DWORD address, const BYTE* data, WORD length) {
  CUI_AUX_REQUEST_RECORD record;
  DWORD reply = 0;
  const HRESULT result = Aux(false, CUI_AUX_NATIVE_WRITE, address, data, length, record, reply);
  // A native write counts only when the call succeeds and the reply is 0.
  if (SUCCEEDED(result) && reply == 0) {
    DebugLog(L"Native AUX CH Write OK!\n");
    return true;
  }
  LogNativeFailure(reply);
  return false;
}

bool CIntelCuiGraphics::NativeRead(DWORD address, BYTE* buffer, WORD length) {
  CUI_AUX_REQUEST_RECORD record;
  DWORD reply = 0;
  const HRESULT result = Aux(true, CUI_AUX_NATIVE_READ, address, nullptr, length, record, reply);
  // Fewer bytes than asked is no read; more are bounded by what was asked for.
  if (FAILED(result) || reply != 0 || record.dataSize < length) {
    LogNativeFailure(reply);
    return false;
  }
  std::memcpy(buffer, record.data, std::min<std::size_t>(length, kPiece));
  return true;
}

// Makes exactly one more attempt, after the configured delay; a failed HRESULT or a non-zero reply
// both count as failure.
bool CIntelCuiGraphics::ResendAfterPause(BYTE slave, DWORD operation, const BYTE* piece, DWORD size) {
  PauseDelayTime();
  CUI_AUX_REQUEST_RECORD record;
  DWORD reply = 0;
  return SUCCEEDED(Aux(false, operation, slave, piece, size, record, reply)) && reply == 0;
}

bool CIntelCuiGraphics::WriteBytePieces(BYTE slave, const BYTE* message, std::size_t count, const BYTE* data,
                                        WORD length) {
  // With a piece size of 16, for example, a 20-byte write becomes a 21-byte message, sent as 16
  // bytes with the "more" operation and then 5 bytes with the final one.
  for (std::size_t at = 0; at < count; at += kPiece) {
    const auto size = static_cast<DWORD>(std::min(kPiece, count - at));
    const bool last = at + size >= count;
    // A short last piece changes only the log wording, and lets a successful retry end the write
    // without the delay pause.
    const bool shortLast = last && size < kPiece;
    const DWORD operation = last ? CUI_AUX_I2C_WRITE : CUI_AUX_I2C_WRITE_MORE;
    CUI_AUX_REQUEST_RECORD record;
    DWORD reply = 0;
    const HRESULT result = Aux(false, operation, slave, message + at, size, record, reply);
    if (FAILED(result)) {
      if (shortLast) DebugLog(L"WB - SetDeviceData HRESULT error!");
      return false;
    }
    if (reply == 0) {
      PauseAfterSending();
      continue;
    }
    if (!IsDeferredOrIncomplete(reply)) {
      DebugLog(shortLast ? L"WB - SetDeviceData error, dwError : 0x%X" : L"WB - SetDeviceData error. dwError : 0x%X",
               reply);
      return false;
    }
    CString line;
    line.Format(shortLast ? L"WB - SetDeviceData ErrorCode: 0x%x, WriteLength: 0x%x "
                          : L"WB - SetDeviceData ErrorCode: 0x%x, WriteLength: 0x%x, Data: ",
                reply, length);
    for (WORD i = 0; i < length; ++i) line.AppendFormat(L"0x%x,", data[i]);
    DebugLog(L"%s", static_cast<LPCWSTR>(line));
    // When ReturnOnIncompleteWrite is set, an incomplete reply fails the write before any retry
    // setting is considered.
    if (reply == IGFX_AUX_INCOMPLETE_WRITE && g_CommOption.ReturnOnIncompleteWrite) {
      DebugLog(L"WB - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!");
      return false;
    }
    // With NeedRetry off, an incomplete piece falls through to the single resend below.
    if (reply == IGFX_AUX_INCOMPLETE_WRITE && g_CommOption.NeedRetry) {
      DebugLog(L"WB:IGFX_AUX_INCOMPLETE_WRITE!\n");
      if (!g_CommOption.IncompleteWriteNeedRetry) {
        DebugLog(L"WB - Aux Incomplete write in write byte addr, not need retry return fail!");
        return false;
      }
      // No resends allowed: the piece goes once more after the pause, as
      // a deferred one does, rather than counting as written unsent.
      if (g_CommOption.RetryLimit < 1) {
        if (!ResendAfterPause(slave, operation, message + at, size)) return false;
        continue;
      }
      bool resent = false;
      // For example, with RetryLimit 3 and every attempt failing, the write sleeps 2.4 s before it
      // fails; the logged attempt number starts at 0.
      for (int attempt = 0; attempt < g_CommOption.RetryLimit && !resent; ++attempt) {
        Sleep(kResendPauseMs);
        CUI_AUX_REQUEST_RECORD again;
        DWORD answer = 0;
        resent = SUCCEEDED(Aux(false, operation, slave, message + at, size, again, answer)) && answer == 0;
        if (resent)
          DebugLog(L"WB - Retry IGFX_AUX_INCOMPLETE_WRITE success, nRetry:%d!\n", attempt);
        else
          Sleep(kFailedResendPauseMs);
      }
      // A piece no resend got through is not written, and the resends were
      // the write's retries.
      if (!resent) {
        m_bRetriesSpent = true;
        return false;
      }
      if (shortLast) return true;
      PauseDelayTime();
      continue;
    }
    // A deferred piece, or an incomplete one without retries, is sent once more.
    if (!ResendAfterPause(slave, operation, message + at, size)) return false;
  }
  return true;
}

// Returns the flag and clears it, so each exhausted write is reported once.
bool CIntelCuiGraphics::TakeRetriesSpent() { return std::exchange(m_bRetriesSpent, false); }

bool CIntelCuiGraphics::I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  // Data longer than 256 bytes is refused; a length of 0 sends the sub-address byte alone.
  if (length + std::size_t{1} > kMostMessageBytes) return false;
  BYTE message[kMostMessageBytes] = {sub};
  if (length) std::memcpy(message + 1, data, length);
  return WriteBytePieces(slave, message, length + std::size_t{1}, data, length);
}

// Unlike the byte variant, this sends with no pause after completed pieces and has no retry loop.
// Any deferred or incomplete piece gets one resend, and only when IncompleteWriteNeedRetry is set;
// without it, even a deferred piece fails. ReturnOnIncompleteWrite applies only to full pieces.
bool CIntelCuiGraphics::WriteWordPieces(BYTE slave, const BYTE* message, std::size_t count) {
  for (std::size_t at = 0; at < count; at += kPiece) {
    const auto size = static_cast<DWORD>(std::min(kPiece, count - at));
    const bool last = at + size >= count;
    const bool fullPiece = size == kPiece;
    const DWORD operation = last ? CUI_AUX_I2C_WRITE : CUI_AUX_I2C_WRITE_MORE;
    CUI_AUX_REQUEST_RECORD record;
    DWORD reply = 0;
    const HRESULT result = Aux(false, operation, slave, message + at, size, record, reply);
    if (FAILED(result)) return false;
    if (reply == 0) continue;
    if (!IsDeferredOrIncomplete(reply)) return false;
    if (reply == IGFX_AUX_INCOMPLETE_WRITE && fullPiece && g_CommOption.ReturnOnIncompleteWrite) {
      DebugLog(L"WW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!");
      return false;
    }
    if (reply == IGFX_AUX_DEFER) DebugLog(L"WW - SetDeviceData IGFX_AUX_DEFER!");
    if (reply == IGFX_AUX_INCOMPLETE_WRITE && fullPiece) DebugLog(L"WW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE!");
    if (!g_CommOption.IncompleteWriteNeedRetry) {
      DebugLog(fullPiece ? L"WW - IGFX_AUX_INCOMPLETE_WRITE, not need retry return fail!"
                         : L"WW - Aux Incomplete write in write word addr, not need retry return fail!");
      return false;
    }
    if (!ResendAfterPause(slave, operation, message + at, size)) return false;
  }
  return true;
}

bool CIntelCuiGraphics::I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  // With two sub-address bytes, data longer than 255 bytes is refused.
  if (length + std::size_t{2} > kMostMessageBytes) return false;
  // The high byte goes first, so sub 0x1234 is sent as 0x12 then 0x34.
  BYTE message[kMostMessageBytes] = {HIBYTE(sub), LOBYTE(sub)};
  if (length) std::memcpy(message + 2, data, length);
  return WriteWordPieces(slave, message, length + std::size_t{2});
}

bool CIntelCuiGraphics::ReadPieces(BYTE slave, BYTE* buffer, WORD length, LPCWSTR line) {
  // Earlier pieces use the "more" read and the last uses the final read; a length of 0 sends
  // nothing and returns true.
  for (std::size_t at = 0; at < length; at += kPiece) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(kPiece, length - at));
    const bool last = at + size >= length;
    CUI_AUX_REQUEST_RECORD record;
    DWORD reply = 0;
    const HRESULT result = Aux(true, last ? CUI_AUX_I2C_READ : CUI_AUX_I2C_READ_MORE, slave, nullptr, size, record, reply);
    // A piece the object reports shorter than asked is no read.
    if (FAILED(result) || reply != 0 || record.dataSize < size) {
      DebugLog(line, reply);
      return false;
    }
    std::memcpy(buffer + at, record.data, size);
  }
  return true;
}

bool CIntelCuiGraphics::I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  CUI_AUX_REQUEST_RECORD record;
  DWORD reply = 0;
  // The sub-address is written first, and the reads that follow return the data starting there.
  const HRESULT result = Aux(false, CUI_AUX_I2C_WRITE, slave, &sub, 1, record, reply);
  if (FAILED(result)) {
    DebugLog(L"RB - SetDeviceData fail! dwError : 0x%X", reply);
    return false;
  }
  if (reply == 0) {
    PauseAfterSending();
  } else if (IsDeferredOrIncomplete(reply)) {
    if (reply == IGFX_AUX_DEFER) {
      DebugLog(L"RB - SetDeviceData IGFX_AUX_DEFER!");
    } else if (g_CommOption.ReturnOnIncompleteWrite) {
      DebugLog(L"RB - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!");
      return false;
    } else {
      DebugLog(L"RB - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE!");
    }
    // A deferred or incomplete probe counts as no answer.
    if (IsProbe(slave, sub)) return false;
    // After a deferred or incomplete sub-address write, the read waits for the configured delay.
    PauseDelayTime();
  }
  return ReadPieces(slave, buffer, length, L"RB - GetDeviceData fail! dwError : 0x%X");
}

// Unlike the byte read, a completed address write gets no pause; with IncompleteWriteNeedRetry
// off, a deferred reply fails too.
bool CIntelCuiGraphics::I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  const BYTE address[] = {HIBYTE(sub), LOBYTE(sub)};
  CUI_AUX_REQUEST_RECORD record;
  DWORD reply = 0;
  if (FAILED(Aux(false, CUI_AUX_I2C_WRITE, slave, address, sizeof address, record, reply))) return false;
  if (IsDeferredOrIncomplete(reply)) {
    if (reply == IGFX_AUX_DEFER) {
      DebugLog(L"RW - SetDeviceData IGFX_AUX_DEFER!");
    } else if (g_CommOption.ReturnOnIncompleteWrite) {
      DebugLog(L"RW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!");
      return false;
    } else {
      DebugLog(L"RW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE!");
    }
    if (!g_CommOption.IncompleteWriteNeedRetry) {
      DebugLog(L"RW - IGFX_AUX_INCOMPLETE_WRITE, not need retry return fail!");
      return false;
    }
    PauseDelayTime();
  }
  return ReadPieces(slave, buffer, length, L"RW - GetDeviceData fail! dwError : 0x%X");
}

// Reads without sending a sub-address first.
bool CIntelCuiGraphics::I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) {
  return ReadPieces(slave, buffer, length, L"CR - GetDeviceData fail! dwError : 0x%X");
}
