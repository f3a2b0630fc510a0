// The multi-device selection dialog (resource 3001): one line per candidate
// of the list of a graphics type (and, for Intel, an SDK); after DoModal the
// caller reads the selected index.
#pragma once

#include <afxwin.h>

class CMultiKVMonitorSelDlg : public CDialog {
 public:
  enum { IDD = 3001 };
  CMultiKVMonitorSelDlg(int graphicsType, int intelSdk)
      : CDialog(IDD), m_nGraphicsType(graphicsType), m_nIntelSdk(intelSdk) {}

  int m_nGraphicsType;
  int m_nIntelSdk;
  int m_nSelectedIndex = 0;
};
