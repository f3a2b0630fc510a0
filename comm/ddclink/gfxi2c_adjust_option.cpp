/*
 * Builds the option dialog from a constant in-memory template. COptionDialog ties the five switch
 * checkboxes, the page-length edit and the Intel SDK list to g_CommOption. The two multi-monitor
 * radio groups are handled here: each click writes g_CommOption at once and then redraws the
 * buttons from the stored value. OnInitDialog fills the controls from the current options after
 * the base set-up.
 */
#include "gfxi2c_adjust_option.h"

namespace {

using K = DlgItemKind;
using O = STRUCT_COMM_OPTION;

// Index 0 is CUI and 1 is IGCL whether the list is sorted or not, which OnInitDialog relies on
// when it selects IntelSDKType minus one.
constexpr LPCWSTR kIntelSdkLines[] = {L"CUI", L"IGCL"};

// Each DIF_GROUP item opens a radio group, so Auto/Manual, Intel/AMD/Nvidia and the two buttons of
// each monitor group select independently. The ids here must match the header's enum and
// kSwitches.
constexpr CDialogItemTemplate kItems[] = {
    {IDC_STATIC, K::GroupBox, L"Graphics Detect Type", 5, 2, 82, 56},
    {3000, K::RadioButton, L"Auto", 13, 17, 31, 10, DIF_GROUP},
    {3001, K::RadioButton, L"Manual", 13, 36, 39, 10},
    {3002, K::GroupBox, L"Graphics Type", 95, 2, 61, 56},
    {3003, K::RadioButton, L"Intel", 99, 15, 31, 10, DIF_GROUP},
    {3004, K::RadioButton, L"AMD", 99, 29, 31, 10},
    {3005, K::RadioButton, L"Nvidia", 99, 44, 35, 10},
    {3006, K::PushButton, L"OK", 21, 155, 50, 14},
    {3007, K::PushButton, L"Cancel", 146, 155, 50, 14},
    {3009, K::GroupBox, L"Multi Monitor Select", 5, 68, 119, 56},
    {3010, K::RadioButton, L"First Attachable Monitor", 11, 79, 93, 10, DIF_GROUP},
    {3011, K::RadioButton, L"Auto Detect Korvane Monitor", 11, 97, 107, 10},
    {3012, K::GroupBox, L"Multi Korvane Monitor Select", 133, 68, 132, 69},
    {3013, K::RadioButton, L"First Korvane Monitor", 142, 81, 82, 10, DIF_GROUP},
    {3014, K::RadioButton, L"User Select", 142, 99, 52, 10},
    {3017, K::GroupBox, L"Intel SDK Setting", 168, 2, 110, 54},
    {3018, K::CheckBox, L"Auto Detect Intel SDK", 175, 21, 86, 10},
    {3016, K::DropDown, L"", 208, 36, 62, 30, DIF_SORT, kIntelSdkLines},
    {3019, K::Static, L"SDK Sel", 173, 39, 25, 8},
    {3020, K::GroupBox, L"Setting", 283, 2, 146, 58},
    {3021, K::CheckBox, L"Enable Debug Log", 288, 16, 73, 10},
    {3022, K::CheckBox, L"Stop ISP when detectd more than one KVN device", 142, 112, 102, 21, DIF_MULTILINE},
    {3023, K::CheckBox, L"Record I2C Data", 288, 30, 69, 10},
    {3024, K::CheckBox, L"Use Name Load Intel Drvier Control Dll", 288, 43, 138, 10},
    {3025, K::GroupBox, L"Channel Setting", 282, 68, 132, 40},
    {3026, K::CheckBox, L"Only Detect HDMI", 292, 86, 73, 10},
    {IDC_STATIC, K::Static, L"I2C Page Length: ", 283, 120, 59, 8},
    {3027, K::Edit, L"", 343, 118, 40, 14},
    {IDC_STATIC, K::Static, L"(1~128)", 386, 120, 28, 8},
};

constexpr CDialogTemplate kTemplate{CGFXI2CAdjustOption::IDD, L"GFXI2C Adjust Option", 447, 183, L"MS Shell Dlg", 8,
                                    kItems};

// Each id lies in the 3018 to 3026 range routed to OnSwitchClicked, and each maps to the option
// field its checkbox toggles.
constexpr COptionDialog::Switch kSwitches[] = {
    {3018, &O::bAutoDetectIntelSDK},
    {3021, &O::EnableDebugLog},
    {3023, &O::RecordI2CData},
    {3024, &O::UseNameLoadIntelDriverControlDll},
    {3026, &O::OnlyDetectHDMI},
};

}  // namespace

// 128 is the top of the 1~128 page-length range that the dialog labels.
CGFXI2CAdjustOption::CGFXI2CAdjustOption()
    : COptionDialog(kTemplate, {kSwitches, IDC_PAGE_LENGTH, 128, IDC_INTEL_SDK}) {}

// IDC_STOP_ISP (3022) also lies in the switch range, but its ON_BN_CLICKED entry comes first and
// MFC takes the first matching entry, so OnStopIsp handles it rather than OnSwitchClicked.
BEGIN_MESSAGE_MAP(CGFXI2CAdjustOption, COptionDialog)
ON_BN_CLICKED(IDC_FIRST_ATTACHABLE, OnFirstAttachable)
ON_BN_CLICKED(IDC_AUTO_DETECT_KV, OnAutoDetectKv)
ON_BN_CLICKED(IDC_FIRST_KV, OnFirstKv)
ON_BN_CLICKED(IDC_USER_SELECT, OnUserSelect)
ON_BN_CLICKED(IDC_STOP_ISP, OnStopIsp)
ON_CBN_SELCHANGE(IDC_INTEL_SDK, OnIntelSdkSelect)
ON_EN_CHANGE(IDC_PAGE_LENGTH, OnPageLengthChange)
ON_CONTROL_RANGE(BN_CLICKED, 3018, 3026, OnSwitchClicked)
END_MESSAGE_MAP()

BOOL CGFXI2CAdjustOption::OnInitDialog() {
  // The base runs first so the controls and members it binds exist before they are filled.
  COptionDialog::OnInitDialog();
  ShowMultiMonitorSel();
  CheckDlgButton(IDC_FIRST_KV, g_CommOption.MutiKVMonitorSelect == 0);
  // Any nonzero value checks User Select, so a stored 2 shows the same as 1.
  CheckDlgButton(IDC_USER_SELECT, g_CommOption.MutiKVMonitorSelect != 0);
  SwitchesFromRecord();
  // IntelSDKType 1 selects CUI and 2 selects IGCL.
  m_cbIntelSdk.SetCurSel(g_CommOption.IntelSDKType - 1);
  m_nPageLength = g_CommOption.I2CPageLen;
  UpdateData(FALSE);
  if (g_CommOption.StopIsp) CheckDlgButton(IDC_STOP_ISP, 1);
  return TRUE;
}

void CGFXI2CAdjustOption::ShowMultiMonitorSel() {
  // Any nonzero MutiMonitorSelect means searching for monitors, and the two buttons that choose
  // among the found monitors are enabled only then.
  const bool searches = g_CommOption.MutiMonitorSelect != 0;
  CheckDlgButton(IDC_FIRST_ATTACHABLE, !searches);
  CheckDlgButton(IDC_AUTO_DETECT_KV, searches);
  for (int id : {IDC_FIRST_KV, IDC_USER_SELECT})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(searches);
}

void CGFXI2CAdjustOption::SetMultiMonitorSel(int value) {
  g_CommOption.MutiMonitorSelect = value;
  ShowMultiMonitorSel();
}

void CGFXI2CAdjustOption::SetMultiKvMonitorSel(int value) {
  g_CommOption.MutiKVMonitorSelect = value;
  CheckDlgButton(IDC_FIRST_KV, value == 0);
  CheckDlgButton(IDC_USER_SELECT, value != 0);
}
