// Dialog data exchange: check boxes, numbers and texts of edits, and binding
// a control object to a dialog's control.
#include <cwctype>
#include <limits>
#include <optional>

#include "afxwin.h"

namespace {

// A cap on the digits read so far: past 2^40 no member's range (int or BYTE) can hold the number,
// so parsing stops there, before value * 10 could overflow long long.
constexpr long long kBeyondAnyMember = 1LL << 40;

// The whole text as a decimal number within [low, high]: blanks around it,
// an optional sign, then digits only.
std::optional<long long> ParseWholeNumber(const CString& text, long long low, long long high) {
  const wchar_t* at = text.GetString();
  while (std::iswspace(*at)) ++at;
  bool negative = false;
  if (*at == L'+' || *at == L'-') negative = *at++ == L'-';
  // At least one digit must follow the blanks and the sign, so an empty text, a lone sign or a
  // sign followed by a blank is refused.
  if (!std::iswdigit(*at)) return std::nullopt;
  long long value = 0;
  for (; std::iswdigit(*at); ++at) {
    value = value * 10 + (*at - L'0');
    if (value > kBeyondAnyMember) return std::nullopt;
  }
  while (std::iswspace(*at)) ++at;
  if (*at) return std::nullopt;
  if (negative) value = -value;
  // The limits come from the member's type: for a BYTE, "256" and "-1" both fail here, while " 255
  // " passes as 255.
  if (value < low || value > high) return std::nullopt;
  return value;
}

template <typename Number>
void ExchangeNumber(CDataExchange* pDX, int nIDC, Number& value, LPCWSTR format, LPCWSTR refusal) {
  if (pDX->Failed()) return;
  if (!pDX->m_bSaveAndValidate) {
    CString text;
    // A BYTE argument is promoted to int through the variable arguments, and %u then reads it as
    // that int.
    text.Format(format, value);
    pDX->m_pDlgWnd->SetDlgItemText(nIDC, text);
    return;
  }
  CString text;
  pDX->m_pDlgWnd->GetDlgItemText(nIDC, text);
  const auto parsed =
      ParseWholeNumber(text, std::numeric_limits<Number>::min(), std::numeric_limits<Number>::max());
  if (!parsed) {
    AfxMessageBox(refusal, MB_OK);
    pDX->Fail();
    return;
  }
  // The parsed value has passed the Number's own limits, so this cast keeps it unchanged.
  value = static_cast<Number>(*parsed);
}

}  // namespace

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(nIDC));
  else pDX->m_pDlgWnd->CheckDlgButton(nIDC, static_cast<UINT>(value));
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  ExchangeNumber(pDX, nIDC, value, L"%d", L"Enter a whole number.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  ExchangeNumber(pDX, nIDC, value, L"%u", L"Enter a whole number from 0 to 255.");
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) pDX->m_pDlgWnd->GetDlgItemText(nIDC, value);
  else pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (!pDX->Failed()) rControl.AttachToDialog(pDX->m_pDlgWnd, nIDC);
}
