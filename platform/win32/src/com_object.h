// The reference counting of the layer's own COM objects: made with one
// reference, deleted with the last Release.
#pragma once

#include <windows.h>

#include <atomic>

namespace winapi {

template <typename Interface>
class ComObject : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

  // QueryInterface's answer for IUnknown and `own`: the object as `Interface`;
  // any other interface is E_NOINTERFACE.
  HRESULT Hand(REFIID iid, REFIID own, void** object) {
    if (!object) return E_POINTER;
    if (!(iid == IID_IUnknown) && !(iid == own)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace winapi
