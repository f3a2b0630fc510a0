// The default UI host where there is no window system: nothing can be shown.
#include "afxwin.h"

namespace {

class CHeadlessUiHost : public CUiHost {
 public:
  INT_PTR RunModal(CDialog&) override { return -1; }
  int MessageBox(LPCWSTR, UINT) override { return 0; }
};

}  // namespace

CUiHost& AfxGetDefaultUiHost() {
  static CHeadlessUiHost host;
  return host;
}
