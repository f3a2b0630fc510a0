/*
 * Builds the AUX option dialog from a constant control template and ties each plain check box to
 * one field of the global option record through the switch table. The switch table, the
 * page-length edit and the Intel SDK list are handed to the base dialog. OnInitDialog copies
 * g_CommOption into the controls. From then on, each handler writes its control's value back into
 * g_CommOption as soon as the control changes or loses focus, so the record is already updated
 * before the dialog closes. Changing either device-select mode, or toggling the record-select
 * switch, empties the remembered device choice.
 */
#include "aux_adjust_option.h"

#include <climits>

#include "comm/settings.h"

namespace {

using K = DlgItemKind;
using O = STRUCT_COMM_OPTION;

// The selected index is stored as MutiMonitorSelect: in the CUI enumeration, 0 takes the first
// usable device at once, and 1 keeps only the devices that pass the candidate test.
constexpr LPCWSTR kMultiDeviceLines[] = {L"First Attachable", L"Auto Detect KV Device", L"User Select"};
constexpr LPCWSTR kMultiKvDeviceLines[] = {L"First Detect", L"User Select"};
// Index 0 is shown for IntelSDKType 1 and index 1 for type 2, because OnInitDialog subtracts one.
constexpr LPCWSTR kIntelSdkLines[] = {L"CUI", L"IGCL"};

// Each entry gives the control id, its kind, its text and four layout numbers, then optional flags
// and the lines of a drop-down list; the ids must match the enum in the header.
constexpr CDialogItemTemplate kItems[] = {
    {IDC_STATIC, K::GroupBox, L"Detect Type", 6, 1, 53, 56},
    {3000, K::RadioButton, L"Auto", 15, 15, 31, 10, DIF_GROUP},
    {3001, K::RadioButton, L"Manual", 15, 37, 39, 10},
    {3002, K::GroupBox, L"Graphics Type", 63, 1, 55, 56},
    {3003, K::RadioButton, L"Intel", 73, 11, 31, 10, DIF_GROUP},
    {3004, K::RadioButton, L"AMD", 72, 27, 31, 10},
    {3005, K::RadioButton, L"Nvidia", 72, 43, 35, 10},
    {3006, K::PushButton, L"OK", 8, 317, 50, 14},
    {3007, K::PushButton, L"Cancel", 90, 317, 50, 14},
    {3009, K::CheckBox, L"Need re-try when AUX communication fail", 9, 87, 145, 8},
    {3010, K::Edit, L"", 63, 103, 32, 12},
    {IDC_STATIC, K::Static, L"Re-Try Limit :", 13, 105, 45, 8},
    {IDC_STATIC, K::GroupBox, L"Retry Setting", 6, 72, 155, 68},
    {IDC_STATIC, K::GroupBox, L"Delay", 167, 72, 194, 53},
    {IDC_STATIC, K::Static, L"Delay Time:", 171, 105, 38, 8},
    {3011, K::Edit, L"", 211, 101, 40, 14},
    {IDC_STATIC, K::Static, L"ms", 257, 105, 10, 8},
    {3012, K::GroupBox, L"Multi Device Select", 6, 142, 126, 60},
    {3013, K::DropDownList, L"", 12, 178, 111, 30, DIF_NONE, kMultiDeviceLines},
    {3014, K::GroupBox, L"Multi Korvane Device Select", 6, 240, 122, 66},
    {3015, K::DropDownList, L"", 16, 279, 103, 30, DIF_NONE, kMultiKvDeviceLines},
    {3017, K::CheckBox, L"Record User Select Device", 12, 162, 100, 10},
    {3019, K::CheckBox, L"Check Sink/Branch OUI ", 144, 154, 91, 10},
    {IDC_STATIC, K::Static, L"I2C Page Len:", 238, 17, 46, 8},
    {3020, K::Edit, L"", 285, 14, 40, 14},
    {IDC_STATIC, K::Static, L"(1~128)", 326, 18, 28, 8},
    {3021, K::CheckBox, L"Check Slave Address", 144, 169, 83, 10},
    {3022, K::CheckBox, L"Enable Debug Log", 240, 33, 73, 10},
    {3008, K::CheckBox, L"Stop ISP when detectd more than one KVN device", 13, 254, 111, 18, DIF_MULTILINE},
    {3023, K::CheckBox, L"Wait Delay Time After Send Every Piece of Data", 170, 85, 168, 10},
    {3024, K::GroupBox, L"Intel SDK Setting", 121, 1, 112, 56},
    {3025, K::CheckBox, L"Auto Detect Intel SDK", 125, 14, 86, 10},
    {3026, K::DropDown, L"", 157, 31, 64, 30, DIF_NONE, kIntelSdkLines},
    {3027, K::Static, L"SDK Sel.", 126, 33, 28, 8},
    {IDC_STATIC, K::GroupBox, L"Korvane Device Detect Method", 137, 142, 224, 96},
    {IDC_STATIC, K::GroupBox, L"Setting", 237, 1, 135, 68},
    {3028, K::CheckBox, L"Check Specific DPCD Value", 137, 253, 101, 10},
    {3029, K::GroupBox, L"Specific DPCD Setting", 132, 240, 224, 66},
    {IDC_STATIC, K::Static, L"Start Address: 0x", 136, 270, 58, 8},
    {3030, K::Edit, L"", 197, 268, 50, 14},
    {IDC_STATIC, K::Static, L"DPCD Data:", 136, 290, 39, 8},
    {3031, K::Edit, L"", 183, 287, 164, 14},
    {3032, K::CheckBox, L"Check Translator Device Only", 246, 148, 109, 18, DIF_MULTILINE},
    {3033, K::CheckBox, L"Check OnBoard Device\n (Intel IGCLAPI)", 246, 164, 109, 16, DIF_MULTILINE},
    {3034, K::CheckBox, L"Access First Branch For AMD", 144, 184, 107, 10},
    {3035, K::CheckBox, L"Use Name Load Intel Drvier Control Dll", 240, 56, 138, 10},
    {3036, K::CheckBox, L"Record I2C Data", 240, 44, 69, 10},
    {3037, K::CheckBox, L"Check Extra Slave Address: 0x", 144, 198, 112, 10},
    {3038, K::Edit, L"", 258, 195, 37, 14},
    {3039, K::CheckBox, L"Only Use Extra Slave Address", 144, 212, 111, 10},
    {3040, K::CheckBox, L"Incomplete Write Need Retry", 9, 122, 109, 10},
    {3041, K::CheckBox, L"Navidia MST ", 144, 225, 57, 10},
    {3042, K::CheckBox, L"NV IIC Access2", 246, 225, 62, 10},
};

// The dialog uses resource id IDD, its caption, its size, and the font used to lay out every item
// above.
constexpr CDialogTemplate kTemplate{CAUXAdjustOption::IDD, L"AUX Adjust Option", 381, 340, L"MS Shell Dlg", 8, kItems};

// The check boxes that store their state in one setting each.
constexpr COptionDialog::Switch kSwitches[] = {
    {3017, &O::RecordSelectDevice},
    {3019, &O::CheckDpcdTable},
    {3021, &O::CheckSlaveAddress},
    {3022, &O::EnableDebugLog},
    {3023, &O::WaitDelayTimeAfterSendData},
    {3025, &O::bAutoDetectIntelSDK},
    {3028, &O::CheckSpecificDPCD},
    {3032, &O::CheckBranchOUIOnly},
    {3033, &O::CheckOnBoardDevice},
    {3034, &O::SendCmdToFirstBranchForAMD},
    {3035, &O::UseNameLoadIntelDriverControlDll},
    {3036, &O::RecordI2CData},
    {3037, &O::CheckExtarSlaveAddress},
    {3039, &O::OnlyUseExtarSlaveAddress},
    {3040, &O::IncompleteWriteNeedRetry},
    {3041, &O::NvidiaMSTSupport},
    {3042, &O::NvidiaIICAuxAccess},
};

// Formats the value as uppercase hex with no prefix or padding, so 0x3A becomes "3A", which suits
// edits whose label already shows "0x".
CString Hex(int value) {
  CString text;
  text.Format(L"%X", value);
  return text;
}

}  // namespace

// The base receives the switch table, the page-length edit with the number 32, and the Intel SDK
// list.
CAUXAdjustOption::CAUXAdjustOption()
    : COptionDialog(kTemplate, {kSwitches, IDC_PAGE_LENGTH, 32, IDC_INTEL_SDK}) {}

// Every BN_CLICKED from ids 3017 through 3042 goes to the base's OnSwitchClicked; this range holds
// every id in the switch table.
BEGIN_MESSAGE_MAP(CAUXAdjustOption, COptionDialog)
ON_BN_CLICKED(IDC_STOP_ISP, OnStopIsp)
ON_BN_CLICKED(IDC_NEED_RETRY, OnNeedRetry)
ON_EN_CHANGE(IDC_RETRY_LIMIT, OnRetryLimitChange)
ON_EN_CHANGE(IDC_DELAY_TIME, OnDelayTimeChange)
ON_EN_CHANGE(IDC_PAGE_LENGTH, OnPageLengthChange)
ON_EN_KILLFOCUS(IDC_START_ADDRESS, OnStartAddressLeave)
ON_EN_KILLFOCUS(IDC_DPCD_DATA, OnDpcdDataLeave)
ON_EN_KILLFOCUS(IDC_EXTRA_SLAVE, OnExtraSlaveLeave)
ON_CBN_SELCHANGE(IDC_MULTI_DEVICE, OnMultiDeviceSelect)
ON_CBN_SELCHANGE(IDC_MULTI_KV_DEVICE, OnMultiKvDeviceSelect)
ON_CBN_SELCHANGE(IDC_INTEL_SDK, OnIntelSdkSelect)
ON_CONTROL_RANGE(BN_CLICKED, IDC_RECORD_SELECT_DEVICE, 3042, OnSwitchClicked)
END_MESSAGE_MAP()

void CAUXAdjustOption::DoDataExchange(CDataExchange* pDX) {
  COptionDialog::DoDataExchange(pDX);
  // The delay is exchanged as an int, while the start address and extra slave stay text until
  // their edits are left and parsed.
  DDX_Text(pDX, IDC_DELAY_TIME, m_nDelayTime);
  DDX_Control(pDX, IDC_MULTI_DEVICE, m_cbMultiDevice);
  DDX_Control(pDX, IDC_MULTI_KV_DEVICE, m_cbMultiKvDevice);
  DDX_Text(pDX, IDC_START_ADDRESS, m_strStartAddress);
  DDX_Text(pDX, IDC_DPCD_DATA, m_strDpcdData);
  DDX_Text(pDX, IDC_EXTRA_SLAVE, m_strExtraSlave);
}

BOOL CAUXAdjustOption::OnInitDialog() {
  // The base runs first, so the switches and shared controls exist before the fields below are
  // set.
  COptionDialog::OnInitDialog();
  const STRUCT_COMM_OPTION& option = g_CommOption;
  CheckDlgButton(IDC_NEED_RETRY, option.NeedRetry != 0);
  if (CWnd* edit = GetDlgItem(IDC_RETRY_LIMIT)) edit->EnableWindow(option.NeedRetry != 0);
  CString retryLimit;
  retryLimit.Format(L"%d", option.RetryLimit);
  SetDlgItemText(IDC_RETRY_LIMIT, retryLimit);
  m_nDelayTime = option.DelayTime;
  SwitchesFromRecord();
  m_cbMultiDevice.SetCurSel(option.MutiMonitorSelect);
  m_cbMultiKvDevice.SetCurSel(option.MutiKVMonitorSelect);
  m_nPageLength = option.I2CPageLen;
  m_cbIntelSdk.SetCurSel(option.IntelSDKType - 1);
  m_strStartAddress = Hex(option.SPDPCDStartAddr);
  m_strDpcdData = option.SPDPCDData;
  m_strExtraSlave = Hex(option.ExtarSlaveAddress);
  // The branch-OUI-only box is enabled only while the OUI table check is on; AfterSwitch keeps it
  // that way later.
  if (CWnd* check = GetDlgItem(IDC_BRANCH_OUI_ONLY)) check->EnableWindow(option.CheckDpcdTable != 0);
  // Pushes m_nDelayTime and the three strings into their edits, so all of them must be set above
  // this call.
  UpdateData(FALSE);
  // The box is checked only when StopIsp is set; otherwise it stays as created.
  if (option.StopIsp) CheckDlgButton(IDC_STOP_ISP, 1);
  return TRUE;
}

// Reads the switch's new state from g_CommOption, so the base must store the switch before it
// calls this.
void CAUXAdjustOption::AfterSwitch(int id) {
  if (id == IDC_CHECK_DPCD_TABLE) {
    if (CWnd* check = GetDlgItem(IDC_BRANCH_OUI_ONLY)) check->EnableWindow(g_CommOption.CheckDpcdTable != 0);
  } else if (id == IDC_RECORD_SELECT_DEVICE) {
    // Toggling the record-select switch in either direction forgets the stored device choice.
    g_CommOption.SelectDeviceInfo.Empty();
  } else if (id == IDC_CHECK_SPECIFIC_DPCD) {
    ShowSpecificDpcd();
  }
}

// Reloads both edits from the record, which discards any text typed into them but not yet stored.
void CAUXAdjustOption::ShowSpecificDpcd() {
  m_strStartAddress = Hex(g_CommOption.SPDPCDStartAddr);
  m_strDpcdData = g_CommOption.SPDPCDData;
  SetDlgItemText(IDC_START_ADDRESS, m_strStartAddress);
  SetDlgItemText(IDC_DPCD_DATA, m_strDpcdData);
}

// Enter closes without moving the focus: the edit that has it stores its
// text as if it had been left.
void CAUXAdjustOption::CommitFocusedEdit() {
  switch (GetFocusID()) {
    case IDC_START_ADDRESS: OnStartAddressLeave(); break;
    case IDC_DPCD_DATA: OnDpcdDataLeave(); break;
    case IDC_EXTRA_SLAVE: OnExtraSlaveLeave(); break;
    default: break;
  }
}

void CAUXAdjustOption::OnNeedRetry() {
  // The check box state (0 or 1) becomes the NeedRetry setting, and the limit edit is enabled only
  // while it is non-zero.
  g_CommOption.NeedRetry = static_cast<int>(IsDlgButtonChecked(IDC_NEED_RETRY));
  if (CWnd* edit = GetDlgItem(IDC_RETRY_LIMIT)) edit->EnableWindow(g_CommOption.NeedRetry != 0);
}

// Digits only; a number too large for the setting is refused like a letter.
void CAUXAdjustOption::OnRetryLimitChange() {
  CString text;
  GetDlgItemText(IDC_RETRY_LIMIT, text);
  long long value = 0;
  bool legal = true;
  // Tracing "12a": the value reaches 12, then 'a' makes legal false and ends the loop.
  // "3000000000" goes past INT_MAX on its tenth digit and is refused the same way.
  for (int i = 0; i < text.GetLength() && legal; ++i) {
    legal = text[i] >= L'0' && text[i] <= L'9';
    value = value * 10 + (text[i] - L'0');
    legal = legal && value <= INT_MAX;
  }
  if (!legal) {
    AfxMessageBox(L"Input illegal character!!!", MB_OK);
    // Clearing the text raises this handler again with empty text, which passes the loop and
    // leaves RetryLimit unchanged.
    SetDlgItemText(IDC_RETRY_LIMIT, L"");
    return;
  }
  // An emptied edit keeps the previous limit, so the setting is never set from empty text.
  if (!text.IsEmpty()) g_CommOption.RetryLimit = static_cast<int>(value);
}

void CAUXAdjustOption::OnDelayTimeChange() {
  // DelayTime is stored only when ExchangeOne reports that the edit held a usable value.
  if (ExchangeOne(IDC_DELAY_TIME, m_nDelayTime)) g_CommOption.DelayTime = m_nDelayTime;
}

void CAUXAdjustOption::OnMultiDeviceSelect() {
  // GetCurSel gives the line index, or -1 when nothing is selected; the remembered device is then
  // dropped because it belonged to the previous mode.
  g_CommOption.MutiMonitorSelect = m_cbMultiDevice.GetCurSel();
  g_CommOption.SelectDeviceInfo.Empty();
}

void CAUXAdjustOption::OnMultiKvDeviceSelect() {
  g_CommOption.MutiKVMonitorSelect = m_cbMultiKvDevice.GetCurSel();
  g_CommOption.SelectDeviceInfo.Empty();
}

void CAUXAdjustOption::OnStartAddressLeave() {
  GetDlgItemText(IDC_START_ADDRESS, m_strStartAddress);
  // If the text does not parse, the setting keeps its old address while the edit keeps the
  // rejected text.
  if (const auto address = ParseHexText(m_strStartAddress)) g_CommOption.SPDPCDStartAddr = static_cast<int>(*address);
  else AfxMessageBox(L"Input illegal", MB_OK);
}

void CAUXAdjustOption::OnDpcdDataLeave() {
  GetDlgItemText(IDC_DPCD_DATA, m_strDpcdData);
  // The DPCD data text is stored as typed, without any check here.
  g_CommOption.SPDPCDData = m_strDpcdData;
}

// The label already shows "0x": the text is the digits alone, all of them.
void CAUXAdjustOption::OnExtraSlaveLeave() {
  GetDlgItemText(IDC_EXTRA_SLAVE, m_strExtraSlave);
  const auto address = ParseHexText(m_strExtraSlave);
  // A parsed value of 256 or more is refused, because the setting is one byte; a refused value
  // leaves the previous address in place.
  if (address && *address < 256) g_CommOption.ExtarSlaveAddress = static_cast<BYTE>(*address);
  else AfxMessageBox(L"input extra slave address invalid!", MB_OK);
}
