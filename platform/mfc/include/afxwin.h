// The class library's application object, module state and modal dialogs.
//
// Each module that links this library (statically) has its own module state:
// its instance handle (the module holding this library's code), its resource
// handle, its application object and the UI host that shows its dialogs. A
// DLL that links the class library's DLL entry (the mfc_dll object) has its
// application object's InitInstance run when it is attached and ExitInstance
// when it is detached.
//
// Dialogs are data and handlers; showing one is the UI host's job. The host
// builds the dialog's controls from its template, gives the dialog access to
// them, calls OnInitDialog, passes the controls' notifications to OnCommand
// until a handler calls EndDialog, and returns the code given to EndDialog.
// Message boxes go through the same host. The default host is the system's
// own dialogs on Windows; elsewhere it cannot show a dialog and answers -1,
// as DoModal does for a dialog whose template cannot be created. Tests
// install a scripted host.
#pragma once

#include <windows.h>

#include <map>

#include "afx.h"
#include "afxdlgtemplate.h"

#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#endif
#ifndef MB_OK
#define MB_OK 0x00000000L
#endif
#ifndef CB_ERR
#define CB_ERR (-1)
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0
#define CBN_SELCHANGE 1
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#endif

class CWinApp;
class CDialog;

class CUiHost {
 public:
  virtual ~CUiHost() = default;
  virtual INT_PTR RunModal(CDialog& dialog) = 0;
  // Shows a message box with `text`; the button pressed, 0 when none could
  // be shown.
  virtual int MessageBox(LPCWSTR text, UINT type) = 0;
};

// What a UI host gives a running dialog: its controls, by identifier. A
// check or selection set here sends no notification; a text set on an edit
// sends EN_CHANGE, as Windows does.
class CDialogControls {
 public:
  virtual ~CDialogControls() = default;
  virtual bool HasControl(int id) const = 0;
  virtual int GetCheck(int id) const = 0;
  virtual void SetCheck(int id, int state) = 0;
  virtual bool IsEnabled(int id) const = 0;
  virtual void Enable(int id, bool enable) = 0;
  virtual CString GetText(int id) const = 0;
  virtual void SetText(int id, LPCWSTR text) = 0;
  // Combo boxes; an index outside the list selects nothing and answers
  // CB_ERR (-1), as GetCurSel does when nothing is selected.
  virtual void ResetContent(int id) = 0;
  virtual int AddString(int id, LPCWSTR text) = 0;
  virtual int GetCount(int id) const = 0;
  virtual int GetCurSel(int id) const = 0;
  virtual int SetCurSel(int id, int index) = 0;
  // The control that has the keyboard focus, IDC_STATIC when none has.
  virtual int GetFocusID() const = 0;
};

struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  CWinApp* m_pCurrentWinApp = nullptr;
  CUiHost* m_pUiHost = nullptr;
};

// This module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state in force on this thread: this module's, unless AFX_MANAGE_STATE
// switched to another.
AFX_MODULE_STATE* AfxGetModuleState();

class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState);
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevState;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module whose resources CString::LoadString and dialogs read: this
// module, unless set otherwise.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstance);

// Sets the UI host of the module state in force (null: the default host);
// answers the one it replaces.
CUiHost* AfxSetUiHost(CUiHost* host);
CUiHost& AfxGetUiHost();
// The default host of this build.
CUiHost& AfxGetDefaultUiHost();
// A message box through the UI host, owned by the application.
int AfxMessageBox(LPCWSTR lpszText, UINT nType = MB_OK);

// The class library's DLL entry: records the module's instance handle and
// runs the application object's InitInstance (attach fails when it answers
// FALSE or throws), and ExitInstance on detach.
BOOL AfxDllProcessAttach(HINSTANCE hInstance);
void AfxDllProcessDetach();

class CWinApp {
 public:
  // Becomes the application object of the module that holds it.
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  virtual int ExitInstance();

  HINSTANCE m_hInstance;
  LPCTSTR m_pszAppName;
};

// Message maps: a class's entries, then its base class's. An entry with a
// range passes the control's identifier to its handler.
class CCmdTarget;
using AFX_PMSG = void (CCmdTarget::*)();
using AFX_PMSG_ID = void (CCmdTarget::*)(UINT);
struct AFX_MSGMAP_ENTRY {
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AFX_PMSG pfn;
  AFX_PMSG_ID pfnRange;
};
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  // Runs the first entry for the notification; false when there is none.
  BOOL OnCmdMsg(UINT nID, UINT nCode);
};

#define DECLARE_MESSAGE_MAP()                    \
 public:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();  \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    using ThisClass = theClass;                                                 \
    using TheBaseClass = baseClass;                                             \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                 \
  {0, 0, 0, nullptr, nullptr}                                             \
  }                                                                       \
  ;                                                                       \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                            \
  }

#define ON_CONTROL(code, id, memberFxn) {code, id, id, static_cast<AFX_PMSG>(&ThisClass::memberFxn), nullptr},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
  {code, id, idLast, nullptr, static_cast<AFX_PMSG_ID>(&ThisClass::memberFxn)},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// A window: a dialog, or one of a dialog's controls (got from GetDlgItem or
// bound by DDX_Control), which works through the dialog's UI host.
class CWnd : public CCmdTarget {
 public:
  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND m_hWnd = nullptr;

  // A control's operations; on a window that is no control they do nothing.
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  void SetWindowText(LPCWSTR lpszString);
  void GetWindowText(CString& rString) const;
  int GetDlgCtrlID() const { return m_nControlID; }
  void AttachToDialog(CDialog* pDialog, int nID);

 protected:
  CDialogControls* Controls() const;

 private:
  CDialog* m_pOwnerDialog = nullptr;
  int m_nControlID = 0;
};

class CComboBox : public CWnd {
 public:
  void ResetContent();
  int AddString(LPCWSTR lpszString);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
};

// One data exchange between a dialog's controls and its members: to the
// members (with validation) or to the controls. A failed exchange shows its
// message and stops: the later exchange calls do nothing.
class CDataExchange {
 public:
  CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  void Fail() { m_bFailed = true; }
  bool Failed() const { return m_bFailed; }

  BOOL m_bSaveAndValidate;
  CDialog* m_pDlgWnd;

 private:
  bool m_bFailed = false;
};

void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Numbers: the whole text, blanks around it allowed, must be a decimal
// number in the member's range, else the exchange fails with a message.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
 public:
  explicit CDialog(const CDialogTemplate& dialogTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog through the UI host; IDOK, IDCANCEL or another code
  // given to EndDialog, or -1 when it cannot be shown.
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange*) {}
  void EndDialog(int nResult);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // A control's notification, from the UI host: to the message map, unless
  // a data exchange is running (the class library locks out the
  // notifications its own changes raise) or the dialog has ended.
  void OnCommand(UINT nID, UINT nCode);

  CWnd* GetDlgItem(int nID);
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void SetDlgItemText(int nID, LPCWSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  // The control with the keyboard focus, IDC_STATIC when none has.
  int GetFocusID() const;

  // The UI host's side: the controls while the dialog runs (null between runs).
  void AttachControls(CDialogControls* controls) { m_pControls = controls; }
  // The controls while the dialog runs and has control `nID`, else null.
  CDialogControls* GetControlsWith(int nID) const;

  const CDialogTemplate& GetTemplate() const { return m_template; }
  UINT GetTemplateID() const { return m_template.id; }
  CWnd* GetParent() const { return m_pParentWnd; }
  // Whether EndDialog was called, and with what code.
  bool IsEnded() const { return m_bEnded; }
  int GetEndResult() const { return m_nModalResult; }

  DECLARE_MESSAGE_MAP()

 private:
  const CDialogTemplate& m_template;
  CWnd* m_pParentWnd;
  CDialogControls* m_pControls = nullptr;
  std::map<int, CWnd> m_items;
  bool m_bEnded = false;
  bool m_bExchanging = false;
  int m_nModalResult = -1;
};
