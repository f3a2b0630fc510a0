// OLE automation values (VARIANT) of the types the suite and the layer's WMI
// objects use.
#pragma once

#include "win32/com.h"

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)

enum VARENUM {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
};

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
  };
} VARIANT, VARIANTARG, *LPVARIANT;

extern "C" {
void WINAPI VariantInit(VARIANTARG* value);
// Frees what the value owns (a BSTR, a reference) and leaves it VT_EMPTY.
HRESULT WINAPI VariantClear(VARIANTARG* value);
HRESULT WINAPI VariantCopy(VARIANTARG* destination, const VARIANTARG* source);
}
