// What both plug-ins' option dialogs (template 3000) share. A dialog works on
// the option record at once: it loads the settings file when it opens, each
// control stores its setting as the user changes it, and OK (the button, or
// Enter) saves the whole record to the settings file and closes. Closed any
// other way (Cancel, Escape, the close box, or a dialog that could not be
// shown) it leaves the record as it was before it opened, so nothing the user
// did not confirm reaches a transfer.
#pragma once

#include <afxwin.h>

#include <optional>
#include <span>
#include <vector>

#include "comm/comm_option.h"

class COptionDialog : public CDialog {
 public:
  enum {
    IDC_DETECT_AUTO = 3000,
    IDC_DETECT_MANUAL = 3001,
    IDC_GRAPHICS_INTEL = 3003,
    IDC_GRAPHICS_AMD = 3004,
    IDC_GRAPHICS_NVIDIA = 3005,
    IDC_OPTION_OK = 3006,
    IDC_OPTION_CANCEL = 3007,
  };
  ~COptionDialog() override;
  COptionDialog(const COptionDialog&) = delete;
  COptionDialog& operator=(const COptionDialog&) = delete;

  // A check box that stores its state in one setting.
  struct Switch {
    int id;
    int STRUCT_COMM_OPTION::* setting;
  };
  struct Layout {
    std::span<const Switch> switches;
    int pageLengthEdit;
    BYTE initialPageLength;
    int intelSdkCombo;
  };

 protected:
  COptionDialog(const CDialogTemplate& dialogTemplate, const Layout& layout);

  // The base initialisation, the settings file loaded, the detection method
  // and graphics type shown.
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // The switches' members from the record.
  void SwitchesFromRecord();
  // A switch's state into its member and setting; then its side effect.
  void OnSwitchClicked(UINT id);
  virtual void AfterSwitch(int) {}
  // Before OK saves: what the edit with the focus holds but has not stored.
  virtual void CommitFocusedEdit() {}
  // The page length edit: 1 to 128, corrected in the edit.
  void OnPageLengthChange();
  // The Intel SDK combo box: 1 for its first line ("CUI"), else 2.
  void OnIntelSdkSelect();
  // The multi-device stop: ticked only when the choice searches for a
  // scaler (and, in DpcdLink, a candidate check is on).
  void OnStopIspClicked(int id, bool needsCandidateCheck);
  // Reads one control into its member through the data exchange; false
  // (after the exchange's message) when its text is refused.
  template <typename Member>
  bool ExchangeOne(int id, Member& member) {
    CDataExchange exchange(this, TRUE);
    DDX_Text(&exchange, id, member);
    return !exchange.Failed();
  }
  // The whole text as a hexadecimal number of at most 32 bits.
  static std::optional<DWORD> ParseHexText(const CString& text);

  std::vector<int> m_switchStates;
  BYTE m_nPageLength;
  CComboBox m_cbIntelSdk;

  DECLARE_MESSAGE_MAP()

 private:
  void ShowDetectType();
  void ShowGraphicsType();
  void OnDetectAuto();
  void OnDetectManual();
  void OnGraphicsIntel() { SetGraphicsType(GRAPHICS_INTEL); }
  void OnGraphicsAmd() { SetGraphicsType(GRAPHICS_AMD); }
  void OnGraphicsNvidia() { SetGraphicsType(GRAPHICS_NVIDIA); }
  void SetGraphicsType(int type);

  Layout m_layout;
  STRUCT_COMM_OPTION m_recordBefore;
  bool m_bSaved = false;
};
