/*
 * Runs an options dialog that edits the global g_CommOption live as each control changes, laid out
 * by a Layout of switch check boxes, an Intel SDK combo and a page-length edit. The constructor
 * snapshots g_CommOption. OnOK writes the global to the settings file and marks it saved;
 * otherwise the destructor restores the snapshot, undoing every live change.
 */
#include "comm/option_dialog.h"

#include <cwctype>

#include "comm/settings.h"

COptionDialog::COptionDialog(const CDialogTemplate& dialogTemplate, const Layout& layout)
    : CDialog(dialogTemplate),
      m_switchStates(layout.switches.size(), 0),
      m_nPageLength(layout.initialPageLength),
      m_layout(layout),
      m_recordBefore(g_CommOption) {}

COptionDialog::~COptionDialog() {
  // The snapshot is taken before OnInitDialog's LoadIniOptions, so closing without OK restores the
  // values the global held when the dialog was built.
  if (!m_bSaved) g_CommOption = m_recordBefore;
}

BEGIN_MESSAGE_MAP(COptionDialog, CDialog)
ON_BN_CLICKED(IDC_DETECT_AUTO, OnDetectAuto)
ON_BN_CLICKED(IDC_DETECT_MANUAL, OnDetectManual)
ON_BN_CLICKED(IDC_GRAPHICS_INTEL, OnGraphicsIntel)
ON_BN_CLICKED(IDC_GRAPHICS_AMD, OnGraphicsAmd)
ON_BN_CLICKED(IDC_GRAPHICS_NVIDIA, OnGraphicsNvidia)
ON_BN_CLICKED(IDC_OPTION_OK, OnOK)
ON_BN_CLICKED(IDC_OPTION_CANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL COptionDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadIniOptions();
  ShowDetectType();
  ShowGraphicsType();
  return TRUE;
}

void COptionDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, m_layout.intelSdkCombo, m_cbIntelSdk);
  // Switch states line up with m_layout.switches by index; both are sized in the constructor.
  for (std::size_t i = 0; i < m_layout.switches.size(); ++i) DDX_Check(pDX, m_layout.switches[i].id, m_switchStates[i]);
  DDX_Text(pDX, m_layout.pageLengthEdit, m_nPageLength);
}

void COptionDialog::OnOK() {
  CommitFocusedEdit();
  SaveIniOptions();
  m_bSaved = true;
  EndDialog(IDOK);
}

void COptionDialog::ShowDetectType() {
  const bool automatic = g_CommOption.DetectType == DETECT_AUTO;
  CheckDlgButton(IDC_DETECT_AUTO, automatic);
  CheckDlgButton(IDC_DETECT_MANUAL, !automatic);
  // Automatic detection greys out the three graphics-type buttons; manual detection enables them.
  for (int id : {IDC_GRAPHICS_INTEL, IDC_GRAPHICS_AMD, IDC_GRAPHICS_NVIDIA})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(!automatic);
}

void COptionDialog::ShowGraphicsType() {
  const int type = g_CommOption.GraphicsType;
  CheckDlgButton(IDC_GRAPHICS_INTEL, type == GRAPHICS_INTEL);
  CheckDlgButton(IDC_GRAPHICS_AMD, type == GRAPHICS_AMD);
  // Any type other than Intel or AMD shows as NVIDIA.
  CheckDlgButton(IDC_GRAPHICS_NVIDIA, type != GRAPHICS_INTEL && type != GRAPHICS_AMD);
}

void COptionDialog::OnDetectAuto() {
  g_CommOption.DetectType = DETECT_AUTO;
  ShowDetectType();
}

void COptionDialog::OnDetectManual() {
  g_CommOption.DetectType = DETECT_MANUAL;
  ShowDetectType();
  ShowGraphicsType();
}

void COptionDialog::SetGraphicsType(int type) {
  g_CommOption.GraphicsType = type;
  ShowGraphicsType();
}

void COptionDialog::SwitchesFromRecord() {
  for (std::size_t i = 0; i < m_layout.switches.size(); ++i)
    m_switchStates[i] = g_CommOption.*m_layout.switches[i].setting;
}

// Each switch reads its own control: a refused text elsewhere in the dialog
// never keeps a click from being stored.
void COptionDialog::OnSwitchClicked(UINT id) {
  // Scans every entry, so all switches sharing the clicked id are updated, and AfterSwitch runs
  // for each.
  for (std::size_t i = 0; i < m_layout.switches.size(); ++i) {
    if (m_layout.switches[i].id != static_cast<int>(id)) continue;
    m_switchStates[i] = static_cast<int>(IsDlgButtonChecked(static_cast<int>(id)));
    g_CommOption.*m_layout.switches[i].setting = m_switchStates[i];
    AfterSwitch(static_cast<int>(id));
  }
}

void COptionDialog::OnPageLengthChange() {
  // Text that fails the exchange leaves the option untouched.
  if (!ExchangeOne(m_layout.pageLengthEdit, m_nPageLength)) return;
  const BYTE typed = m_nPageLength;
  // Range 1 to 128: typing 200 stores 128 and rewrites the edit to "128"; typing 0 stores 1.
  if (m_nPageLength > 128) m_nPageLength = 128;
  if (m_nPageLength == 0) m_nPageLength = 1;
  g_CommOption.I2CPageLen = m_nPageLength;
  if (m_nPageLength != typed) {
    CString corrected;
    corrected.Format(L"%u", m_nPageLength);
    SetDlgItemText(m_layout.pageLengthEdit, corrected);
  }
}

void COptionDialog::OnIntelSdkSelect() {
  // Index 0 selects CUI; any other index, including no selection, selects IGCL.
  g_CommOption.IntelSDKType = m_cbIntelSdk.GetCurSel() == 0 ? INTEL_SDK_CUI : INTEL_SDK_IGCL;
}

void COptionDialog::OnStopIspClicked(int id, bool needsCandidateCheck) {
  if (!IsDlgButtonChecked(id)) {
    g_CommOption.StopIsp = 0;
    return;
  }
  LPCWSTR refusal = nullptr;
  // Turning StopIsp on needs MutiMonitorSelect at 1. When the caller asks for the candidate check,
  // it also needs CheckDpcdTable or CheckSlaveAddress set.
  if (g_CommOption.MutiMonitorSelect != 1) refusal = L"Multi Monitor Select should select Auto Detect KV Device";
  else if (needsCandidateCheck && !g_CommOption.CheckDpcdTable && !g_CommOption.CheckSlaveAddress)
    refusal = L"Check DPCD table or slave address should be checked.";
  if (!refusal) {
    g_CommOption.StopIsp = 1;
    return;
  }
  AfxMessageBox(refusal, MB_OK);
  // A refusal unchecks the box and leaves StopIsp as it was.
  CheckDlgButton(id, 0);
}

std::optional<DWORD> COptionDialog::ParseHexText(const CString& text) {
  if (text.IsEmpty()) return std::nullopt;
  unsigned long long value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (!std::iswxdigit(c) || c > 0x7F) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(std::iswdigit(c) ? c - L'0' : (std::towupper(c) - L'A' + 10));
    // Each digit multiplies the running value by 16, e.g. "1A" gives 1*16+10 = 26. Once the value
    // passes 0xFFFFFFFF the text is refused; leading zeros are accepted.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<DWORD>(value);
}
