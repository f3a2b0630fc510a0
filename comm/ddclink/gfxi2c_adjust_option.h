// DdcLink's option dialog (template 3000), shown by AdjustOption.
#pragma once

#include "comm/option_dialog.h"

class CGFXI2CAdjustOption : public COptionDialog {
 public:
  // Control ids that must match the ids in the dialog template items.
  enum {
    IDD = 3000,
    IDC_FIRST_ATTACHABLE = 3010,
    IDC_AUTO_DETECT_KV = 3011,
    IDC_FIRST_KV = 3013,
    IDC_USER_SELECT = 3014,
    IDC_INTEL_SDK = 3016,
    IDC_STOP_ISP = 3022,
    IDC_PAGE_LENGTH = 3027,
  };
  CGFXI2CAdjustOption();

 protected:
  BOOL OnInitDialog() override;

  DECLARE_MESSAGE_MAP()

 private:
  // Each radio handler stores 0 or 1 directly in g_CommOption through the setters below.
  void OnFirstAttachable() { SetMultiMonitorSel(0); }
  void OnAutoDetectKv() { SetMultiMonitorSel(1); }
  void OnFirstKv() { SetMultiKvMonitorSel(0); }
  void OnUserSelect() { SetMultiKvMonitorSel(1); }
  void OnStopIsp() { OnStopIspClicked(IDC_STOP_ISP, false); }
  void SetMultiMonitorSel(int value);
  void SetMultiKvMonitorSel(int value);
  // Sets the two multi-monitor radios from g_CommOption and enables the next group's two buttons
  // only while searching.
  void ShowMultiMonitorSel();
};
