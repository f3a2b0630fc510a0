// COM security as WMI clients set it: the process's default security, set
// once (CoInitializeSecurity; a later call answers RPC_E_TOO_LATE), and the
// security of calls through one proxy (CoSetProxyBlanket, which asks the
// proxy for IClientSecurity).
#pragma once

#include "win32/com.h"

// Declares the settings a WMI client passes to COM security: authentication service, authorisation
// service, authentication level, impersonation level and capability bits. CoInitializeSecurity and
// CoSetProxyBlanket both take them, and so does IClientSecurity::SetBlanket for one proxy.
#define RPC_E_TOO_LATE ((HRESULT)0x80010119L)

// RPC_C_AUTHN_DEFAULT has all 32 bits set, so it cannot be mistaken for a numbered service such as
// RPC_C_AUTHN_WINNT (10).
#define RPC_C_AUTHN_NONE 0
#define RPC_C_AUTHN_WINNT 10
#define RPC_C_AUTHN_DEFAULT 0xFFFFFFFFL

#define RPC_C_AUTHZ_NONE 0
#define RPC_C_AUTHZ_DEFAULT 0xFFFFFFFFL

// Levels rise in protection from NONE (1) to PKT_PRIVACY (6). 0 asks for the default rather than
// naming a level, so an "at least CONNECT" check must handle 0 separately.
#define RPC_C_AUTHN_LEVEL_DEFAULT 0
#define RPC_C_AUTHN_LEVEL_NONE 1
#define RPC_C_AUTHN_LEVEL_CONNECT 2
#define RPC_C_AUTHN_LEVEL_CALL 3
#define RPC_C_AUTHN_LEVEL_PKT 4
#define RPC_C_AUTHN_LEVEL_PKT_INTEGRITY 5
#define RPC_C_AUTHN_LEVEL_PKT_PRIVACY 6

#define RPC_C_IMP_LEVEL_DEFAULT 0
#define RPC_C_IMP_LEVEL_ANONYMOUS 1
#define RPC_C_IMP_LEVEL_IDENTIFY 2
#define RPC_C_IMP_LEVEL_IMPERSONATE 3
#define RPC_C_IMP_LEVEL_DELEGATE 4

// Capabilities are ORed bits: EOAC_MUTUAL_AUTH | EOAC_STATIC_CLOAKING is 0x21, and EOAC_NONE,
// being 0, adds nothing.
typedef enum tagEOLE_AUTHENTICATION_CAPABILITIES {
  EOAC_NONE = 0x0,
  EOAC_MUTUAL_AUTH = 0x1,
  EOAC_STATIC_CLOAKING = 0x20,
  EOAC_DYNAMIC_CLOAKING = 0x40,
  EOAC_DEFAULT = 0x800
} EOLE_AUTHENTICATION_CAPABILITIES;

typedef void* PSECURITY_DESCRIPTOR;
typedef void* RPC_AUTH_IDENTITY_HANDLE;

// One entry of the authServiceList array given to CoInitializeSecurity, whose length is passed in
// authServices.
typedef struct tagSOLE_AUTHENTICATION_SERVICE {
  DWORD dwAuthnSvc;
  DWORD dwAuthzSvc;
  OLECHAR* pPrincipalName;
  HRESULT hr;
} SOLE_AUTHENTICATION_SERVICE;

struct IClientSecurity : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryBlanket(IUnknown* proxy, DWORD* authnSvc, DWORD* authzSvc,
                                                 OLECHAR** serverPrincipal, DWORD* authnLevel, DWORD* impLevel,
                                                 void** authInfo, DWORD* capabilities) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown* proxy, DWORD authnSvc, DWORD authzSvc,
                                               OLECHAR* serverPrincipal, DWORD authnLevel, DWORD impLevel,
                                               void* authInfo, DWORD capabilities) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyProxy(IUnknown* proxy, IUnknown** copy) = 0;
};

extern "C" {
extern const IID IID_IClientSecurity;

HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR securityDescriptor, LONG authServices,
                                    SOLE_AUTHENTICATION_SERVICE* authServiceList, void* reserved1, DWORD authnLevel,
                                    DWORD impLevel, void* authList, DWORD capabilities, void* reserved3);
HRESULT WINAPI CoSetProxyBlanket(IUnknown* proxy, DWORD authnSvc, DWORD authzSvc, OLECHAR* serverPrincipal,
                                 DWORD authnLevel, DWORD impLevel, RPC_AUTH_IDENTITY_HANDLE authInfo,
                                 DWORD capabilities);
}
