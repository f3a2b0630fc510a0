// DdcLink's application object and its option dialog export.
#include "amd_graphics.h"
#include "cui_graphics.h"
#include "igcl_graphics.h"
#include "nvidia_graphics.h"
#include "comm/comm_app.h"
#include "comm/plugin_exports.h"
#include "gfxi2c_adjust_option.h"
#include "platform/export_guard.h"

// Holds one backend per vendor and hands their addresses to the base as the AMD, CUI, NVIDIA and
// IGCL slots.
class CDdcLinkApp : public CCommLinkApp {
 public:
  // The members are constructed after the base, so the base constructor may keep these addresses
  // but must not call through them.
  CDdcLinkApp()
      : CCommLinkApp({.amd = &m_AmdGraphics,
                      .intelCui = &m_IntelCuiGraphics,
                      .nvidia = &m_NvidiaGraphics,
                      .intelIgcl = &m_IntelIgclGraphics}) {}

 private:
  CAmdGraphics m_AmdGraphics;
  CIntelCuiGraphics m_IntelCuiGraphics;
  CNvidiaGraphics m_NvidiaGraphics;
  CIntelIgclGraphics m_IntelIgclGraphics;
};

CDdcLinkApp theApp;

// OK and Cancel both end in COMM_OK, because the dialog's result is dropped.
COMM_EXPORT DWORD AdjustOption() {
  return platform::Guarded(COMM_OK, [] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CGFXI2CAdjustOption dialog;
    dialog.DoModal();
    return COMM_OK;
  });
}
