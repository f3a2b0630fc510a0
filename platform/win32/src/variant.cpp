// Automation values: a value owns its BSTR and its interface reference.
#include <windows.h>
#include <oleauto.h>

namespace {

// Only these tags are handled. Any other tag makes VariantClear and VariantCopy return
// DISP_E_BADVARTYPE before they touch either value.
bool Known(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_BOOL:
    case VT_BSTR:
    case VT_UNKNOWN:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" void WINAPI VariantInit(VARIANTARG* value) {
  if (value) value->vt = VT_EMPTY;
}

extern "C" HRESULT WINAPI VariantClear(VARIANTARG* value) {
  if (!value) return E_INVALIDARG;
  if (!Known(value->vt)) return DISP_E_BADVARTYPE;
  // The value owns its string, so clearing frees it.
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  if (value->vt == VT_UNKNOWN && value->punkVal) value->punkVal->Release();
  value->vt = VT_EMPTY;
  // Setting llVal zeroes the first eight bytes of the payload, so no freed pointer is left behind.
  value->llVal = 0;
  return S_OK;
}

extern "C" HRESULT WINAPI VariantCopy(VARIANTARG* destination, const VARIANTARG* source) {
  if (!destination || !source) return E_INVALIDARG;
  if (!Known(source->vt)) return DISP_E_BADVARTYPE;
  // A copy onto itself must return before the clear, which would free the string it is about to
  // copy.
  if (destination == source) return S_OK;
  // The destination must already hold an initialized value, because it is cleared and what it
  // owned is released. If the allocation below then fails, it is left VT_EMPTY.
  const HRESULT cleared = VariantClear(destination);
  if (FAILED(cleared)) return cleared;
  VARIANT copy = *source;
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  }
  // Both values now hold a reference, and each VariantClear releases its own.
  if (copy.vt == VT_UNKNOWN && copy.punkVal) copy.punkVal->AddRef();
  *destination = copy;
  return S_OK;
}
