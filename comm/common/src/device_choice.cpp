/*
 * Chooses which of a backend's candidates is used, driven by MutiMonitorSelect and
 * MutiKVMonitorSelect. The choice can be the first candidate, a remembered device text, a pick in
 * a selection dialog or a configured target text. The chosen candidate's text can be recorded in
 * the options and the settings, so a later ChooseCandidate finds it again. Slave addresses are
 * probed with one-byte reads.
 */
#include "comm/device_choice.h"

#include "comm/comm_option.h"
#include "comm/isp_log.h"
#include "comm/multi_kv_monitor_sel_dlg.h"
#include "comm/plugin_profile.h"
#include "comm/settings.h"

namespace {

// The one candidate whose information text is `info`; -1 when none is, or
// when several are: the Control Library's texts name an output's index within
// its adapter, not the adapter, so two adapters can give equal texts, and a
// text that names several devices names none of them.
int FindDeviceInfo(const IGraphicsBackend& backend, const CString& info) {
  int found = -1;
  for (int i = 0; i < backend.CandidateCount(); ++i) {
    if (!SameDeviceInfo(backend.CandidateInfo(i), info)) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

void WriteSelectDeviceInfo() { WriteTextSetting(PluginKey(L"SelectDeviceInfo"), g_CommOption.SelectDeviceInfo); }

// Takes the candidate and, when recording is on, stores its text in the options and the settings.
void TakeAndRecord(IGraphicsBackend& backend, int index) {
  backend.TakeCandidate(index);
  if (!g_CommOption.RecordSelectDevice) return;
  g_CommOption.SelectDeviceInfo = backend.CandidateInfo(index);
  WriteSelectDeviceInfo();
}

// The selection dialog's index, or -1 when it was not closed with OK, could
// not be shown or named no candidate.
int AskUser(const IGraphicsBackend& backend, int graphicsType, int intelSdk, bool whicheverButton) {
  CMultiKVMonitorSelDlg dialog(graphicsType, intelSdk);
  const INT_PTR result = dialog.DoModal();
  // whicheverButton makes Cancel count as an answer too, so ChooseCandidateSimply takes the
  // dialog's index either way.
  const bool answered = result == IDOK || (whicheverButton && result == IDCANCEL);
  const int index = dialog.m_nSelectedIndex;
  return answered && index >= 0 && index < backend.CandidateCount() ? index : -1;
}

bool ChooseInDialog(IGraphicsBackend& backend, int graphicsType, int intelSdk) {
  const int index = AskUser(backend, graphicsType, intelSdk, false);
  if (index < 0) {
    DebugLog(L"User Cancel Select Device");
    return false;
  }
  TakeAndRecord(backend, index);
  return true;
}

int FindTarget(const IGraphicsBackend& backend, TargetLine line) {
  const auto log = line == TargetLine::Always ? AlwaysLog : DebugLog;
  log(L"Target device info: \"%s\"", static_cast<LPCWSTR>(g_CommOption.TargetDeviceInfo));
  return FindDeviceInfo(backend, g_CommOption.TargetDeviceInfo);
}

}  // namespace

bool AnswersSlaveProbe(IGraphicsBackend& backend, BYTE slave) {
  BYTE answer = 0;
  return backend.I2CRead(slave, SLAVE_PROBE_SUB_ADDRESS, &answer, 1);
}

// Answers the first table row's address that answers the probe read, or 0 when none does.
BYTE FirstAnsweringSlave(IGraphicsBackend& backend) {
  for (const auto& row : g_SlaveAddressTable)
    if (AnswersSlaveProbe(backend, row[0])) return row[0];
  return 0;
}

// Compares two device texts without regard to case.
bool SameDeviceInfo(LPCWSTR a, LPCWSTR b) { return CString(a).CompareNoCase(b) == 0; }

// Traced cases: m 2, or m 1 with k 1, first tries the remembered text and otherwise opens the
// dialog, except that m 1 with one candidate takes it directly. m 1 with k 0 takes the first
// candidate, and m 1 with k 2 takes the single target match or fails. Every other setting fails,
// and the options' device text is written out before returning.
bool ChooseCandidate(IGraphicsBackend& backend, int graphicsType, int intelSdk) {
  const int count = backend.CandidateCount();
  if (count == 0) return false;
  const int m = g_CommOption.MutiMonitorSelect;
  const int k = g_CommOption.MutiKVMonitorSelect;

  if (m == 2 || (m == 1 && k == 1)) {
    if (g_CommOption.RecordSelectDevice && !g_CommOption.SelectDeviceInfo.IsEmpty()) {
      const int remembered = FindDeviceInfo(backend, g_CommOption.SelectDeviceInfo);
      if (remembered >= 0) {
        backend.TakeCandidate(remembered);
        return true;
      }
      // A remembered text that matches no single candidate is dropped so it is not tried again.
      g_CommOption.SelectDeviceInfo.Empty();
    }
  }

  if (m == 1 && (count == 1 || k == 0)) {
    backend.TakeCandidate(0);
    return true;
  }
  if ((m == 1 && k == 1) || m == 2) return ChooseInDialog(backend, graphicsType, intelSdk);
  if (m == 1 && k == 2) {
    const int target = FindTarget(backend, TargetLine::IfEnabled);
    if (target >= 0) {
      backend.TakeCandidate(target);
      return true;
    }
  }
  WriteSelectDeviceInfo();
  return false;
}

// Works only when MutiMonitorSelect is 1 and never records the choice; with several candidates an
// unknown k value finds nothing.
bool ChooseCandidateSimply(IGraphicsBackend& backend, int graphicsType, int intelSdk, TargetLine targetLine) {
  const int count = backend.CandidateCount();
  if (count == 0 || g_CommOption.MutiMonitorSelect != 1) return false;
  const int k = g_CommOption.MutiKVMonitorSelect;
  int index = -1;
  if (count == 1 || k == 0) index = 0;
  else if (k == 1) index = AskUser(backend, graphicsType, intelSdk, true);
  else if (k == 2) index = FindTarget(backend, targetLine);
  if (index < 0) return false;
  backend.TakeCandidate(index);
  return true;
}

// An out-of-range index fails without touching the backend.
bool SelectCandidateByIndex(IGraphicsBackend& backend, int index) {
  if (index < 0 || index >= backend.CandidateCount()) return false;
  TakeAndRecord(backend, index);
  return true;
}
