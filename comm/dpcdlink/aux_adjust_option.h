// DpcdLink's option dialog (template 3000), shown by AdjustOption.
#pragma once

#include "comm/option_dialog.h"

class CAUXAdjustOption : public COptionDialog {
 public:
  // These ids must match the template entries in the .cpp; IDC_RECORD_SELECT_DEVICE also opens the
  // click range that goes to OnSwitchClicked.
  enum {
    IDD = 3000,
    IDC_STOP_ISP = 3008,
    IDC_NEED_RETRY = 3009,
    IDC_RETRY_LIMIT = 3010,
    IDC_DELAY_TIME = 3011,
    IDC_MULTI_DEVICE = 3013,
    IDC_MULTI_KV_DEVICE = 3015,
    IDC_RECORD_SELECT_DEVICE = 3017,
    IDC_CHECK_DPCD_TABLE = 3019,
    IDC_PAGE_LENGTH = 3020,
    IDC_INTEL_SDK = 3026,
    IDC_CHECK_SPECIFIC_DPCD = 3028,
    IDC_START_ADDRESS = 3030,
    IDC_DPCD_DATA = 3031,
    IDC_BRANCH_OUI_ONLY = 3032,
    IDC_EXTRA_SLAVE = 3038,
  };
  CAUXAdjustOption();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void AfterSwitch(int id) override;
  void CommitFocusedEdit() override;

  DECLARE_MESSAGE_MAP()

 private:
  // Stop ISP is handed to the base's handler, together with its own id and true.
  void OnStopIsp() { OnStopIspClicked(IDC_STOP_ISP, true); }
  void OnNeedRetry();
  void OnRetryLimitChange();
  void OnDelayTimeChange();
  void OnMultiDeviceSelect();
  void OnMultiKvDeviceSelect();
  void OnStartAddressLeave();
  void OnDpcdDataLeave();
  void OnExtraSlaveLeave();
  void ShowSpecificDpcd();

  // Mirrors the delay edit through DDX and is copied into DelayTime on each accepted change.
  int m_nDelayTime = 0;
  CComboBox m_cbMultiDevice;
  CComboBox m_cbMultiKvDevice;
  CString m_strStartAddress;
  CString m_strDpcdData;
  CString m_strExtraSlave;
};
