// The layer's WMI service: one namespace, ROOT\WMI, with the monitor
// brightness classes over the simulated PC's panels. Queries are WQL
// "SELECT * FROM <class>"; called with WBEM_FLAG_RETURN_IMMEDIATELY, a query
// that cannot be answered (not WQL, not that form, an unknown class) fails
// at the enumerator's first Next, as WMI reports such errors of a
// semisynchronous call. WmiMonitorBrightnessMethods.WmiSetBrightness on an
// instance path sets that panel's level (0 to 100) and is recorded as device
// "wmi", call "ExecMethod". Calls a brightness client never makes answer
// WBEM_E_NOT_SUPPORTED.
//
// Fault points "wmi.ConnectServer", "wmi.ExecQuery", "wmi.GetObject" and
// "wmi.ExecMethod": the effect's result code, WBEM_E_FAILED for a word.
#include <windows.h>
#include <wbemcli.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "com_object.h"
#include "layer.h"
#include "sim/world.h"
#include "wmi_object.h"
#include "wmi_panels.h"
#include "wmi_service.h"

extern "C" const CLSID CLSID_WbemLocator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
extern "C" const IID IID_IWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
extern "C" const IID IID_IWbemServices = {0x9556DC99, 0x828C, 0x11CF, {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
extern "C" const IID IID_IEnumWbemClassObject = {
    0x027947E1, 0xD731, 0x11CE, {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
extern "C" const IID IID_IWbemClassObject = {
    0xDC12A681, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
extern "C" const IID IID_IWbemContext = {0x44ACA674, 0xE8FC, 0x11D0, {0xA0, 0x7C, 0x00, 0xC0, 0x4F, 0xB6, 0x88, 0x20}};
extern "C" const IID IID_IWbemCallResult = {
    0x44ACA675, 0xE8FC, 0x11D0, {0xA0, 0x7C, 0x00, 0xC0, 0x4F, 0xB6, 0x88, 0x20}};

namespace winapi {

namespace {

constexpr wchar_t kNamespace[] = L"ROOT\\WMI";
constexpr wchar_t kPathPrefix[] = L"\\\\SIMPC\\root\\wmi:";
constexpr wchar_t kBrightness[] = L"WmiMonitorBrightness";
constexpr wchar_t kMethods[] = L"WmiMonitorBrightnessMethods";
constexpr wchar_t kSetBrightness[] = L"WmiSetBrightness";

// The service's objects count themselves while they live, as class objects do.
template <typename Interface>
class Counted : public ComObject<Interface> {
 private:
  // Each service object therefore counts as a live WMI object for as long as it exists, like the
  // class objects do.
  LiveWmiObject live_;
};

// A backslash or a quote gets a backslash in front of it, so DISPLAY\QLM2701\0001_0 becomes
// DISPLAY\\QLM2701\\0001_0; ParsePath undoes this.
std::wstring Escaped(const std::wstring& key) {
  std::wstring out;
  for (wchar_t c : key) {
    if (c == L'\\' || c == L'"') out += L'\\';
    out += c;
  }
  return out;
}

std::wstring InstancePath(const wchar_t* className, const std::wstring& instanceName) {
  // For example, a panel DISPLAY\A\1_0 of WmiMonitorBrightness gets
  // \\SIMPC\root\wmi:WmiMonitorBrightness.InstanceName="DISPLAY\\A\\1_0".
  return kPathPrefix + std::wstring(className) + L".InstanceName=\"" + Escaped(instanceName) + L"\"";
}

// The service's own spelling of a class name, null for a class it lacks.
const wchar_t* KnownClass(std::wstring_view name) {
  // The result is one of the two constant pointers, never a copy, so callers that compare a class
  // name with kMethods or kBrightness by pointer depend on getting the name from here.
  return SameIgnoringCase(name, kBrightness) ? kBrightness : SameIgnoringCase(name, kMethods) ? kMethods : nullptr;
}

// The class object lists Active and InstanceName with empty values, and its path is the prefix
// plus the class name. Only the methods class gets the WmiSetBrightness input signature, Timeout
// as uint32 and Brightness as uint8.
WbemObject* ClassObject(const wchar_t* className) {
  auto* made =
      new WbemObject(className, WBEM_GENUS_CLASS, {{L"Active", CIM_BOOLEAN, {}}, {L"InstanceName", CIM_STRING, {}}},
                     kPathPrefix + std::wstring(className));
  // This compares pointers, so className must come from KnownClass.
  if (className == kMethods)
    made->AddMethod(kSetBrightness, {{L"Timeout", CIM_UINT32, {}}, {L"Brightness", CIM_UINT8, {}}});
  return made;
}

// Each call builds a new snapshot of the panel. Later level changes do not reach instances that
// already exist.
IWbemClassObject* InstanceOf(const wchar_t* className, const PanelInstance& panel) {
  std::vector<Property> properties{{L"Active", CIM_BOOLEAN, Value::Boolean(panel.active)},
                                   {L"InstanceName", CIM_STRING, Value::Text(panel.instanceName)}};
  // Only the brightness class carries CurrentBrightness. A methods instance has just Active and
  // InstanceName.
  if (className == kBrightness) properties.push_back({L"CurrentBrightness", CIM_UINT8, Value::Byte(panel.brightness)});
  return new WbemObject(className, WBEM_GENUS_INSTANCE, std::move(properties),
                        InstancePath(className, panel.instanceName));
}

// An object path: [\\server\namespace:]Class[.InstanceName="key"].
struct ObjectPath {
  std::wstring className;
  std::optional<std::wstring> instanceName;
};

std::optional<ObjectPath> ParsePath(std::wstring_view path) {
  // A server part, whether it starts with backslashes or slashes, is dropped up to the first
  // colon. Without a colon the path is refused.
  if (path.starts_with(L"\\\\") || path.starts_with(L"//")) {
    const auto colon = path.find(L':');
    if (colon == std::wstring_view::npos) return std::nullopt;
    path.remove_prefix(colon + 1);
  }
  ObjectPath parsed;
  const auto dot = path.find(L'.');
  parsed.className = std::wstring(path.substr(0, dot));
  // An empty class name is refused, as in ".x" or a path that ends at its colon.
  if (parsed.className.empty()) return std::nullopt;
  if (dot == std::wstring_view::npos) return parsed;
  std::wstring_view key = path.substr(dot + 1);
  const auto equals = key.find(L'=');
  // The only key accepted is InstanceName, matched ignoring case. Any other key, or a dot with no
  // '=' after it, is refused.
  if (equals == std::wstring_view::npos || !SameIgnoringCase(key.substr(0, equals), L"InstanceName"))
    return std::nullopt;
  key.remove_prefix(equals + 1);
  if (key.size() < 2 || key.front() != L'"' || key.back() != L'"') return std::nullopt;
  std::wstring value;
  // Quotes are stripped. A backslash takes the next character literally, so "A\\B" gives A\B,
  // except that a backslash just before the closing quote is kept as itself.
  for (std::size_t i = 1; i + 1 < key.size(); ++i) {
    if (key[i] == L'\\' && i + 2 < key.size()) ++i;
    value += key[i];
  }
  parsed.instanceName = value;
  return parsed;
}

// Every call reads the panels afresh and matches names ignoring case, so a panel that was removed
// after a path was built is no longer found.
std::optional<PanelInstance> PanelNamed(const std::wstring& instanceName) {
  for (const auto& panel : PanelInstances())
    if (SameIgnoringCase(panel.instanceName, instanceName)) return panel;
  return std::nullopt;
}

// The class a WQL "SELECT * FROM <class>" names, else nullopt.
std::optional<std::wstring> QueriedClass(std::wstring_view query) {
  std::wistringstream words{std::wstring(query)};
  std::wstring select, star, from, className, more;
  // Exactly four words separated by whitespace are needed. A fifth word, such as a WHERE clause,
  // fails the query, and so does a "*" joined to another word.
  if (!(words >> select >> star >> from >> className) || (words >> more)) return std::nullopt;
  if (!SameIgnoringCase(select, L"SELECT") || star != L"*" || !SameIgnoringCase(from, L"FROM")) return std::nullopt;
  // The class is returned as the query spelled it; KnownClass turns it into the service's own
  // spelling.
  return className;
}

// Each piece starts with a space, so the pieces can be appended to one line: Timeout as VT_UI4 0
// gives " Timeout VT_UI4 0". Byte types are cast so they print as numbers, not characters, and any
// other type prints its numeric vt.
std::string Described(const std::wstring& name, const VARIANT& value) {
  std::ostringstream text;
  text << ' ' << Narrow(name) << ' ';
  switch (value.vt) {
    case VT_UI1:
      text << "VT_UI1 " << static_cast<unsigned>(value.bVal);
      break;
    case VT_I1:
      text << "VT_I1 " << static_cast<int>(value.cVal);
      break;
    case VT_I2:
      text << "VT_I2 " << value.iVal;
      break;
    case VT_UI2:
      text << "VT_UI2 " << value.uiVal;
      break;
    case VT_I4:
      text << "VT_I4 " << value.lVal;
      break;
    case VT_UI4:
      text << "VT_UI4 " << value.ulVal;
      break;
    case VT_NULL:
      text << "VT_NULL";
      break;
    default:
      text << "vt " << value.vt;
      break;
  }
  return text.str();
}

// Only integer variant types give a level. VT_NULL, strings and reals give nullopt, which
// ExecMethod answers with WBEM_E_INVALID_PARAMETER.
std::optional<long long> Number(const VARIANT& value) {
  switch (value.vt) {
    case VT_UI1:
      return value.bVal;
    case VT_I1:
      return value.cVal;
    case VT_I2:
      return value.iVal;
    case VT_UI2:
      return value.uiVal;
    case VT_I4:
      return value.lVal;
    case VT_UI4:
      return value.ulVal;
    default:
      return std::nullopt;
  }
}

// The enumerator holds one reference to each object. Next and Skip take objects from the front in
// order, and error_ stands for a query that was deferred.
class Enumerator final : public Counted<IEnumWbemClassObject> {
 public:
  Enumerator(std::vector<IWbemClassObject*> objects, HRESULT error) : objects_(std::move(objects)), error_(error) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Hand(iid, IID_IEnumWbemClassObject, object);
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return WBEM_E_INVALID_OPERATION; }  // forward only
  HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
    // Only WBEM_INFINITE is allowed as a negative timeout. The timeout has no other effect,
    // because every object is already made.
    if (!objects || !returned || (timeout < 0 && timeout != static_cast<LONG>(WBEM_INFINITE)))
      return WBEM_E_INVALID_PARAMETER;
    *returned = 0;
    // error_ is never cleared, so a deferred failure comes back from every Next call, with
    // *returned already set to 0.
    if (FAILED(error_)) return error_;
    while (*returned < count && next_ < objects_.size()) objects[(*returned)++] = Take();
    // With two panels and count 5, the first call hands out 2 and answers WBEM_S_FALSE. Later
    // calls hand out 0, again with WBEM_S_FALSE.
    return *returned == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return WBEM_E_INVALID_OPERATION; }
  // Skipped objects are released at once. Running out answers WBEM_S_FALSE even if some objects
  // were skipped, and count 0 answers WBEM_S_NO_ERROR.
  HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG count) override {
    if (FAILED(error_)) return error_;
    for (ULONG skipped = 0; skipped < count; ++skipped) {
      if (next_ == objects_.size()) return WBEM_S_FALSE;
      Take()->Release();
    }
    return WBEM_S_NO_ERROR;
  }

 private:
  ~Enumerator() override {
    // Only objects not yet taken are released here; those taken were handed to callers with their
    // reference.
    for (; next_ < objects_.size(); ++next_) objects_[next_]->Release();
  }
  IWbemClassObject* Take() { return objects_[next_++]; }

  std::vector<IWbemClassObject*> objects_;
  std::size_t next_ = 0;
  HRESULT error_;
};

// The object also answers as IClientSecurity, so a client that sets a proxy blanket on it finds
// that interface on the same object.
class Services final : public Counted<IWbemServices>, public IClientSecurity {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object && iid == IID_IClientSecurity) {
      *object = static_cast<IClientSecurity*>(this);
      AddRef();
      return S_OK;
    }
    return Hand(iid, IID_IWbemServices, object);
  }
  // Both bases declare AddRef and Release, so these overrides send both interfaces to the one
  // Counted reference count.
  ULONG STDMETHODCALLTYPE AddRef() override { return Counted::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Counted::Release(); }

  // The proxy's blanket: kept, not enforced.
  HRESULT STDMETHODCALLTYPE QueryBlanket(IUnknown*, DWORD* authnSvc, DWORD* authzSvc, OLECHAR** serverPrincipal,
                                         DWORD* authnLevel, DWORD* impLevel, void** authInfo,
                                         DWORD* capabilities) override {
    // blanket_ holds, in order, the authentication service, the authorization service, the level,
    // the impersonation level and the capabilities. The principal and the auth info are always
    // given as null.
    if (authnSvc) *authnSvc = blanket_[0];
    if (authzSvc) *authzSvc = blanket_[1];
    if (serverPrincipal) *serverPrincipal = nullptr;
    if (authnLevel) *authnLevel = blanket_[2];
    if (impLevel) *impLevel = blanket_[3];
    if (authInfo) *authInfo = nullptr;
    if (capabilities) *capabilities = blanket_[4];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown*, DWORD authnSvc, DWORD authzSvc, OLECHAR*, DWORD authnLevel,
                                       DWORD impLevel, void*, DWORD capabilities) override {
    // Levels above packet privacy or delegate are refused and leave the stored blanket as it was.
    // The principal and the auth info are ignored.
    if (authnLevel > RPC_C_AUTHN_LEVEL_PKT_PRIVACY || impLevel > RPC_C_IMP_LEVEL_DELEGATE) return E_INVALIDARG;
    blanket_ = {authnSvc, authzSvc, authnLevel, impLevel, capabilities};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyProxy(IUnknown*, IUnknown**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetObject(const BSTR objectPath, LONG, IWbemContext*, IWbemClassObject** object,
                                      IWbemCallResult** callResult) override {
    if (callResult) *callResult = nullptr;
    if (!object || !objectPath) return WBEM_E_INVALID_PARAMETER;
    *object = nullptr;
    // The fault is checked before the path is parsed, so an injected failure wins even over a
    // malformed path.
    if (auto injected = InjectedResult("wmi.GetObject", WBEM_E_FAILED)) return *injected;
    const auto path = ParsePath(objectPath);
    if (!path) return WBEM_E_INVALID_OBJECT_PATH;
    const wchar_t* className = KnownClass(path->className);
    // An unknown class here is WBEM_E_NOT_FOUND, while ExecMethod answers WBEM_E_INVALID_CLASS for
    // the same case.
    if (!className) return WBEM_E_NOT_FOUND;
    if (!path->instanceName) {
      *object = ClassObject(className);
      return WBEM_S_NO_ERROR;
    }
    // Either class accepts any panel's instance name, so a methods instance can be fetched as well
    // as a brightness instance.
    const auto panel = PanelNamed(*path->instanceName);
    if (!panel) return WBEM_E_NOT_FOUND;
    *object = InstanceOf(className, *panel);
    return WBEM_S_NO_ERROR;
  }

  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR queryLanguage, const BSTR query, LONG flags, IWbemContext*,
                                      IEnumWbemClassObject** enumerator) override {
    if (!enumerator || !queryLanguage || !query) return WBEM_E_INVALID_PARAMETER;
    *enumerator = nullptr;
    // An injected fault is returned straight away, even when WBEM_FLAG_RETURN_IMMEDIATELY is set.
    if (auto injected = InjectedResult("wmi.ExecQuery", WBEM_E_FAILED)) return *injected;
    std::vector<IWbemClassObject*> objects;
    HRESULT answer = WBEM_S_NO_ERROR;
    const auto className = QueriedClass(query);
    const wchar_t* known = className ? KnownClass(*className) : nullptr;
    // The checks run in order: language, then query form, then class. For example, WQL "SELECT *
    // FROM Win32_Foo" is WBEM_E_INVALID_CLASS.
    if (!SameIgnoringCase(queryLanguage, L"WQL")) {
      answer = WBEM_E_INVALID_QUERY_TYPE;
    } else if (!className) {
      answer = WBEM_E_INVALID_QUERY;
    } else if (!known) {
      answer = WBEM_E_INVALID_CLASS;
    } else {
      for (const auto& panel : PanelInstances()) objects.push_back(InstanceOf(known, panel));
    }
    // With WBEM_FLAG_RETURN_IMMEDIATELY set, the failure goes into an empty enumerator and the
    // call itself succeeds.
    if (FAILED(answer) && !(flags & WBEM_FLAG_RETURN_IMMEDIATELY)) return answer;
    *enumerator = new Enumerator(std::move(objects), answer);
    return WBEM_S_NO_ERROR;
  }

  HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR objectPath, const BSTR methodName, LONG, IWbemContext*,
                                       IWbemClassObject* inParams, IWbemClassObject** outParams,
                                       IWbemCallResult** callResult) override {
    if (outParams) *outParams = nullptr;
    if (callResult) *callResult = nullptr;
    if (!objectPath || !methodName) return WBEM_E_INVALID_PARAMETER;
    if (auto injected = InjectedResult("wmi.ExecMethod", WBEM_E_FAILED)) return *injected;
    const auto path = ParsePath(objectPath);
    if (!path) return WBEM_E_INVALID_OBJECT_PATH;
    const wchar_t* className = KnownClass(path->className);
    if (!className) return WBEM_E_INVALID_CLASS;
    // The method name is matched ignoring case. WmiSetBrightness on a WmiMonitorBrightness path is
    // WBEM_E_INVALID_METHOD.
    if (className != kMethods || !SameIgnoringCase(methodName, kSetBrightness)) return WBEM_E_INVALID_METHOD;
    // A class path with no instance key is answered the same way as an unknown panel.
    if (!path->instanceName || !PanelNamed(*path->instanceName)) return WBEM_E_NOT_FOUND;
    if (!inParams) return WBEM_E_INVALID_METHOD_PARAMETERS;
    Value timeout, brightness;
    // A parameter that cannot be read, such as one the object lacks, fails the call before
    // anything is recorded.
    if (!Read(inParams, L"Timeout", timeout) || !Read(inParams, L"Brightness", brightness))
      return WBEM_E_INVALID_METHOD_PARAMETERS;
    // The call is recorded before the level is checked. Brightness VT_I4 150 is therefore recorded
    // and then refused, and the Timeout value is recorded but has no other effect.
    sim::World::Get().TheRecorder().Record("wmi", "ExecMethod",
                                           Narrow(objectPath) + ' ' + Narrow(methodName) +
                                               Described(L"Timeout", timeout.Get()) +
                                               Described(L"Brightness", brightness.Get()));
    const auto level = Number(brightness.Get());
    if (!level || *level < 0 || *level > 100) return WBEM_E_INVALID_PARAMETER;
    // The range check above keeps the narrowing to uint8 exact. WBEM_E_NOT_FOUND covers a panel
    // that stopped matching after PanelNamed found it.
    return SetPanelBrightness(*path->instanceName, static_cast<std::uint8_t>(*level)) ? WBEM_S_NO_ERROR
                                                                                      : WBEM_E_NOT_FOUND;
  }

  HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**,
                                          IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return WBEM_E_NOT_SUPPORTED; }
  HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                  IEnumWbemClassObject**) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                       IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                            IWbemObjectSink*) override {
    return WBEM_E_NOT_SUPPORTED;
  }

 private:
  // A failed Get, for example for a missing property, gives false. The VARIANT that was read is
  // cleared once it has been wrapped in a Value.
  static bool Read(IWbemClassObject* parameters, const wchar_t* name, Value& value) {
    VARIANT read;
    if (FAILED(parameters->Get(name, 0, &read, nullptr, nullptr))) return false;
    value = Value(read);
    VariantClear(&read);
    return true;
  }

  // The defaults are Windows NT authentication, no authorization, connect level, identify
  // impersonation and no capabilities.
  std::array<DWORD, 5> blanket_{RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, RPC_C_AUTHN_LEVEL_CONNECT,
                                RPC_C_IMP_LEVEL_IDENTIFY, EOAC_NONE};
};

class Locator final : public Counted<IWbemLocator> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Hand(iid, IID_IWbemLocator, object);
  }
  HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR networkResource, const BSTR, const BSTR, const BSTR, LONG,
                                          const BSTR, IWbemContext*, IWbemServices** nameSpace) override {
    if (!nameSpace || !networkResource) return WBEM_E_INVALID_PARAMETER;
    *nameSpace = nullptr;
    if (auto injected = InjectedResult("wmi.ConnectServer", WBEM_E_FAILED)) return *injected;
    std::wstring name = networkResource;
    std::ranges::replace(name, L'/', L'\\');
    for (const wchar_t* local : {L"\\\\.\\", L"\\\\localhost\\"})
      if (name.size() > std::wcslen(local) && SameIgnoringCase(name.substr(0, std::wcslen(local)), local))
        name.erase(0, std::wcslen(local));
    if (!SameIgnoringCase(name, kNamespace)) return WBEM_E_INVALID_NAMESPACE;
    *nameSpace = new Services();
    return WBEM_S_NO_ERROR;
  }
};

}  // namespace

IUnknown* NewWbemLocator() { return new Locator(); }

}  // namespace winapi
