// Brightness through WMI: each call enters COM, connects to ROOT\WMI, works
// on the first instance of the brightness classes and leaves COM as it found
// it. The monitor id does not choose the instance.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <string>
#include <string_view>

#include "com_owners.h"
#include "com_scope.h"
#include "logging.h"
#include "monitors.h"
#include "text_conversion.h"

namespace {

// Logs the step's text followed by ComResultText of the result.
void LogFailure(std::string_view what, HRESULT result) { LOG(ERROR) << what << ComResultText(result); }

// The services of one call, released before COM is left (when this call
// entered it).
class WmiConnection {
 public:
  // Takes ownership of services. releaseCom tells whether this call's InitWMI entered COM.
  WmiConnection(IWbemServices* services, bool releaseCom) : services_(services), releaseCom_(releaseCom) {}
  // Services is released before CoUninitialize, so the COM pointer does not outlive the COM entry
  // it was made under.
  ~WmiConnection() {
    services_.reset();
    if (releaseCom_) CoUninitialize();
  }
  WmiConnection(const WmiConnection&) = delete;
  WmiConnection& operator=(const WmiConnection&) = delete;
  IWbemServices* operator->() const { return services_.get(); }

 private:
  ComOwner<IWbemServices> services_;
  bool releaseCom_;
};

// The first object the query answers; null when it answers none.
ComOwner<IWbemClassObject> FirstOf(IEnumWbemClassObject& enumerator) {
  // Asks for one object and waits without a time limit. Only a count of exactly one gives an
  // object; anything else gives null.
  IWbemClassObject* object = nullptr;
  ULONG returned = 0;
  enumerator.Next(WBEM_INFINITE, 1, &object, &returned);
  return ComOwner<IWbemClassObject>(returned == 1 ? object : nullptr);
}

void LogInstanceName(IWbemClassObject& instance, std::string_view prefix) {
  ComValue name;
  // The name is logged only when it reads as a BSTR. Its length comes from SysStringLen, so it is
  // not cut at an embedded NUL.
  if (SUCCEEDED(instance.Get(L"InstanceName", 0, name.Out(), nullptr, nullptr)) && name.Get().vt == VT_BSTR)
    LOG(INFO) << prefix << WStringToUtf8(std::wstring_view(name.Get().bstrVal, SysStringLen(name.Get().bstrVal)));
}

// With forward-only and return-immediately, the enumerator is read once, and Next waits for the
// results.
HRESULT Query(const WmiConnection& services, const wchar_t* query, IEnumWbemClassObject** enumerator) {
  const ComText language(L"WQL");
  const ComText text(query);
  return services->ExecQuery(language.get(), text.get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                             enumerator);
}

// Writes straight into the variant, marking it as one unsigned byte.
void PutByte(ComValue& value, BYTE byte) {
  value.Out()->vt = VT_UI1;
  value.Out()->bVal = byte;
}

}  // namespace

// Enters the multithreaded apartment. On a thread that is already single-threaded,
// RPC_E_CHANGED_MODE is not a failure, and releaseCom is set false because this call did not enter
// COM. In every other case releaseCom keeps the value the caller gave.
bool QLMMonitors::InitWMI(IWbemServices** services, bool* releaseCom) {
  *services = nullptr;
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (entered == RPC_E_CHANGED_MODE) {
    if (releaseCom) *releaseCom = false;
    LOG(INFO) << "InitWMI CoInitializeEx already initialized in STA mode";
  } else if (FAILED(entered)) {
    LogFailure("InitWMI CoInitializeEx failed, error code: ", entered);
    return false;
  }
  // Each failure below leaves COM again when this call entered it.
  const auto fail = [&](std::string_view what, HRESULT result) {
    LogFailure(what, result);
    // SUCCEEDED covers S_OK and S_FALSE, the two results that each need a matching CoUninitialize.
    if (SUCCEEDED(entered)) CoUninitialize();
    return false;
  };

  // RPC_E_TOO_LATE means the process's security is already set, which is not treated as a failure.
  HRESULT result = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
  if (FAILED(result) && result != RPC_E_TOO_LATE)
    return fail("InitWMI CoInitializeSecurity failed, error code: ", result);

  IWbemLocator* locator = nullptr;
  result = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                            reinterpret_cast<LPVOID*>(&locator));
  if (FAILED(result)) return fail("InitWMI CoCreateInstance failed, error code: ", result);

  const ComText nameSpace(L"ROOT\\WMI");
  result = locator->ConnectServer(nameSpace.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services);
  // The locator is released straight after ConnectServer, whether or not the connection succeeded.
  locator->Release();
  if (FAILED(result)) {
    *services = nullptr;
    return fail("InitWMI ConnectServer failed, error code: ", result);
  }

  // Sets the authentication and impersonation that the services proxy uses for each call.
  result = CoSetProxyBlanket(*services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                             RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(result)) {
    (*services)->Release();
    *services = nullptr;
    return fail("InitWMI CoSetProxyBlanket failed, error code: ", result);
  }
  return true;
}

// The id is ignored, and the first WmiMonitorBrightness instance answers. Every return after the
// connection is built leaves COM through the connection's destructor.
int QLMMonitors::GetWmiBrightness(const std::wstring&) {
  bool releaseCom = true;
  IWbemServices* connected = nullptr;
  if (!InitWMI(&connected, &releaseCom)) {
    LOG(ERROR) << "InitWMI failed";
    return -1;
  }
  const WmiConnection services(connected, releaseCom);

  IEnumWbemClassObject* enumerated = nullptr;
  const HRESULT queried = Query(services, L"SELECT * FROM WmiMonitorBrightness", &enumerated);
  if (FAILED(queried)) {
    LogFailure("GetWmiBrightness ExecQuery failed, error code: ", queried);
    return -1;
  }
  const ComOwner<IEnumWbemClassObject> enumerator(enumerated);
  const ComOwner<IWbemClassObject> instance = FirstOf(*enumerator);
  if (!instance) return -1;

  LogInstanceName(*instance, "GetWmiBrightness InstanceName: ");
  ComValue brightness;
  const HRESULT read = instance->Get(L"CurrentBrightness", 0, brightness.Out(), nullptr, nullptr);
  if (FAILED(read)) {
    LogFailure("GetWmiBrightness get CurrentBrightness property failed, error code: ", read);
    return -1;
  }
  // A value that is no byte (VT_NULL while the panel cannot tell) is no
  // brightness.
  return brightness.Get().vt == VT_UI1 ? brightness.Get().bVal : -1;
}

bool QLMMonitors::SetWmiBrightness(const std::wstring&, int brightness) {
  bool releaseCom = true;
  IWbemServices* connected = nullptr;
  if (!InitWMI(&connected, &releaseCom)) {
    LOG(ERROR) << "InitWMI failed";
    return false;
  }
  const WmiConnection services(connected, releaseCom);

  IEnumWbemClassObject* enumerated = nullptr;
  const HRESULT queried = Query(services, L"SELECT * FROM WmiMonitorBrightnessMethods", &enumerated);
  if (FAILED(queried)) {
    LogFailure("SetWmiBrightness ExecQuery failed, error code: ", queried);
    return false;
  }
  const ComOwner<IEnumWbemClassObject> enumerator(enumerated);
  const ComOwner<IWbemClassObject> instance = FirstOf(*enumerator);
  if (!instance) return false;

  LogInstanceName(*instance, "SetWmiBrightness InstanceName: ");
  ComValue path;
  // __PATH names the instance that ExecMethod runs the method on.
  if (FAILED(instance->Get(L"__PATH", 0, path.Out(), nullptr, nullptr)) || path.Get().vt != VT_BSTR) return false;

  IWbemClassObject* found = nullptr;
  const ComText className(L"WmiMonitorBrightnessMethods");
  // The method's input signature is taken from the class definition, not from the instance.
  if (FAILED(services->GetObject(className.get(), 0, nullptr, &found, nullptr))) return false;
  const ComOwner<IWbemClassObject> methodClass(found);

  IWbemClassObject* signature = nullptr;
  if (FAILED(methodClass->GetMethod(L"WmiSetBrightness", 0, &signature, nullptr)) || !signature) return false;
  const ComOwner<IWbemClassObject> inSignature(signature);

  // The parameters are checked before the call: a method call with no
  // parameter object, or without its values, would change nothing.
  IWbemClassObject* spawned = nullptr;
  if (FAILED(inSignature->SpawnInstance(0, &spawned))) return false;
  const ComOwner<IWbemClassObject> inParams(spawned);
  ComValue timeout;
  PutByte(timeout, 0);
  ComValue level;
  // Only the low byte of brightness is kept: 300 becomes 44.
  PutByte(level, static_cast<BYTE>(brightness & 0xFF));
  if (FAILED(inParams->Put(L"Timeout", 0, timeout.Out(), 0)) || FAILED(inParams->Put(L"Brightness", 0, level.Out(), 0)))
    return false;

  IWbemClassObject* returned = nullptr;
  const ComText method(L"WmiSetBrightness");
  const HRESULT called =
      services->ExecMethod(path.Get().bstrVal, method.get(), 0, nullptr, inParams.get(), &returned, nullptr);
  // The output parameters are owned, and so released, whether or not the call failed.
  const ComOwner<IWbemClassObject> outParams(returned);
  if (FAILED(called)) {
    LogFailure("SetWmiBrightness ExecMethod failed, error code: ", called);
    return false;
  }
  return true;
}
