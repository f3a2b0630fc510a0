/*
 * Carries I2C transfers for the IGCL backend and filters its outputs. Write and Read each build
 * one zeroed access record with the sub-address as its offset, pass it to I2cAccess and hand the
 * result code back to the caller. The byte-address methods log only with RecordI2CData, while the
 * word-address methods always log failures. Admits narrows the output list for OnlyDetectHDMI, and
 * IsCandidate accepts a display when any table address answers the slave probe.
 */
#include "igcl_graphics.h"

#include <cstring>

#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"

namespace {

// The output type that Admits treats as HDMI.
constexpr DWORD kHdmi = 2;

// DdcLink's transfer lines follow RecordI2CData, not the debug-log switch.
template <typename... Args>
void RecordLog(LPCWSTR format, Args... args) {
  if (g_CommOption.RecordI2CData) AlwaysLog(format, args...);
}

}  // namespace

bool CIntelIgclGraphics::Admits(int index, const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output) {
  DebugLog(L"nDisplayIds = %u  Connect Type:%d ProtocolConverterType %d\n", index, output.Type,
           output.ProtocolConverterType);
  // The output list holds DisplayPort, HDMI and CRT outputs alone.
  DebugLog(L"is DP, HDMI or CRT");
  // With OnlyDetectHDMI off every output is admitted; the index is only logged.
  if (!g_CommOption.OnlyDetectHDMI) return true;
  AlwaysLog(L"New intel display type:%d", output.Type);
  if (output.Type != kHdmi) {
    AlwaysLog(L"Not target display type!");
    return false;
  }
  AlwaysLog(L"Target display type!");
  return true;
}

// Every table address is probed, even after one answered.
bool CIntelIgclGraphics::IsCandidate() {
  bool answered = false;
  for (const auto& row : g_SlaveAddressTable) {
    // The first column of each table row is the slave address probed.
    if (!AnswersSlaveProbe(*this, row[0])) continue;
    DebugLog(L"New intel graphic Check Slave Address Table , slave:0x%02X ack\n", row[0]);
    answered = true;
  }
  return answered;
}

bool CIntelIgclGraphics::Write(BYTE slave, WORD offset, const BYTE* data, WORD length, ctl_result_t& result) {
  // On rejection result keeps the caller's value, so the callers log
  // CTL_RESULT_ERROR_NOT_INITIALIZED.
  if (!m_display || length > CTL_I2C_MAX_DATA_SIZE) return false;
  ctl_i2c_access_args_t args{};
  args.OpType = CTL_OPERATION_TYPE_WRITE;
  args.Address = slave;
  args.Offset = offset;
  args.DataSize = length;
  // Zero length copies nothing, so data may then be null.
  if (length) std::memcpy(args.Data, data, length);
  result = I2cAccess(args);
  return result == CTL_RESULT_SUCCESS;
}

bool CIntelIgclGraphics::Read(BYTE slave, WORD offset, BYTE* buffer, WORD length, ctl_result_t& result) {
  if (!m_display || length > CTL_I2C_MAX_DATA_SIZE) return false;
  ctl_i2c_access_args_t args{};
  args.OpType = CTL_OPERATION_TYPE_READ;
  args.Address = slave;
  args.Offset = offset;
  args.DataSize = length;
  result = I2cAccess(args);
  // Fewer bytes than asked is no read; more are bounded by the caller's buffer.
  if (result != CTL_RESULT_SUCCESS || args.DataSize < length) return false;
  std::memcpy(buffer, args.Data, length);
  return true;
}

bool CIntelIgclGraphics::I2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  ctl_result_t result = CTL_RESULT_ERROR_NOT_INITIALIZED;
  const bool ok = Write(slave, sub, data, length, result);
  // Logs the slave, the sub-address and the result code, but not the data.
  RecordLog(ok ? L"I2C Write(0x%X, 0x%X, ) call passed: 0x%X\n"
               : L"ctlI2CAccess for I2C write(0x%X, 0x%X, ) returned failure code: 0x%X\n",
            slave, sub, result);
  return ok;
}

bool CIntelIgclGraphics::I2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  ctl_result_t result = CTL_RESULT_ERROR_NOT_INITIALIZED;
  if (!Read(slave, sub, buffer, length, result)) {
    RecordLog(L"ctlI2CAccess for I2C read(0x%X, 0x%X, )  returned failure code: 0x%X\n", slave, sub, result);
    return false;
  }
  RecordLog(L"ctlI2CAccess for I2C read(0x%X, 0x%X, )  returned success code: 0x%X\n", slave, sub, result);
  // One log line per byte: a 4-byte read adds four lines.
  for (WORD i = 0; i < length; ++i) RecordLog(L"Read data[%d] = : 0x%X\n", i, buffer[i]);
  return true;
}

bool CIntelIgclGraphics::I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  ctl_result_t result = CTL_RESULT_ERROR_NOT_INITIALIZED;
  // The full 16-bit sub goes in as the offset, where the byte form widens an 8-bit one.
  const bool ok = Write(slave, sub, data, length, result);
  if (ok)
    AlwaysLog(L"I2C Write call passed");
  else
    AlwaysLog(L"ctlI2CAccess for I2C write returned failure code: 0x%X\n", result);
  return ok;
}

bool CIntelIgclGraphics::I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  ctl_result_t result = CTL_RESULT_ERROR_NOT_INITIALIZED;
  if (!Read(slave, sub, buffer, length, result)) {
    AlwaysLog(L"ctlI2CAccess for I2C read returned failure code: 0x%X\n", result);
    return false;
  }
  DebugLog(L"ctlI2CAccess for I2C read returned Success");
  return true;
}
