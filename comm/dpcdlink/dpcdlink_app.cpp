// DpcdLink's application object and the exports only DpcdLink has.
#include "amd_graphics.h"
#include "cui_graphics.h"
#include "igcl_graphics.h"
#include "nvidia_graphics.h"
#include "aux_adjust_option.h"
#include "comm/comm_app.h"
#include "comm/plugin_exports.h"
#include "platform/export_guard.h"

// The backend objects live as members, and their addresses go to the base at construction. Members
// are built after the base, so the base constructor may store these pointers but must not use the
// objects.
class CDpcdLinkApp : public CCommLinkApp {
 public:
  CDpcdLinkApp()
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

// The module's one application object, built when the DLL loads.
CDpcdLinkApp theApp;

COMM_EXPORT DWORD AdjustOption() {
  return platform::Guarded(COMM_OK, [] {
    // Switches MFC to this DLL's module state so the dialog loads its resources from this module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CAUXAdjustOption dialog;
    dialog.DoModal();
    // COMM_OK however the dialog is closed.
    return COMM_OK;
  });
}

COMM_EXPORT void SetI2CPageLength(BYTE length) {
  platform::Guarded([length] { TheCommApp().SetI2CPageLength(length); });
}

COMM_EXPORT int GetDisplayCount() {
  return platform::Guarded(0, [] { return TheCommApp().GetDisplayCount(); });
}

COMM_EXPORT int SelectDisplayByIndex(int index) {
  return platform::Guarded(0, [index] { return TheCommApp().SelectDisplayByIndex(index); });
}
