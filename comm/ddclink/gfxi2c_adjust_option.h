// DdcLink's option dialog (resource 3000), shown by AdjustOption.
#pragma once

#include <afxwin.h>

class CGFXI2CAdjustOption : public CDialog {
 public:
  enum { IDD = 3000 };
  CGFXI2CAdjustOption() : CDialog(IDD) {}
};
