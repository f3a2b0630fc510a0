/*
 * ScriptedDialog keeps an in-memory copy of each template control (check state, enabled flag,
 * text, combo lines, selection) and answers the dialog's control calls from it. Each gesture
 * changes that copy, then calls the dialog's OnCommand with the notification code the gesture
 * stands for. ScriptedUiHost::RunModal takes the next script, attaches a ScriptedDialog as the
 * dialog's controls, runs OnInitDialog and then the script, detaches, and returns the end result.
 * A lookup of an unknown id records a non-fatal gtest failure and lands on a scratch control.
 */
#include "scripted_ui_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Both checks accept null, which is the item of the scratch control that At returns for an unknown
// id.
bool IsEdit(const CDialogItemTemplate* item) { return item && item->kind == DlgItemKind::Edit; }

bool IsCombo(const CDialogItemTemplate* item) {
  return item && (item->kind == DlgItemKind::DropDownList || item->kind == DlgItemKind::DropDown);
}

}  // namespace

// The Control keeps a pointer into the template, so the template must outlive this object. Each
// control is pushed before its lines are added, because AddString finds it by id. Sorting then
// applies: {pear, apple} becomes {apple, pear}.
ScriptedDialog::ScriptedDialog(CDialog& dialog) : m_dialog(dialog) {
  for (const auto& item : dialog.GetTemplate().items) {
    Control control;
    control.item = &item;
    control.text = item.text ? item.text : L"";
    // A combo's text starts empty; only SetCurSel on a drop-down gives it text.
    if (IsCombo(&item)) control.text.clear();
    m_controls.push_back(control);
    for (LPCWSTR line : item.lines) AddString(item.id, line);
  }
}

// The first control with the id wins, and IDC_STATIC never matches. On a miss, m_missing is reset,
// so writes left by an earlier miss do not leak into this one.
ScriptedDialog::Control& ScriptedDialog::At(int id) {
  for (auto& control : m_controls)
    if (control.item->id == id && id != IDC_STATIC) return control;
  ADD_FAILURE() << "dialog " << m_dialog.GetTemplateID() << " has no control " << id;
  m_missing = Control{};
  return m_missing;
}

// The const overload reuses the other because a miss writes m_missing.
const ScriptedDialog::Control& ScriptedDialog::At(int id) const { return const_cast<ScriptedDialog&>(*this).At(id); }

bool ScriptedDialog::Reachable(int id) {
  if (m_dialog.IsEnded()) {
    ADD_FAILURE() << "a gesture on control " << id << " after the dialog closed";
    return false;
  }
  const Control& control = At(id);
  return control.item && control.enabled;
}

// m_focus is updated before EN_KILLFOCUS is sent, and only an edit that loses the focus sends it.
// For example, Type(20) then TypeKeys(21) sends EN_KILLFOCUS for 20 before the first EN_CHANGE for
// 21.
void ScriptedDialog::MoveFocus(int id) {
  if (m_focus == id) return;
  const int left = m_focus;
  m_focus = id;
  if (left != IDC_STATIC && IsEdit(At(left).item)) Notify(left, EN_KILLFOCUS);
}

bool ScriptedDialog::Click(int id) {
  if (!Reachable(id)) return false;
  MoveFocus(id);
  Control& control = At(id);
  // Any nonzero state, 2 included, toggles to 0.
  if (control.item->kind == DlgItemKind::CheckBox) control.check = control.check ? 0 : 1;
  if (control.item->kind == DlgItemKind::RadioButton) {
    // The group: from the radio button that starts it to the next that does,
    // or to the first control that is no radio button.
    auto at = std::find_if(m_controls.begin(), m_controls.end(), [&](const Control& c) { return &c == &control; });
    // Clicking 12 in the tests' template: 12 lacks DIF_GROUP and the previous control, 11, is a
    // radio button, so the walk steps back to 11 and stops there because 11 has DIF_GROUP.
    // Clearing then covers 11 and 12, and stops at 13, which has DIF_GROUP.
    while (at != m_controls.begin() && !(at->item->flags & DIF_GROUP) &&
           std::prev(at)->item->kind == DlgItemKind::RadioButton)
      --at;
    for (auto member = at; member != m_controls.end() && member->item->kind == DlgItemKind::RadioButton; ++member) {
      if (member != at && (member->item->flags & DIF_GROUP)) break;
      member->check = 0;
    }
    control.check = 1;
  }
  // BN_CLICKED is sent for any kind, which is how Click(IDCANCEL) closes the dialog.
  Notify(id, BN_CLICKED);
  return true;
}

bool ScriptedDialog::Type(int id, const std::wstring& text) {
  if (!Reachable(id)) return false;
  MoveFocus(id);
  At(id).text = text;
  // Sent even when the new text equals the old one.
  Notify(id, EN_CHANGE);
  return true;
}

bool ScriptedDialog::TypeKeys(int id, const std::wstring& keys) {
  if (!Reachable(id)) return false;
  MoveFocus(id);
  for (wchar_t key : keys) {
    // Stops when a handler ends the dialog midway, yet the call still returns true.
    if (m_dialog.IsEnded()) break;
    At(id).text += key;
    Notify(id, EN_CHANGE);
  }
  return true;
}

bool ScriptedDialog::Select(int id, int index) {
  if (!Reachable(id)) return false;
  MoveFocus(id);
  SetCurSel(id, index);
  // Sent even when the index was out of range and the selection became -1.
  Notify(id, CBN_SELCHANGE);
  return true;
}

void ScriptedDialog::Leave() { MoveFocus(IDC_STATIC); }

// The last default button in template order wins, and it is pressed without checking whether it is
// enabled or the dialog has ended.
void ScriptedDialog::PressEnter() {
  int button = IDOK;
  for (const auto& control : m_controls)
    if (control.item->kind == DlgItemKind::DefPushButton) button = control.item->id;
  Notify(button, BN_CLICKED);
}

void ScriptedDialog::PressEscape() { Notify(IDCANCEL, BN_CLICKED); }

void ScriptedDialog::CloseBox() { Notify(IDCANCEL, BN_CLICKED); }

std::vector<std::wstring> ScriptedDialog::Lines(int id) const { return At(id).lines; }

// Unlike At, an unknown id records no failure here.
bool ScriptedDialog::HasControl(int id) const {
  return std::any_of(m_controls.begin(), m_controls.end(),
                     [id](const Control& c) { return id != IDC_STATIC && c.item->id == id; });
}

int ScriptedDialog::GetCheck(int id) const { return At(id).check; }
void ScriptedDialog::SetCheck(int id, int state) { At(id).check = state; }
bool ScriptedDialog::IsEnabled(int id) const { return At(id).enabled; }
void ScriptedDialog::Enable(int id, bool enable) { At(id).enabled = enable; }
CString ScriptedDialog::GetText(int id) const { return CString(At(id).text.c_str()); }

void ScriptedDialog::SetText(int id, LPCWSTR text) {
  At(id).text = text;
  // Setting an edit's text from code notifies, as a real edit control does.
  if (IsEdit(At(id).item)) Notify(id, EN_CHANGE);
}

void ScriptedDialog::ResetContent(int id) {
  At(id).lines.clear();
  At(id).selection = -1;
}

int ScriptedDialog::AddString(int id, LPCWSTR text) {
  Control& control = At(id);
  auto at = control.lines.end();
  if (control.item && (control.item->flags & DIF_SORT))
    at = std::upper_bound(control.lines.begin(), control.lines.end(), std::wstring(text));
  return static_cast<int>(control.lines.insert(at, text) - control.lines.begin());
}

int ScriptedDialog::GetCount(int id) const { return static_cast<int>(At(id).lines.size()); }
int ScriptedDialog::GetCurSel(int id) const { return At(id).selection; }

int ScriptedDialog::SetCurSel(int id, int index) {
  Control& control = At(id);
  const bool inList = index >= 0 && index < static_cast<int>(control.lines.size());
  control.selection = inList ? index : -1;
  // Only a drop-down takes the selected line as its text; a drop-down list keeps its text empty.
  if (control.item && control.item->kind == DlgItemKind::DropDown)
    control.text = inList ? control.lines[static_cast<std::size_t>(index)] : L"";
  return inList ? index : CB_ERR;
}

ScriptedUiHost::ScriptedUiHost() { AfxSetUiHost(this); }

ScriptedUiHost::~ScriptedUiHost() { AfxSetUiHost(nullptr); }

INT_PTR ScriptedUiHost::RunModal(CDialog& dialog) {
  // Recorded before the script check, so an unexpected dialog is listed too.
  templates.push_back(dialog.GetTemplateID());
  if (scripts.empty()) {
    ADD_FAILURE() << "dialog " << dialog.GetTemplateID() << " nobody expected";
    return -1;
  }
  // Copied before pop_front destroys the queued element.
  const Script script = scripts.front();
  scripts.pop_front();
  ScriptedDialog user(dialog);
  dialog.AttachControls(&user);
  dialog.OnInitDialog();
  // A dialog that OnInitDialog already ended gets no script.
  if (!dialog.IsEnded()) script(user);
  // Detached before `user` goes out of scope, so the dialog keeps no pointer to it.
  dialog.AttachControls(nullptr);
  if (!dialog.IsEnded()) {
    ADD_FAILURE() << "the script left dialog " << dialog.GetTemplateID() << " open";
    return -1;
  }
  return dialog.GetEndResult();
}

// Every box is answered IDOK whatever its type; a null text is recorded as empty.
int ScriptedUiHost::MessageBox(LPCWSTR text, UINT) {
  messages.emplace_back(text ? text : L"");
  return IDOK;
}
