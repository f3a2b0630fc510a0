/*
 * Builds a dialog from an in-code template. Its drop-down list shows one line per candidate of the
 * backend that TheCommApp picks for the graphics type and Intel SDK passed in. m_nSelectedIndex
 * starts at 0 and follows each selection change.
 */
#include "comm/multi_kv_monitor_sel_dlg.h"

#include "comm/comm_app.h"

namespace {

using K = DlgItemKind;

constexpr CDialogItemTemplate kItems[] = {
    {IDOK, K::DefPushButton, L"OK", 146, 34, 50, 14},
    {IDCANCEL, K::PushButton, L"Cancel", 246, 34, 50, 14},
    {3015, K::Static, L"Multi KV Monitor Sel", 7, 13, 64, 8},
    {CMultiKVMonitorSelDlg::IDC_DEVICE_LIST, K::DropDownList, L"", 76, 10, 318, 30, DIF_VSCROLL},
};

constexpr CDialogTemplate kTemplate{CMultiKVMonitorSelDlg::IDD, L"Multi KV Monitor Select", 415, 77, L"MS Shell Dlg", 8,
                                    kItems};

}  // namespace

CMultiKVMonitorSelDlg::CMultiKVMonitorSelDlg(int graphicsType, int intelSdk)
    : CDialog(kTemplate), m_nGraphicsType(graphicsType), m_nIntelSdk(intelSdk) {}

BEGIN_MESSAGE_MAP(CMultiKVMonitorSelDlg, CDialog)
ON_CBN_SELCHANGE(IDC_DEVICE_LIST, OnDeviceSelect)
END_MESSAGE_MAP()

void CMultiKVMonitorSelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DEVICE_LIST, m_cbDeviceList);
}

BOOL CMultiKVMonitorSelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_cbDeviceList.ResetContent();
  m_nSelectedIndex = 0;
  // With no backend for this pair the list stays empty and the index remains 0.
  if (const IGraphicsBackend* backend = TheCommApp().BackendOf(m_nGraphicsType, m_nIntelSdk)) {
    for (int i = 0; i < backend->CandidateCount(); ++i) {
      m_cbDeviceList.AddString(backend->SelectionLine(i));
      m_cbDeviceList.SetCurSel(m_nSelectedIndex);
    }
  }
  return TRUE;
}

void CMultiKVMonitorSelDlg::OnDeviceSelect() { m_nSelectedIndex = m_cbDeviceList.GetCurSel(); }
