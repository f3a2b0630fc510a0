// A WMI class object: a class definition (its properties, and the input
// signatures of its methods) or an instance of one. Every WMI object of the
// layer counts itself while it lives, so tests can see none is left behind.
#pragma once

#include <windows.h>
#include <wbemcli.h>

#include <string>
#include <utility>
#include <vector>

#include "com_object.h"

namespace winapi {

// Counts the objects of one kind alive.
class LiveWmiObject {
 public:
  LiveWmiObject();
  LiveWmiObject(const LiveWmiObject&);
  ~LiveWmiObject();
  LiveWmiObject& operator=(const LiveWmiObject&) = default;
};

// An owned automation value.
class Value {
 public:
  Value();
  explicit Value(const VARIANT& value);
  Value(const Value& other);
  Value& operator=(const Value& other);
  ~Value();
  static Value Text(const std::wstring& text);
  static Value Byte(BYTE value);
  static Value Boolean(bool value);
  const VARIANT& Get() const { return value_; }

 private:
  VARIANT value_;
};

struct Property {
  std::wstring name;
  CIMTYPE type;
  Value value;
};

class WbemObject final : public ComObject<IWbemClassObject> {
 public:
  // Without a path the object has none (__PATH is null), as a parameter
  // object has not.
  WbemObject(std::wstring className, WBEM_GENUS_TYPE genus, std::vector<Property> properties, std::wstring path = {});

  // A method of a class, with its input signature (a __PARAMETERS class).
  void AddMethod(const std::wstring& name, std::vector<Property> inParameters);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Hand(iid, IID_IWbemClassObject, object);
  }

  HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override;
  HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavor) override;
  HRESULT STDMETHODCALLTYPE Put(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE type) override;
  HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override;
  HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override;
  HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override;
  HRESULT STDMETHODCALLTYPE EndEnumeration() override;
  HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override;
  HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject** copy) override;
  HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override;
  HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override;
  HRESULT STDMETHODCALLTYPE SpawnInstance(LONG flags, IWbemClassObject** instance) override;
  HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override;
  HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override;
  HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR name, LONG flags, IWbemClassObject** inSignature,
                                      IWbemClassObject** outSignature) override;
  HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override;
  HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override;
  HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override;
  HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override;
  HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override;
  HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override;
  HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override;

 private:
  WbemObject(const WbemObject& other);
  ~WbemObject() override;
  Property* Find(std::wstring_view name);
  // The system property of that name (__CLASS, __GENUS, __PATH, ...).
  bool SystemProperty(std::wstring_view name, Value& value, CIMTYPE& type) const;

  LiveWmiObject live_;
  std::wstring className_;
  WBEM_GENUS_TYPE genus_;
  std::vector<Property> properties_;
  std::wstring path_;
  std::vector<std::pair<std::wstring, IWbemClassObject*>> methods_;  // name, input signature
};

}  // namespace winapi
