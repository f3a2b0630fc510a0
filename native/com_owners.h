// Owners of what COM hands out: an interface reference, a COM string, an
// automation value; each is released on every way out of a scope.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <memory>

struct ComReleaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComOwner = std::unique_ptr<Interface, ComReleaser>;

class ComText {
 public:
  explicit ComText(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~ComText() { SysFreeString(text_); }
  ComText(const ComText&) = delete;
  ComText& operator=(const ComText&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

class ComValue {
 public:
  ComValue() { VariantInit(&value_); }
  ~ComValue() { VariantClear(&value_); }
  ComValue(const ComValue&) = delete;
  ComValue& operator=(const ComValue&) = delete;
  // Where a call puts a value (left empty until then).
  VARIANT* Out() { return &value_; }
  const VARIANT& Get() const { return value_; }

 private:
  VARIANT value_;
};
