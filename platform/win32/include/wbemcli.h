// Our stand-in for the Windows SDK's <wbemcli.h>: the WMI client interfaces
// (locator, services, enumerator, class object, context, call result) with
// their methods in Windows' order, their flags and result codes.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

// Declares the WMI client surface as pure-virtual COM interfaces, together with the CIM type
// codes, call flags and HRESULT values those interfaces exchange. A client calls
// IWbemLocator::ConnectServer to get an IWbemServices, then calls ExecQuery or CreateInstanceEnum
// to get an IEnumWbemClassObject. It pulls IWbemClassObject items from that enumerator with Next
// and reads their properties with Get. IWbemContext and IWbemCallResult travel as optional extra
// parameters of those calls. CIMTYPE is a plain LONG rather than the enum, so a base code and the
// array bit can be ORed into one value.
typedef LONG CIMTYPE;
// Declared without a body, so code here can only pass SAFEARRAY pointers through the GetNames
// methods; reading the elements needs the full definition.
struct tagSAFEARRAY;
typedef struct tagSAFEARRAY SAFEARRAY;

// Base CIM codes are not ordered by width or signedness: CIM_SINT16 is 2 but CIM_UINT16 is 18, and
// CIM_SINT8 is 16. Never compare them as ranges; match each value exactly.
typedef enum tag_CIMTYPE_ENUMERATION {
  // 0xFFF differs from every other code and stays clear of the 0x2000 array bit.
  CIM_ILLEGAL = 0xFFF,
  CIM_EMPTY = 0,
  CIM_SINT8 = 16,
  CIM_UINT8 = 17,
  CIM_SINT16 = 2,
  CIM_UINT16 = 18,
  CIM_SINT32 = 3,
  CIM_UINT32 = 19,
  CIM_SINT64 = 20,
  CIM_UINT64 = 21,
  CIM_REAL32 = 4,
  CIM_REAL64 = 5,
  CIM_BOOLEAN = 11,
  CIM_STRING = 8,
  CIM_DATETIME = 101,
  CIM_REFERENCE = 102,
  CIM_CHAR16 = 103,
  CIM_OBJECT = 13,
  // Ored onto a base code for array-valued properties: a string array is CIM_STRING |
  // CIM_FLAG_ARRAY = 0x2008, and masking with ~CIM_FLAG_ARRAY gives 8 back.
  CIM_FLAG_ARRAY = 0x2000
} CIMTYPE_ENUMERATION;

// Tells a class object (1) from an instance (2).
typedef enum tag_WBEM_GENUS_TYPE { WBEM_GENUS_CLASS = 1, WBEM_GENUS_INSTANCE = 2 } WBEM_GENUS_TYPE;

// Several members are 0 (RETURN_WBEM_COMPLETE, BIDIRECTIONAL, RETURN_ERROR_OBJECT,
// DONT_SEND_STATUS). They name a default, and ORing them in changes nothing. Because duplicate
// enumerator values are legal, a switch over this type cannot list two of the 0-valued names. A
// call that wants an immediate, forward-only result passes WBEM_FLAG_RETURN_IMMEDIATELY |
// WBEM_FLAG_FORWARD_ONLY = 0x30.
typedef enum tag_WBEM_GENERIC_FLAG_TYPE {
  WBEM_FLAG_RETURN_WBEM_COMPLETE = 0x0,
  WBEM_FLAG_RETURN_IMMEDIATELY = 0x10,
  WBEM_FLAG_BIDIRECTIONAL = 0x0,
  WBEM_FLAG_FORWARD_ONLY = 0x20,
  WBEM_FLAG_NO_ERROR_OBJECT = 0x40,
  WBEM_FLAG_RETURN_ERROR_OBJECT = 0x0,
  WBEM_FLAG_SEND_STATUS = 0x80,
  WBEM_FLAG_DONT_SEND_STATUS = 0x0,
  WBEM_FLAG_ENSURE_LOCATABLE = 0x100,
  WBEM_FLAG_DIRECT_READ = 0x200,
  WBEM_FLAG_USE_AMENDED_QUALIFIERS = 0x20000,
  WBEM_FLAG_STRONG_VALIDATION = 0x100000
} WBEM_GENERIC_FLAG_TYPE;

// The timeout parameters are LONG, so WBEM_INFINITE's 0xFFFFFFFF arrives as -1 in a 32-bit LONG
// and WBEM_NO_WAIT as 0.
typedef enum tag_WBEM_TIMEOUT_TYPE { WBEM_NO_WAIT = 0, WBEM_INFINITE = 0xFFFFFFFF } WBEM_TIMEOUT_TYPE;

// Success codes are 0 or positive, so SUCCEEDED from <win32/com.h> is also true for WBEM_S_FALSE,
// WBEM_S_TIMEDOUT and WBEM_S_NO_MORE_DATA. A loop that stops only on FAILED will not stop on
// these, so compare with WBEM_S_NO_ERROR wherever the difference matters.
#define WBEM_S_NO_ERROR ((HRESULT)0x0L)
#define WBEM_S_FALSE ((HRESULT)0x1L)
#define WBEM_S_TIMEDOUT ((HRESULT)0x40004L)
#define WBEM_S_NO_MORE_DATA ((HRESULT)0x40005L)
// Every error code has the top bit set, so FAILED holds for each. The numbers are not contiguous
// (0x8004100A, 0x8004100B and 0x8004100D have no name here), so don't treat the list as a dense
// range.
#define WBEM_E_FAILED ((HRESULT)0x80041001L)
#define WBEM_E_NOT_FOUND ((HRESULT)0x80041002L)
#define WBEM_E_ACCESS_DENIED ((HRESULT)0x80041003L)
#define WBEM_E_PROVIDER_FAILURE ((HRESULT)0x80041004L)
#define WBEM_E_TYPE_MISMATCH ((HRESULT)0x80041005L)
#define WBEM_E_OUT_OF_MEMORY ((HRESULT)0x80041006L)
#define WBEM_E_INVALID_CONTEXT ((HRESULT)0x80041007L)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008L)
#define WBEM_E_NOT_AVAILABLE ((HRESULT)0x80041009L)
#define WBEM_E_NOT_SUPPORTED ((HRESULT)0x8004100CL)
#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100EL)
#define WBEM_E_INVALID_OBJECT ((HRESULT)0x8004100FL)
#define WBEM_E_INVALID_CLASS ((HRESULT)0x80041010L)
#define WBEM_E_INVALID_OPERATION ((HRESULT)0x80041016L)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017L)
#define WBEM_E_INVALID_QUERY_TYPE ((HRESULT)0x80041018L)
#define WBEM_E_INVALID_METHOD ((HRESULT)0x8004102EL)
#define WBEM_E_INVALID_METHOD_PARAMETERS ((HRESULT)0x8004102FL)
#define WBEM_E_INVALID_OBJECT_PATH ((HRESULT)0x8004103AL)

// IWbemQualifierSet and IWbemObjectSink get no body here and only travel as pointers.
// IWbemServices is declared early because IWbemCallResult::GetResultServices names it before its
// definition.
struct IWbemQualifierSet;
struct IWbemObjectSink;
struct IWbemServices;

// Each pure virtual takes the next vtable slot after IUnknown's three, so, counting from zero, Get
// is slot 4 and GetMethodOrigin slot 26. Moving, removing or inserting a method shifts every later
// slot for any caller or implementation laid out by the other order.
struct IWbemClassObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet** qualifiers) = 0;
  // The VARIANT receives the value; type and flavor are further out-pointers. For an array
  // property the type includes CIM_FLAG_ARRAY, e.g. 0x2008 for a string array.
  virtual HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;
  virtual HRESULT STDMETHODCALLTYPE Put(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE type) = 0;
  virtual HRESULT STDMETHODCALLTYPE Delete(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR qualifierName, LONG flags, VARIANT* qualifierValue,
                                             SAFEARRAY** names) = 0;
  // A property walk calls BeginEnumeration, then Next until it stops answering WBEM_S_NO_ERROR,
  // then EndEnumeration. The method walk from BeginMethodEnumeration through NextMethod to
  // EndMethodEnumeration has the same shape.
  virtual HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG enumFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Next(LONG flags, BSTR* name, VARIANT* value, CIMTYPE* type, LONG* flavor) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndEnumeration() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR property, IWbemQualifierSet** qualifiers) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObjectText(LONG flags, BSTR* objectText) = 0;
  virtual HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG flags, IWbemClassObject** newClass) = 0;
  virtual HRESULT STDMETHODCALLTYPE SpawnInstance(LONG flags, IWbemClassObject** newInstance) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareTo(LONG flags, IWbemClassObject* compareTo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR name, BSTR* className) = 0;
  virtual HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR ancestor) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR name, LONG flags, IWbemClassObject** inSignature,
                                              IWbemClassObject** outSignature) = 0;
  virtual HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR name, LONG flags, IWbemClassObject* inSignature,
                                              IWbemClassObject* outSignature) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG enumFlags) = 0;
  virtual HRESULT STDMETHODCALLTYPE NextMethod(LONG flags, BSTR* name, IWbemClassObject** inSignature,
                                               IWbemClassObject** outSignature) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndMethodEnumeration() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR method, IWbemQualifierSet** qualifiers) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR methodName, BSTR* className) = 0;
};

struct IEnumWbemClassObject : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // objects must have room for count pointers, and returned reports how many were filled, which
  // may be fewer than count. The LONG timeout takes WBEM_INFINITE as -1.
  virtual HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) = 0;
  virtual HRESULT STDMETHODCALLTYPE NextAsync(ULONG count, IWbemObjectSink* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(LONG timeout, ULONG count) = 0;
};

struct IWbemContext : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(IWbemContext** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNames(LONG flags, SAFEARRAY** names) = 0;
  virtual HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE Next(LONG flags, BSTR* name, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndEnumeration() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR name, LONG flags, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValue(LPCWSTR name, LONG flags, VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR name, LONG flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteAll() = 0;
};

// Handed back through the callResult out-parameters of GetObject, PutClass, DeleteClass,
// PutInstance, DeleteInstance and ExecMethod, and through OpenNamespace's result. Each getter
// takes its own timeout.
struct IWbemCallResult : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetResultObject(LONG timeout, IWbemClassObject** resultObject) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResultString(LONG timeout, BSTR* resultString) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResultServices(LONG timeout, IWbemServices** services) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCallStatus(LONG timeout, LONG* status) = 0;
};

struct IWbemServices : IUnknown {
  // const BSTR means OLECHAR* const, so the pointer is fixed but the characters are not. A pointer
  // to const text, such as a wide literal, will not bind here without a cast, while a
  // SysAllocString result passes directly.
  virtual HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR nameSpace, LONG flags, IWbemContext* context,
                                                  IWbemServices** workingNamespace, IWbemCallResult** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG flags, IWbemObjectSink** responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObject(const BSTR objectPath, LONG flags, IWbemContext* context,
                                              IWbemClassObject** object, IWbemCallResult** callResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR objectPath, LONG flags, IWbemContext* context,
                                                   IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject* object, LONG flags, IWbemContext* context,
                                             IWbemCallResult** callResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject* object, LONG flags, IWbemContext* context,
                                                  IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR className, LONG flags, IWbemContext* context,
                                                IWbemCallResult** callResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR className, LONG flags, IWbemContext* context,
                                                     IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR superclass, LONG flags, IWbemContext* context,
                                                    IEnumWbemClassObject** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR superclass, LONG flags, IWbemContext* context,
                                                         IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject* instance, LONG flags, IWbemContext* context,
                                                IWbemCallResult** callResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject* instance, LONG flags, IWbemContext* context,
                                                     IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR objectPath, LONG flags, IWbemContext* context,
                                                   IWbemCallResult** callResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR objectPath, LONG flags, IWbemContext* context,
                                                        IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR filter, LONG flags, IWbemContext* context,
                                                       IEnumWbemClassObject** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR filter, LONG flags, IWbemContext* context,
                                                            IWbemObjectSink* responseHandler) = 0;
  // The query language and the query text are separate BSTRs, flags take WBEM_GENERIC_FLAG_TYPE
  // bits such as 0x30, and the enumerator comes back through the last parameter.
  virtual HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR queryLanguage, const BSTR query, LONG flags,
                                              IWbemContext* context, IEnumWbemClassObject** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR queryLanguage, const BSTR query, LONG flags,
                                                   IWbemContext* context, IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR queryLanguage, const BSTR query, LONG flags,
                                                          IWbemContext* context, IEnumWbemClassObject** enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR queryLanguage, const BSTR query, LONG flags,
                                                               IWbemContext* context,
                                                               IWbemObjectSink* responseHandler) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR objectPath, const BSTR methodName, LONG flags,
                                               IWbemContext* context, IWbemClassObject* inParams,
                                               IWbemClassObject** outParams, IWbemCallResult** callResult) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR objectPath, const BSTR methodName, LONG flags,
                                                    IWbemContext* context, IWbemClassObject* inParams,
                                                    IWbemObjectSink* responseHandler) = 0;
};

// ConnectServer's first argument names the namespace, and the connected IWbemServices comes back
// through nameSpace. The locator itself comes from CoCreateInstance with CLSID_WbemLocator and
// IID_IWbemLocator.
struct IWbemLocator : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR networkResource, const BSTR user, const BSTR password,
                                                  const BSTR locale, LONG securityFlags, const BSTR authority,
                                                  IWbemContext* context, IWbemServices** nameSpace) = 0;
};

extern "C" {
// C linkage keeps these ids' names unmangled, so a definition compiled as C or C++ matches them.
extern const CLSID CLSID_WbemLocator;
extern const IID IID_IWbemLocator;
extern const IID IID_IWbemServices;
extern const IID IID_IEnumWbemClassObject;
extern const IID IID_IWbemClassObject;
extern const IID IID_IWbemContext;
extern const IID IID_IWbemCallResult;
}
