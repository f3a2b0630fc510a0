// DpcdLink's option dialog (resource 3000), shown by AdjustOption.
#pragma once

#include <afxwin.h>

class CAUXAdjustOption : public CDialog {
 public:
  enum { IDD = 3000 };
  CAUXAdjustOption() : CDialog(IDD) {}
};
