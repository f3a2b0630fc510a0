/*
 * Runs the option-driven checks on the display that a backend currently addresses, in a fixed
 * order: the DPCD OUI table, then the slave probe, then the specific DPCD value. The first check
 * that fails rejects the display, and the checks after it do not run. Each check is skipped when
 * its option is off. The slave probe reads the global option record and the shared slave address
 * table, and its log lines come from the caller.
 */
#include "candidate_test.h"

#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"
#include "dpcd_checks.h"

namespace {

// The slave probe of the table's addresses, or the extra address alone, as
// the options ask.
bool AnswersTableOrExtraSlave(IGraphicsBackend& backend, const SlaveProbeLines& lines, LPCWSTR name) {
  // With slave checking off, every display passes this step without being probed.
  if (!g_CommOption.CheckSlaveAddress) return true;
  bool answered = false;
  // When only the extra address is to be used, the table is skipped and answered stays false, so
  // the extra address alone decides; if its own check is also off, the display fails without any
  // probe.
  if (g_CommOption.OnlyUseExtarSlaveAddress) {
    DebugLog(L"Only check extra slave:0x%02X", g_CommOption.ExtarSlaveAddress);
  } else {
    for (const auto& row : g_SlaveAddressTable) {
      if (!AnswersSlaveProbe(backend, row[0])) continue;
      DebugLog(lines.tableAck, row[0], name);
      answered = true;
      // Probing stops at the first answering table address, unless the caller asks for the whole
      // table; in that case each answering address is logged.
      if (!lines.probeWholeTable) break;
    }
  }
  if (answered) return true;
  // The extra address is tried only after no table address answered.
  if (!g_CommOption.CheckExtarSlaveAddress) return false;
  DebugLog(lines.extraCheck, g_CommOption.ExtarSlaveAddress, name);
  const bool acked = AnswersSlaveProbe(backend, g_CommOption.ExtarSlaveAddress);
  DebugLog(acked ? L"Extra slave address ack!" : L"Extra slave address not ack!");
  return acked;
}

}  // namespace

bool PassesCandidateTest(IGraphicsBackend& backend, const SlaveProbeLines& lines, LPCWSTR name) {
  if (g_CommOption.CheckDpcdTable && !CheckDpcdOuiTable(backend)) return false;
  if (!AnswersTableOrExtraSlave(backend, lines, name)) return false;
  if (g_CommOption.CheckSpecificDPCD && !CheckSpecifyDPCD(backend)) {
    DebugLog(L"Add CheckSpecifyDPCD,Fail");
    return false;
  }
  return true;
}
