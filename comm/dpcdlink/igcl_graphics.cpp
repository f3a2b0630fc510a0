/*
 * Carries DpcdLink's I2C and native DPCD traffic through the Intel Graphics Control Library to the
 * display output in m_display. Admits filters the listed outputs, and IsCandidate runs the shared
 * slave-address test with this backend's log lines. I2C writes build one buffer of sub-address and
 * data for AuxWritePieces. I2C reads first send the sub-address as an AUX write of its own, then
 * read through AuxReadPieces. Native DPCD access is one AuxAccess call per transfer, and every
 * transfer fails at once while no output is in use.
 */
#include "igcl_graphics.h"

#include <cstring>

#include "candidate_test.h"
#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"

namespace {

constexpr std::size_t kMostMessageBytes = 257;  // two sub-address bytes and a page of 255
// The ProtocolConverterType bit Admits requires while CheckOnBoardDevice is set.
constexpr DWORD kOnBoardConverter = 1;

}  // namespace

bool CIntelIgclGraphics::Admits(int index, const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output) {
  DebugLog(L"nDisplayIds: %u, Connect Type:%d, ProtocolConverterType: %d", index, output.Type,
           output.ProtocolConverterType);
  if (g_CommOption.CheckOnBoardDevice) {
    if (!(output.ProtocolConverterType & kOnBoardConverter)) {
      DebugLog(L"Dislay Index :%d, is not CONVERTER_LOCATION_FLAG_ONBOARD, Check Fail", output.nDisplayIndex);
      return false;
    }
    DebugLog(L"Dislay Index :%d, CONVERTER_LOCATION_FLAG_ONBOARD, Check success", output.nDisplayIndex);
  }
  // The output list holds DisplayPort, HDMI and CRT outputs alone.
  DebugLog(L"is DP");
  return true;
}

bool CIntelIgclGraphics::IsCandidate() {
  static const SlaveProbeLines kLines{L"New intel graphic Check Slave Address Table , slave:0x%02X ack\n",
                                      L"New intel graphic check extra slave:0x%02X", true};
  return PassesCandidateTest(*this, kLines);
}

bool CIntelIgclGraphics::SelectDeviceByIndex(int index) { return SelectCandidateByIndex(*this, index); }

bool CIntelIgclGraphics::WriteMessage(BYTE slave, BYTE sub, const BYTE* header, std::size_t headerLength,
                                      const BYTE* data, WORD length) {
  // Header and data together may fill at most 257 bytes. With a one-byte header up to 256 data
  // bytes pass, with a two-byte header up to 255. A longer write is refused before any AUX access.
  if (!m_display || headerLength + length > kMostMessageBytes) return false;
  BYTE message[kMostMessageBytes] = {};
  // The sub-address bytes lead the data in the buffer handed to AuxWritePieces.
  std::memcpy(message, header, headerLength);
  if (length) std::memcpy(message + headerLength, data, length);
  return AuxWritePieces(slave, sub, message, headerLength + length);
}

bool CIntelIgclGraphics::I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  const BYTE header[] = {sub};
  return WriteMessage(slave, sub, header, sizeof header, data, length);
}

bool CIntelIgclGraphics::I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  const BYTE header[] = {HIBYTE(sub), LOBYTE(sub)};
  // The sub passed beside the two-byte header is the low byte of the word address.
  return WriteMessage(slave, LOBYTE(sub), header, sizeof header, data, length);
}

// The sub-address written as a transaction of its own, then the read pieces.
bool CIntelIgclGraphics::ReadAfterAddress(BYTE slave, const BYTE* address, DWORD addressLength, BYTE* buffer,
                                          WORD length) {
  if (!m_display) return false;
  ctl_aux_access_args_t args;
  // The address bytes go as an I2C-over-AUX write to the slave; if it fails, the read ends before
  // any data is asked for.
  const ctl_result_t result =
      AuxAccess(CTL_OPERATION_TYPE_WRITE, CTL_AUX_FLAG_I2C_AUX, slave, address, addressLength, args);
  if (result != CTL_RESULT_SUCCESS) {
    DebugLog(L"m_hDisplayOutput 0x%X, ctlAUXAccess for I2C Over Aux R-writen Address: 0x%X subaddress 0x%X returned "
             L"failure code: 0x%X\n",
             m_display, slave, address[addressLength - 1], result);
    return false;
  }
  DebugLog(L"m_hDisplayOutput 0x%X, ctlAUXAccess for I2C Over Aux R-write Address: 0x%X subaddress 0x%X returned "
           L"Success code: 0x%X\n",
           m_display, slave, address[addressLength - 1], result);
  return AuxReadPieces(slave, buffer, length, true);
}

bool CIntelIgclGraphics::I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  const BYTE address[] = {sub};
  return ReadAfterAddress(slave, address, sizeof address, buffer, length);
}

bool CIntelIgclGraphics::I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  const BYTE address[] = {HIBYTE(sub), LOBYTE(sub)};
  return ReadAfterAddress(slave, address, sizeof address, buffer, length);
}

bool CIntelIgclGraphics::NativeWrite(DWORD address, const BYTE* data, WORD length) {
  // Unlike NativeRead, a write is judged by the result code alone; no byte count is checked.
  if (!m_display) return false;
  ctl_aux_access_args_t args;
  const ctl_result_t result = AuxAccess(CTL_OPERATION_TYPE_WRITE, CTL_AUX_FLAG_NATIVE_AUX, address, data, length, args);
  DebugLog(result == CTL_RESULT_SUCCESS ? L"ctlAUXAccess for Native Aux DPCD WRITE 0x%X returned Success code: 0x%X\n"
                                        : L"ctlAUXAccess for Native Aux DPCD WRITE 0x%X returned failure code: 0x%X\n",
           address, result);
  return result == CTL_RESULT_SUCCESS;
}

bool CIntelIgclGraphics::NativeRead(DWORD address, BYTE* buffer, WORD length) {
  if (!m_display) return false;
  ctl_aux_access_args_t args;
  // No data goes out with a read; the bytes come back in args.Data, with their count in
  // args.DataSize.
  const ctl_result_t result = AuxAccess(CTL_OPERATION_TYPE_READ, CTL_AUX_FLAG_NATIVE_AUX, address, nullptr, length, args);
  // Fewer bytes than asked is no read; more are bounded by the buffer.
  if (result != CTL_RESULT_SUCCESS || args.DataSize < length) {
    DebugLog(L"hDisplayOutput 0x%X, ctlAUXAccess for Native Aux DPCD 0x%X Read returned failure code: 0x%X\n",
             m_display, address, result);
    return false;
  }
  std::memcpy(buffer, args.Data, length);
  DebugLog(L"ctlAUXAccess for Native Aux DPCD 0x%X Read returned Success code: 0x%X\n", address, result);
  for (WORD i = 0; i < length; ++i) DebugLog(L"Read data[%d] = : 0x%X\n", i, args.Data[i]);
  return true;
}
