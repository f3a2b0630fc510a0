// WMI class objects: properties are looked up without regard to case, as WMI
// names are; a value put must suit the property's CIM type and is kept as it
// was given, so the provider sees what the caller sent. Operations a client
// of the brightness classes never needs answer WBEM_E_NOT_SUPPORTED.
//
// Fault points "wmi.Get.<property>" (the effect "null": the value comes back
// VT_NULL; else the effect's result code, WBEM_E_FAILED for a word),
// "wmi.Put.<property>", "wmi.SpawnInstance" and "wmi.GetMethod".
#include "wmi_object.h"

#include <atomic>

#include "layer.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace winapi {

namespace {

// Counts LiveWmiObject instances, copies included. Constructors raise it, the destructor lowers
// it, and LiveWmiObjects reads it.
std::atomic<std::size_t> g_live{0};

// Only 8-, 16- and 32-bit integers are listed, so a VT_I8 value suits no property.
bool Integral(VARTYPE type) {
  return type == VT_I1 || type == VT_I2 || type == VT_I4 || type == VT_UI1 || type == VT_UI2 || type == VT_UI4;
}

// Whether a value of this automation type may be put into a property of
// this CIM type.
bool Suits(VARTYPE value, CIMTYPE property) {
  // VT_NULL and VT_EMPTY suit every property, even one of a CIM type not listed below. Put stores
  // both as VT_NULL.
  if (value == VT_NULL || value == VT_EMPTY) return true;
  switch (property) {
    case CIM_SINT8:
    case CIM_UINT8:
    case CIM_SINT16:
    case CIM_UINT16:
    case CIM_SINT32:
    case CIM_UINT32:
      return Integral(value);
    case CIM_BOOLEAN:
      return value == VT_BOOL;
    case CIM_STRING:
    case CIM_REFERENCE:
      return value == VT_BSTR;
    // A property of any other CIM type, such as CIM_SINT64 or CIM_REAL32, accepts only null or
    // empty values.
    default:
      return false;
  }
}

Value NullValue() {
  VARIANT null;
  null.vt = VT_NULL;
  return Value(null);
}

}  // namespace

LiveWmiObject::LiveWmiObject() { ++g_live; }
// A copy is a new live object, so it is counted too.
LiveWmiObject::LiveWmiObject(const LiveWmiObject&) { ++g_live; }
LiveWmiObject::~LiveWmiObject() { --g_live; }

std::size_t LiveWmiObjects() { return g_live; }

Value::Value() { VariantInit(&value_); }
// The value starts as VT_EMPTY, so VariantCopy's clear has nothing to release. If the copy fails,
// the value stays empty.
Value::Value(const VARIANT& value) {
  VariantInit(&value_);
  VariantCopy(&value_, &value);
}
Value::Value(const Value& other) : Value(other.value_) {}
// VariantCopy clears the old value first and does nothing when both sides are the same value. If
// the source's type is unknown, the old value is kept. If the allocation fails, the value is left
// empty.
Value& Value::operator=(const Value& other) {
  VariantCopy(&value_, &other.value_);
  return *this;
}
Value::~Value() { VariantClear(&value_); }

Value Value::Text(const std::wstring& text) {
  Value made;
  made.value_.vt = VT_BSTR;
  // The length comes from the string, so embedded nulls are kept.
  made.value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return made;
}

Value Value::Byte(BYTE value) {
  Value made;
  made.value_.vt = VT_UI1;
  made.value_.bVal = value;
  return made;
}

Value Value::Boolean(bool value) {
  Value made;
  made.value_.vt = VT_BOOL;
  // VARIANT_TRUE is -1, as automation booleans require, not 1.
  made.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return made;
}

WbemObject::WbemObject(std::wstring className, WBEM_GENUS_TYPE genus, std::vector<Property> properties,
                       std::wstring path)
    : className_(std::move(className)), genus_(genus), properties_(std::move(properties)), path_(std::move(path)) {}

// Properties and the path are copied, and each string value is duplicated. Method signatures are
// shared instead: each gets one more reference, which this copy's destructor releases. ComObject
// is default-constructed, not copied from other.
WbemObject::WbemObject(const WbemObject& other)
    : ComObject(),
      className_(other.className_),
      genus_(other.genus_),
      properties_(other.properties_),
      path_(other.path_),
      methods_(other.methods_) {
  for (auto& method : methods_) method.second->AddRef();
}

WbemObject::~WbemObject() {
  for (auto& method : methods_) method.second->Release();
}

void WbemObject::AddMethod(const std::wstring& name, std::vector<Property> inParameters) {
  // The signature object is held in methods_ and released in the destructor. It is made without a
  // path, so its __PATH and __RELPATH read as null.
  methods_.emplace_back(name, new WbemObject(L"__PARAMETERS", WBEM_GENUS_CLASS, std::move(inParameters)));
}

// Searches in order and returns the first name that matches ignoring case. A later property with
// the same name is never found.
Property* WbemObject::Find(std::wstring_view name) {
  for (auto& property : properties_)
    if (SameIgnoringCase(property.name, name)) return &property;
  return nullptr;
}

// Consulted only when no ordinary property has the name. Every system property reads as CIM_STRING
// except __GENUS.
bool WbemObject::SystemProperty(std::wstring_view name, Value& value, CIMTYPE& type) const {
  type = CIM_STRING;
  if (SameIgnoringCase(name, L"__CLASS")) {
    value = Value::Text(className_);
  } else if (SameIgnoringCase(name, L"__PATH")) {
    value = path_.empty() ? NullValue() : Value::Text(path_);
  } else if (SameIgnoringCase(name, L"__RELPATH")) {
    // Everything after the first colon is the relative path. For example, "ns:Cls.Key=1" gives
    // "Cls.Key=1", and a path with no colon is returned whole.
    const auto colon = path_.find(L':');
    value = path_.empty() ? NullValue() : Value::Text(colon == std::wstring::npos ? path_ : path_.substr(colon + 1));
  } else if (SameIgnoringCase(name, L"__GENUS")) {
    type = CIM_SINT32;
    VARIANT genus;
    genus.vt = VT_I4;
    genus.lVal = genus_;
    value = Value(genus);
  } else {
    return false;
  }
  return true;
}

HRESULT WbemObject::Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) {
  if (!name) return WBEM_E_INVALID_PARAMETER;
  Value found;
  CIMTYPE foundType = CIM_EMPTY;
  // Ordinary properties take precedence over system ones. The value is copied out, so a fault's
  // effect never changes the stored property.
  if (const Property* property = Find(name)) {
    found = property->value;
    foundType = property->type;
  } else if (!SystemProperty(name, found, foundType)) {
    return WBEM_E_NOT_FOUND;
  }
  // The fault point is checked only after the lookup, so a missing name still gives
  // WBEM_E_NOT_FOUND. The "null" effect keeps the property's type.
  if (auto effect = sim::World::Get().TheFaults().Hit("wmi.Get." + Narrow(name))) {
    if (*effect != "null") return ResultOfEffect(*effect, WBEM_E_FAILED);
    found = NullValue();
  }
  if (value) {
    // The caller's VARIANT may hold garbage, so it is initialized before the copy. The caller owns
    // the result and must clear it.
    VariantInit(value);
    VariantCopy(value, &found.Get());
  }
  if (type) *type = foundType;
  if (flavor) *flavor = 0;
  return WBEM_S_NO_ERROR;
}

// The CIMTYPE argument is ignored: the property's declared type decides what suits it. An unknown
// name fails before the fault point, and the fault point comes before the type check.
HRESULT WbemObject::Put(LPCWSTR name, LONG, VARIANT* value, CIMTYPE) {
  if (!name) return WBEM_E_INVALID_PARAMETER;
  Property* property = Find(name);
  if (!property) return WBEM_E_NOT_FOUND;
  if (auto injected = InjectedResult("wmi.Put." + Narrow(name), WBEM_E_FAILED)) return *injected;
  if (value && !Suits(value->vt, property->type)) return WBEM_E_TYPE_MISMATCH;
  // A null pointer or a VT_EMPTY value stores VT_NULL. Any other value is copied, and a string is
  // duplicated.
  property->value = value && value->vt != VT_EMPTY ? Value(*value) : NullValue();
  return WBEM_S_NO_ERROR;
}

HRESULT WbemObject::Clone(IWbemClassObject** copy) {
  if (!copy) return WBEM_E_INVALID_PARAMETER;
  *copy = new WbemObject(*this);
  return WBEM_S_NO_ERROR;
}

// A new instance of this class, its properties null, without a path until
// it is stored.
HRESULT WbemObject::SpawnInstance(LONG, IWbemClassObject** instance) {
  if (!instance) return WBEM_E_INVALID_PARAMETER;
  *instance = nullptr;
  // Only a class object spawns instances. An instance or a method signature refuses.
  if (genus_ != WBEM_GENUS_CLASS) return WBEM_E_INVALID_OPERATION;
  if (auto injected = InjectedResult("wmi.SpawnInstance", WBEM_E_FAILED)) return *injected;
  std::vector<Property> properties = properties_;
  // Types are kept and values are nulled. No path is passed, so __PATH reads as null.
  for (auto& property : properties) property.value = NullValue();
  *instance = new WbemObject(className_, WBEM_GENUS_INSTANCE, std::move(properties));
  return WBEM_S_NO_ERROR;
}

HRESULT WbemObject::GetMethod(LPCWSTR name, LONG, IWbemClassObject** inSignature, IWbemClassObject** outSignature) {
  // Both outputs are nulled first, so every failure leaves them null.
  if (inSignature) *inSignature = nullptr;
  if (outSignature) *outSignature = nullptr;
  if (!name) return WBEM_E_INVALID_PARAMETER;
  if (auto injected = InjectedResult("wmi.GetMethod", WBEM_E_FAILED)) return *injected;
  // The first method whose name matches ignoring case is used. outSignature always stays null.
  for (auto& [methodName, signature] : methods_) {
    if (!SameIgnoringCase(methodName, name)) continue;
    if (inSignature) {
      // The reference is added for the caller, so the caller's Release leaves the signature held
      // in methods_ alive.
      signature->AddRef();
      *inSignature = signature;
    }
    return WBEM_S_NO_ERROR;  // no output parameters
  }
  return WBEM_E_NOT_FOUND;
}

HRESULT WbemObject::GetQualifierSet(IWbemQualifierSet**) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::Delete(LPCWSTR) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::BeginEnumeration(LONG) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::EndEnumeration() { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::GetObjectText(LONG, BSTR*) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::SpawnDerivedClass(LONG, IWbemClassObject**) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::CompareTo(LONG, IWbemClassObject*) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::GetPropertyOrigin(LPCWSTR, BSTR*) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::InheritsFrom(LPCWSTR) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::DeleteMethod(LPCWSTR) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::BeginMethodEnumeration(LONG) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::EndMethodEnumeration() { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) { return WBEM_E_NOT_SUPPORTED; }
HRESULT WbemObject::GetMethodOrigin(LPCWSTR, BSTR*) { return WBEM_E_NOT_SUPPORTED; }

}  // namespace winapi
