// The multi-device selection dialog (template 3001): one line per candidate
// of the list of a graphics type (and, for Intel, an SDK), the first
// selected; after DoModal the caller reads the selected index, which only a
// selection change moves.
#pragma once

#include <afxwin.h>

class CMultiKVMonitorSelDlg : public CDialog {
 public:
  enum { IDD = 3001, IDC_DEVICE_LIST = 3016 };
  CMultiKVMonitorSelDlg(int graphicsType, int intelSdk);

  int m_nGraphicsType;
  int m_nIntelSdk;
  int m_nSelectedIndex = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()

 private:
  void OnDeviceSelect();

  CComboBox m_cbDeviceList;
};
