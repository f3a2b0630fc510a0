#include "candidate_test.h"

#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"
#include "dpcd_checks.h"

bool AnswersSlaveProbe(const SlaveProbe& probe, const SlaveProbeLines& lines, LPCWSTR name) {
  if (!g_CommOption.CheckSlaveAddress) return true;
  bool answered = false;
  if (g_CommOption.OnlyUseExtarSlaveAddress) {
    DebugLog(L"Only check extra slave:0x%02X", g_CommOption.ExtarSlaveAddress);
  } else {
    for (const auto& row : g_SlaveAddressTable) {
      if (!probe(row[0])) continue;
      DebugLog(lines.tableAck, row[0], name);
      answered = true;
      if (!lines.probeWholeTable) break;
    }
  }
  if (answered) return true;
  if (!g_CommOption.CheckExtarSlaveAddress) return false;
  DebugLog(lines.extraCheck, g_CommOption.ExtarSlaveAddress, name);
  const bool acked = probe(g_CommOption.ExtarSlaveAddress);
  DebugLog(acked ? L"Extra slave address ack!" : L"Extra slave address not ack!");
  return acked;
}

bool PassesCandidateTest(IGraphicsBackend& backend, const SlaveProbe& probe, const SlaveProbeLines& lines,
                         LPCWSTR name) {
  if (g_CommOption.CheckDpcdTable && !CheckDpcdOuiTable(backend)) return false;
  if (!AnswersSlaveProbe(probe, lines, name)) return false;
  if (g_CommOption.CheckSpecificDPCD && !CheckSpecifyDPCD(backend)) {
    DebugLog(L"Add CheckSpecifyDPCD,Fail");
    return false;
  }
  return true;
}
