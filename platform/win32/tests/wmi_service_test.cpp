// The layer's WMI service and COM security: the namespace, the brightness
// classes over the simulated panels, WmiSetBrightness, the semisynchronous
// errors, and that every object goes again once its last reference does.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/displays.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

// Two panels (one of them off its output's desktop path), one unplugged
// panel, and a desktop monitor.
constexpr char kPanelsMachine[] = R"x({"displays": {"adapters": [
  {"description": "Intel(R) Iris Xe Graphics", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\QLM1401\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",
                   "connector": "edp", "panel_brightness": 57}]},
    {"monitors": [{"device_id": "MONITOR\\ABC0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002"},
                  {"device_id": "MONITOR\\QLM1403\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003",
                   "panel_brightness": 20, "active": false},
                  {"device_id": "MONITOR\\QLM1404\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004",
                   "panel_brightness": 90, "attached": false}]}]}]}})x";

// Methods instance of the first panel, QLM1401; the instance name keeps the model and last part of
// its device id with _0 appended, and backslashes inside the key are doubled.
constexpr wchar_t kFirstPath[] =
    L"\\\\SIMPC\\root\\wmi:WmiMonitorBrightnessMethods.InstanceName=\"DISPLAY\\\\QLM1401\\\\0001_0\"";

// Owns one BSTR: a temporary Text lives to the end of the full expression that uses it, so the
// string stays valid for that call, and the destructor frees it.
class Text {
 public:
  explicit Text(const wchar_t* text) : text_(SysAllocString(text)) {}
  ~Text() { SysFreeString(text_); }
  operator BSTR() const { return text_; }

 private:
  BSTR text_;
};

class WmiService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sim::World::Get().LoadText(kPanelsMachine), "");
    // COM is initialized multithreaded for each test and undone at the end of TearDown.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(&locator_)),
              S_OK);
    ASSERT_EQ(locator_->ConnectServer(Text(L"ROOT\\WMI"), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services_),
              WBEM_S_NO_ERROR);
  }
  // Both interfaces are released before the count, so LiveWmiObjects is zero only if the test
  // released every object, enumerator and parameter instance it got.
  void TearDown() override {
    if (services_) services_->Release();
    if (locator_) locator_->Release();
    EXPECT_EQ(winapi::LiveWmiObjects(), 0u);
    CoUninitialize();
  }

  // Every object the query answers.
  std::vector<IWbemClassObject*> Query(const wchar_t* query, HRESULT* nextResult = nullptr) {
    IEnumWbemClassObject* enumerator = nullptr;
    // Semisynchronous flags: ExecQuery succeeds and any error surfaces at the first Next, which
    // QueriesItCannotAnswerFailAtTheFirstNext relies on.
    EXPECT_EQ(services_->ExecQuery(Text(L"WQL"), Text(query), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                   nullptr, &enumerator),
              WBEM_S_NO_ERROR);
    std::vector<IWbemClassObject*> objects;
    if (!enumerator) return objects;
    for (;;) {
      IWbemClassObject* object = nullptr;
      ULONG returned = 0;
      const HRESULT next = enumerator->Next(WBEM_INFINITE, 1, &object, &returned);
      // Only the last Next result stays in nextResult, the one that ended the loop.
      if (nextResult) *nextResult = next;
      if (returned == 0) break;
      // The caller owns each returned object and must Release it before TearDown.
      objects.push_back(object);
    }
    enumerator->Release();
    return objects;
  }

  // Reads a property as text; a value of another type gives a marker string, so the comparison
  // fails instead of reading the wrong union member.
  static std::wstring TextOf(IWbemClassObject* object, const wchar_t* name) {
    VARIANT value;
    EXPECT_EQ(object->Get(name, 0, &value, nullptr, nullptr), WBEM_S_NO_ERROR);
    std::wstring text = value.vt == VT_BSTR ? value.bstrVal : L"<not a text>";
    VariantClear(&value);
    return text;
  }

  // VT_UI1 holds no allocation, so the result needs no VariantClear.
  static VARIANT Byte(BYTE value) {
    VARIANT made;
    made.vt = VT_UI1;
    made.bVal = value;
    return made;
  }

  // WmiSetBrightness on `path` with these parameters.
  HRESULT SetBrightness(const wchar_t* path, VARIANT timeout, VARIANT brightness, const wchar_t* method = nullptr) {
    // Builds the in-parameters as a client does: class object, the method's in-signature, a
    // spawned instance filled with Timeout and Brightness, then ExecMethod on path; method
    // overrides the name called.
    IWbemClassObject* methods = nullptr;
    IWbemClassObject* signature = nullptr;
    IWbemClassObject* parameters = nullptr;
    EXPECT_EQ(services_->GetObject(Text(L"WmiMonitorBrightnessMethods"), 0, nullptr, &methods, nullptr), S_OK);
    EXPECT_EQ(methods->GetMethod(L"WmiSetBrightness", 0, &signature, nullptr), S_OK);
    EXPECT_EQ(signature->SpawnInstance(0, &parameters), S_OK);
    EXPECT_EQ(parameters->Put(L"Timeout", 0, &timeout, 0), S_OK);
    EXPECT_EQ(parameters->Put(L"Brightness", 0, &brightness, 0), S_OK);
    IWbemClassObject* out = nullptr;
    const HRESULT result = services_->ExecMethod(Text(path), Text(method ? method : L"WmiSetBrightness"), 0, nullptr,
                                                 parameters, &out, nullptr);
    // WmiSetBrightness hands back no out-parameters object.
    EXPECT_EQ(out, nullptr);
    // Released in reverse order of getting them, so this helper leaves no live object for
    // TearDown's count.
    parameters->Release();
    signature->Release();
    methods->Release();
    return result;
  }

  IWbemLocator* locator_ = nullptr;
  IWbemServices* services_ = nullptr;
};

TEST_F(WmiService, ConnectsOnlyToItsNamespace) {
  struct Case {
    const wchar_t* name;
    HRESULT result;
  };
  for (const Case& c : {Case{L"root\\wmi", WBEM_S_NO_ERROR}, Case{L"\\\\.\\root/WMI", WBEM_S_NO_ERROR},
                        Case{L"ROOT\\CIMV2", WBEM_E_INVALID_NAMESPACE}, Case{L"ROOT\\WMI\\X", WBEM_E_INVALID_NAMESPACE},
                        Case{L"", WBEM_E_INVALID_NAMESPACE}}) {
    IWbemServices* services = nullptr;
    EXPECT_EQ(locator_->ConnectServer(Text(c.name), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services),
              c.result)
        << c.name;
    if (services) services->Release();
    // A service object is handed out exactly when the connect succeeds.
    EXPECT_EQ(services != nullptr, SUCCEEDED(c.result));
  }
}

TEST_F(WmiService, BrightnessInstancesAreTheConnectedPanels) {
  const auto panels = Query(L"SELECT * FROM WmiMonitorBrightness");
  // Only attached panels with panel_brightness count: the inactive QLM1403 is listed; the
  // unattached QLM1404 and ABC0002, which has no brightness, are not.
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(TextOf(panels[0], L"InstanceName"), L"DISPLAY\\QLM1401\\0001_0");
  EXPECT_EQ(TextOf(panels[1], L"InstanceName"), L"DISPLAY\\QLM1403\\0003_0");
  EXPECT_EQ(TextOf(panels[0], L"__CLASS"), L"WmiMonitorBrightness");
  VARIANT value;
  CIMTYPE type = 0;
  // Property names match regardless of case; the level comes back as VT_UI1 with CIM type
  // CIM_UINT8.
  ASSERT_EQ(panels[0]->Get(L"currentbrightness", 0, &value, &type, nullptr), WBEM_S_NO_ERROR);
  EXPECT_EQ(value.vt, VT_UI1);
  EXPECT_EQ(value.bVal, 57);
  EXPECT_EQ(type, CIM_UINT8);
  ASSERT_EQ(panels[1]->Get(L"Active", 0, &value, nullptr, nullptr), WBEM_S_NO_ERROR);
  EXPECT_EQ(value.vt, VT_BOOL);
  EXPECT_EQ(value.boolVal, VARIANT_FALSE);
  // Levels is not a property of this class.
  EXPECT_EQ(panels[0]->Get(L"Levels", 0, &value, nullptr, nullptr), WBEM_E_NOT_FOUND);
  for (auto* panel : panels) panel->Release();

  // Extra spaces and lowercase keywords still parse; the methods class has one instance per
  // brightness instance, in the same order.
  const auto methods = Query(L"select  *  from  WmiMonitorBrightnessMethods");
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_EQ(TextOf(methods[0], L"__PATH"), kFirstPath);
  // The methods class carries no brightness property.
  EXPECT_EQ(methods[0]->Get(L"CurrentBrightness", 0, &value, nullptr, nullptr), WBEM_E_NOT_FOUND);
  for (auto* method : methods) method->Release();
}

TEST_F(WmiService, QueriesItCannotAnswerFailAtTheFirstNext) {
  struct Case {
    const wchar_t* language;
    const wchar_t* query;
    HRESULT result;
  };
  for (const Case& c : {Case{L"WQL", L"SELECT * FROM Win32_DesktopMonitor", WBEM_E_INVALID_CLASS},
                        Case{L"WQL", L"SELECT InstanceName FROM WmiMonitorBrightness", WBEM_E_INVALID_QUERY},
                        Case{L"WQL", L"SELECT * FROM", WBEM_E_INVALID_QUERY},
                        Case{L"SQL", L"SELECT * FROM WmiMonitorBrightness", WBEM_E_INVALID_QUERY_TYPE}}) {
    IEnumWbemClassObject* enumerator = nullptr;
    ASSERT_EQ(services_->ExecQuery(Text(c.language), Text(c.query),
                                   WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &enumerator),
              WBEM_S_NO_ERROR)
        << c.query;
    IWbemClassObject* object = nullptr;
    // returned starts nonzero to show that a failing Next writes 0.
    ULONG returned = 7;
    // An unknown class, a property list instead of *, a query without a class, and a language
    // other than WQL each fail here with their own code.
    EXPECT_EQ(enumerator->Next(WBEM_INFINITE, 1, &object, &returned), c.result) << c.query;
    EXPECT_EQ(returned, 0u);
    enumerator->Release();
    // Called synchronously, the query itself fails.
    EXPECT_EQ(services_->ExecQuery(Text(c.language), Text(c.query), 0, nullptr, &enumerator), c.result) << c.query;
    // No enumerator is handed out when the synchronous query fails.
    EXPECT_EQ(enumerator, nullptr);
  }
}

TEST_F(WmiService, GetObjectFindsClassesAndInstancesByPath) {
  struct Case {
    const wchar_t* path;
    HRESULT result;
  };
  for (const Case& c : {Case{L"WmiMonitorBrightnessMethods", WBEM_S_NO_ERROR}, Case{kFirstPath, WBEM_S_NO_ERROR},
                        Case{L"WmiMonitorBrightness.InstanceName=\"DISPLAY\\\\QLM1403\\\\0003_0\"", WBEM_S_NO_ERROR},
                        Case{L"WmiMonitorBrightness.InstanceName=\"DISPLAY\\\\QLM1404\\\\0004_0\"", WBEM_E_NOT_FOUND},
                        Case{L"Win32_DesktopMonitor", WBEM_E_NOT_FOUND},
                        Case{L"WmiMonitorBrightness.Name=\"x\"", WBEM_E_INVALID_OBJECT_PATH}}) {
    IWbemClassObject* object = nullptr;
    EXPECT_EQ(services_->GetObject(Text(c.path), 0, nullptr, &object, nullptr), c.result) << c.path;
    EXPECT_EQ(object != nullptr, SUCCEEDED(c.result));
    if (object) object->Release();
  }
}

TEST_F(WmiService, SetBrightnessChangesThePanelAndIsRecorded) {
  // Clears earlier recorded calls so CallsOf("wmi") below sees only this ExecMethod.
  sim::World::Get().TheRecorder().Clear();
  VARIANT timeout;
  timeout.vt = VT_I4;
  timeout.lVal = 0;
  EXPECT_EQ(SetBrightness(kFirstPath, timeout, Byte(33)), WBEM_S_NO_ERROR);
  // PanelLevels lists all three panels in machine order, the unattached one too; only QLM1401
  // changes from 57 to 33.
  EXPECT_EQ(sim::Displays::Get().PanelLevels(), (std::vector<std::uint8_t>{33, 20, 90}));
  const auto calls = sim::World::Get().TheRecorder().CallsOf("wmi");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].call, "ExecMethod");
  // The recorded detail holds the path, the method and each parameter with its VARIANT type and
  // value.
  EXPECT_EQ(calls[0].detail,
            "\\\\SIMPC\\root\\wmi:WmiMonitorBrightnessMethods.InstanceName=\"DISPLAY\\\\QLM1401\\\\0001_0\" "
            "WmiSetBrightness Timeout VT_I4 0 Brightness VT_UI1 33");
  const auto panels = Query(L"SELECT * FROM WmiMonitorBrightness");
  VARIANT value;
  // A new query reads the level the call set.
  ASSERT_EQ(panels.at(0)->Get(L"CurrentBrightness", 0, &value, nullptr, nullptr), WBEM_S_NO_ERROR);
  EXPECT_EQ(value.bVal, 33);
  for (auto* panel : panels) panel->Release();
}

TEST_F(WmiService, SetBrightnessRefusesWhatNoPanelTakes) {
  struct Case {
    const wchar_t* path;
    const wchar_t* method;
    BYTE level;
    HRESULT result;
  };
  for (const Case& c : {
           // In order: a level above 100, a method the class lacks, a method called on the data
           // class instead of the methods class, the unattached panel, and an unknown class.
           Case{kFirstPath, L"WmiSetBrightness", 101, WBEM_E_INVALID_PARAMETER},
           Case{kFirstPath, L"WmiRevertPolicy", 10, WBEM_E_INVALID_METHOD},
           Case{L"WmiMonitorBrightness.InstanceName=\"DISPLAY\\\\QLM1401\\\\0001_0\"", L"WmiSetBrightness", 10,
                WBEM_E_INVALID_METHOD},
           Case{L"WmiMonitorBrightnessMethods.InstanceName=\"DISPLAY\\\\QLM1404\\\\0004_0\"", L"WmiSetBrightness", 10,
                WBEM_E_NOT_FOUND},
           Case{L"Win32_Monitor.InstanceName=\"x\"", L"WmiSetBrightness", 10, WBEM_E_INVALID_CLASS},
       }) {
    EXPECT_EQ(SetBrightness(c.path, Byte(0), Byte(c.level), c.method), c.result) << c.path << " " << c.method;
  }
  // None of the refused calls changed any level.
  EXPECT_EQ(sim::Displays::Get().PanelLevels(), (std::vector<std::uint8_t>{57, 20, 90}));
}

TEST_F(WmiService, ParametersTakeOnlyValuesOfTheirType) {
  IWbemClassObject* methods = nullptr;
  IWbemClassObject* signature = nullptr;
  IWbemClassObject* parameters = nullptr;
  ASSERT_EQ(services_->GetObject(Text(L"WmiMonitorBrightnessMethods"), 0, nullptr, &methods, nullptr), S_OK);
  EXPECT_EQ(methods->GetMethod(L"NoSuchMethod", 0, &signature, nullptr), WBEM_E_NOT_FOUND);
  ASSERT_EQ(methods->GetMethod(L"WmiSetBrightness", 0, &signature, nullptr), S_OK);
  ASSERT_EQ(signature->SpawnInstance(0, &parameters), S_OK);
  IWbemClassObject* spawned = nullptr;
  EXPECT_EQ(parameters->SpawnInstance(0, &spawned), WBEM_E_INVALID_OPERATION);  // only a class spawns
  EXPECT_EQ(spawned, nullptr);
  VARIANT text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"50");
  // Brightness takes only a byte, and Level is no parameter of WmiSetBrightness.
  EXPECT_EQ(parameters->Put(L"Brightness", 0, &text, 0), WBEM_E_TYPE_MISMATCH);
  EXPECT_EQ(parameters->Put(L"Level", 0, &text, 0), WBEM_E_NOT_FOUND);
  VariantClear(&text);
  VARIANT value;
  ASSERT_EQ(parameters->Get(L"Brightness", 0, &value, nullptr, nullptr), S_OK);
  // A parameter never put reads as VT_NULL.
  EXPECT_EQ(value.vt, VT_NULL);
  // A null out-parameters pointer is accepted; the call fails only for the missing level.
  EXPECT_EQ(
      services_->ExecMethod(Text(kFirstPath), Text(L"WmiSetBrightness"), 0, nullptr, parameters, nullptr, nullptr),
      WBEM_E_INVALID_PARAMETER);  // no level given
  parameters->Release();
  signature->Release();
  methods->Release();
}

TEST_F(WmiService, ProxyBlanketGoesToTheServicesOnly) {
  // The blanket set on services_ reads back field by field through the IClientSecurity that
  // services_ exposes.
  EXPECT_EQ(CoSetProxyBlanket(services_, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
            S_OK);
  IClientSecurity* security = nullptr;
  ASSERT_EQ(services_->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security)), S_OK);
  // authz and capabilities start at 9 because their expected values are zero, so the checks show
  // QueryBlanket wrote them.
  DWORD authn = 0, authz = 9, level = 0, impersonation = 0, capabilities = 9;
  EXPECT_EQ(security->QueryBlanket(services_, &authn, &authz, nullptr, &level, &impersonation, nullptr, &capabilities),
            S_OK);
  EXPECT_EQ(authn, DWORD{RPC_C_AUTHN_WINNT});
  EXPECT_EQ(authz, DWORD{RPC_C_AUTHZ_NONE});
  EXPECT_EQ(level, DWORD{RPC_C_AUTHN_LEVEL_CALL});
  EXPECT_EQ(impersonation, DWORD{RPC_C_IMP_LEVEL_IMPERSONATE});
  EXPECT_EQ(capabilities, DWORD{EOAC_NONE});
  security->Release();
  // The locator has no client security, so no blanket can be set on it.
  EXPECT_EQ(CoSetProxyBlanket(locator_, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
            E_NOINTERFACE);
}

TEST(ComSecurity, IsSetOnceForTheProcess) {
  // Runs without the fixture, so COM is not initialized on this thread and the call is refused.
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                                 nullptr, EOAC_NONE, nullptr),
            CO_E_NOTINITIALIZED);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  // An authentication level of 7 is refused with E_INVALIDARG and does not use up the setting, as
  // the next call still succeeds.
  EXPECT_EQ(
      CoInitializeSecurity(nullptr, -1, nullptr, nullptr, 7, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr),
      E_INVALIDARG);
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                                 nullptr, EOAC_NONE, nullptr),
            S_OK);
  // Once security is set, another call is too late, even with a different impersonation level.
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IDENTIFY,
                                 nullptr, EOAC_NONE, nullptr),
            RPC_E_TOO_LATE);
  CoUninitialize();
}

TEST(AutomationValues, OwnTheirTextAndReferences) {
  VARIANT text;
  VariantInit(&text);
  EXPECT_EQ(text.vt, VT_EMPTY);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"DISPLAY\\QLM1401");
  VARIANT copy;
  VariantInit(&copy);
  // VariantCopy allocates its own BSTR with the same text, so each VARIANT is cleared on its own.
  ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(std::wstring(copy.bstrVal), L"DISPLAY\\QLM1401");
  // SysStringLen counts the 15 characters of DISPLAY\QLM1401, without a terminator.
  EXPECT_EQ(SysStringLen(copy.bstrVal), 15u);
  EXPECT_EQ(VariantClear(&text), S_OK);
  // VariantClear frees the string and resets vt to VT_EMPTY.
  EXPECT_EQ(text.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  VARIANT unknown;
  unknown.vt = 0x4000 | VT_I4;  // by reference: not a type the layer keeps
  EXPECT_EQ(VariantClear(&unknown), DISP_E_BADVARTYPE);
}

}  // namespace
