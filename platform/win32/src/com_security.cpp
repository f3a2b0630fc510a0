// COM security: the process's default security is set once, by the first
// CoInitializeSecurity after a thread entered COM; every later call answers
// RPC_E_TOO_LATE. CoSetProxyBlanket hands the blanket to the proxy's
// IClientSecurity, as COM does; an object that is no proxy has none.
//
// Fault points "ole32.CoInitializeSecurity" and "ole32.CoSetProxyBlanket":
// the effect's result code (a number, decimal or 0x hexadecimal), E_FAIL for
// a word; nothing is set.
#include <windows.h>
#include <objbase.h>

#include <mutex>

#include "com_apartment.h"
#include "layer.h"

extern "C" const IID IID_IClientSecurity = {
    0x0000013D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

std::mutex g_mutex;
bool g_securitySet = false;

bool KnownAuthnLevel(DWORD level) { return level <= RPC_C_AUTHN_LEVEL_PKT_PRIVACY; }
bool KnownImpLevel(DWORD level) { return level <= RPC_C_IMP_LEVEL_DELEGATE; }

}  // namespace

extern "C" HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR, LONG authServices,
                                               SOLE_AUTHENTICATION_SERVICE* authServiceList, void* reserved1,
                                               DWORD authnLevel, DWORD impLevel, void*, DWORD, void* reserved3) {
  if (!winapi::ComEntered()) return CO_E_NOTINITIALIZED;
  if (reserved1 || reserved3 || authServices < -1 || (authServices > 0 && !authServiceList) ||
      !KnownAuthnLevel(authnLevel) || !KnownImpLevel(impLevel))
    return E_INVALIDARG;
  std::lock_guard lock(g_mutex);
  if (g_securitySet) return RPC_E_TOO_LATE;
  if (auto injected = winapi::InjectedResult("ole32.CoInitializeSecurity", E_FAIL)) return *injected;
  g_securitySet = true;
  return S_OK;
}

extern "C" HRESULT WINAPI CoSetProxyBlanket(IUnknown* proxy, DWORD authnSvc, DWORD authzSvc, OLECHAR* serverPrincipal,
                                            DWORD authnLevel, DWORD impLevel, RPC_AUTH_IDENTITY_HANDLE authInfo,
                                            DWORD capabilities) {
  if (!proxy) return E_INVALIDARG;
  if (auto injected = winapi::InjectedResult("ole32.CoSetProxyBlanket", E_FAIL)) return *injected;
  IClientSecurity* security = nullptr;
  const HRESULT asked = proxy->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security));
  if (FAILED(asked)) return asked;
  const HRESULT set =
      security->SetBlanket(proxy, authnSvc, authzSvc, serverPrincipal, authnLevel, impLevel, authInfo, capabilities);
  security->Release();
  return set;
}
