// DpcdLink's application object and the exports only DpcdLink has.
#include "amd_graphics.h"
#include "aux_adjust_option.h"
#include "comm/comm_app.h"
#include "comm/export_guard.h"
#include "comm/plugin_exports.h"

class CDpcdLinkApp : public CCommLinkApp {
 public:
  CDpcdLinkApp() : CCommLinkApp({.amd = &m_AmdGraphics}) {}

 private:
  CAmdGraphics m_AmdGraphics;
};

CDpcdLinkApp theApp;

COMM_EXPORT DWORD AdjustOption() {
  return Guarded(COMM_OK, [] {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CAUXAdjustOption dialog;
    dialog.DoModal();
    return COMM_OK;
  });
}

COMM_EXPORT void SetI2CPageLength(BYTE length) {
  Guarded(0, [length] {
    TheCommApp().SetI2CPageLength(length);
    return 0;
  });
}

COMM_EXPORT int GetDisplayCount() {
  return Guarded(0, [] { return TheCommApp().GetDisplayCount(); });
}

COMM_EXPORT int SelectDisplayByIndex(int index) {
  return Guarded(0, [index] { return TheCommApp().SelectDisplayByIndex(index); });
}
