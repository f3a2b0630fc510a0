// A thread's COM apartment: the first successful CoInitializeEx chooses the
// model, every further one of the same model only counts, and each needs its
// CoUninitialize; the last one leaves the apartment. Objects come from the
// layer's own classes (the shell link, the WMI locator) or from the classes
// the simulated PC registered.
//
// Fault points "ole32.CoInitializeEx" and "ole32.CoCreateInstance": the
// effect's result code (a number, decimal or 0x hexadecimal), E_FAIL for a
// word.
#include <windows.h>
#include <shlobj.h>
#include <wbemcli.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "com_apartment.h"
#include "layer.h"
#include "shell_link.h"
#include "sim/drivers.h"
#include "wmi_service.h"

namespace {

struct Apartment {
  int entries = 0;
  bool singleThreaded = false;
};

thread_local Apartment t_apartment;

constexpr DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

}  // namespace

extern "C" HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coInit) {
  if (reserved || (coInit & ~kKnownFlags)) return E_INVALIDARG;
  if (auto injected = winapi::InjectedResult("ole32.CoInitializeEx", E_FAIL)) return *injected;
  const bool singleThreaded = (coInit & COINIT_APARTMENTTHREADED) != 0;
  if (t_apartment.entries > 0 && t_apartment.singleThreaded != singleThreaded) return RPC_E_CHANGED_MODE;
  t_apartment.singleThreaded = singleThreaded;
  return t_apartment.entries++ == 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI CoInitialize(LPVOID reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

extern "C" void WINAPI CoUninitialize() {
  if (t_apartment.entries > 0) --t_apartment.entries;
}

namespace winapi {
bool ComEntered() { return t_apartment.entries > 0; }
}  // namespace winapi

// The classes: the simulated PC's registrations (sim/drivers.h).
namespace {

constexpr GUID kIClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::string GuidText(REFGUID g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

bool ParseGuid(const std::string& text, GUID& g) {
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  int used = 0;
  if (std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                  &b[4], &b[5], &b[6], &b[7], &used) != 11 ||
      static_cast<std::size_t>(used) != text.size())
    return false;
  g.Data1 = d1;
  g.Data2 = static_cast<std::uint16_t>(d2);
  g.Data3 = static_cast<std::uint16_t>(d3);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<std::uint8_t>(b[i]);
  return true;
}

typedef HRESULT(WINAPI* DllGetClassObjectFn)(REFCLSID, REFIID, LPVOID*);

}  // namespace

extern "C" const IID IID_IClassFactory = kIClassFactory;

extern "C" HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  return ParseGuid(winapi::Narrow(text), *clsid) ? S_OK : CO_E_CLASSSTRING;
}

extern "C" HRESULT WINAPI CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  const auto registered = sim::RegisteredComClass(winapi::Narrow(progId));
  return registered && ParseGuid(registered->clsid, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

namespace winapi {

HRESULT CreateRegisteredObject(REFCLSID clsid, DWORD context, REFIID riid, LPVOID* object) {
  const auto registered = sim::RegisteredComClass(GuidText(clsid));
  if (!registered || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  // The server stays loaded, as COM keeps it until the apartment ends.
  HMODULE server = LoadLibraryW(Widen(registered->server).c_str());
  if (!server) return REGDB_E_CLASSNOTREG;
  auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(server, "DllGetClassObject"));
  if (!getClassObject) return REGDB_E_CLASSNOTREG;
  IClassFactory* factory = nullptr;
  const HRESULT got = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory));
  if (FAILED(got) || !factory) return FAILED(got) ? got : CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT created = factory->CreateInstance(nullptr, riid, object);
  factory->Release();
  return created;
}

}  // namespace winapi

// The layer's own in-process classes first, then the simulated PC's.
extern "C" HRESULT WINAPI CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                           LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!winapi::ComEntered()) return CO_E_NOTINITIALIZED;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (auto injected = winapi::InjectedResult("ole32.CoCreateInstance", E_FAIL)) return *injected;
  IUnknown* own = clsid == CLSID_ShellLink ? winapi::NewShellLink()
                  : clsid == CLSID_WbemLocator ? winapi::NewWbemLocator()
                                               : nullptr;
  if (!own) return winapi::CreateRegisteredObject(clsid, context, iid, object);
  if (!(context & CLSCTX_INPROC_SERVER)) {
    own->Release();
    return REGDB_E_CLASSNOTREG;
  }
  const HRESULT result = own->QueryInterface(iid, object);
  own->Release();
  return result;
}

// A COM string: its length in bytes before the characters, a terminator after.
extern "C" BSTR WINAPI SysAllocString(const OLECHAR* text) {
  return text ? SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text))) : nullptr;
}

extern "C" BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT length) {
  auto* block = static_cast<std::uint32_t*>(std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  *block = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
  auto* chars = reinterpret_cast<OLECHAR*>(block + 1);
  if (text) {
    std::wmemcpy(chars, text, length);
  } else {
    std::wmemset(chars, 0, length);
  }
  chars[length] = 0;
  return chars;
}

extern "C" void WINAPI SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<std::uint32_t*>(text) - 1);
}

extern "C" UINT WINAPI SysStringLen(BSTR text) {
  return text ? reinterpret_cast<std::uint32_t*>(text)[-1] / sizeof(OLECHAR) : 0;
}
