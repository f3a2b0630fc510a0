// WMI brightness against simulated panels: the apartment each call finds and
// leaves, every step that can fail with its log line, what WmiSetBrightness
// receives, and that no WMI object outlives a call.
#include <windows.h>
#include <objbase.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "monitors.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A notebook's panel and a second panel; the first one is the one WMI lists
// first.
constexpr char kPanels[] = R"({"displays": {"adapters": [{"description": "Intel(R) Iris Xe Graphics", "outputs": [
  {"monitors": [{"device_id": "MONITOR\\QLM1401\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "connector": "edp",
                 "panel_brightness": 57}]},
  {"monitors": [{"device_id": "MONITOR\\QLM1402\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002",
                 "panel_brightness": 80}]}]}]}})";
// A monitor with no panel brightness, so WMI has no panel to list.
constexpr char kDesktop[] = R"({"displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [
  {"monitors": [{"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001"}]}]}]}})";

// The instance name the simulated WMI gives the first panel, as it appears in the INFO lines.
constexpr char kFirstName[] = "DISPLAY\\QLM1401\\0001_0";
// The object path the WmiSetBrightness call is recorded against; backslashes are doubled inside
// the quoted key.
constexpr char kFirstPath[] =
    "\\\\SIMPC\\root\\wmi:WmiMonitorBrightnessMethods.InstanceName=\"DISPLAY\\\\QLM1401\\\\0001_0\"";

// Runs `call` on a thread of its own, as a caller's fresh thread.
template <typename Call>
auto OnFreshThread(Call call) {
  // The lambda writes `result` by reference; join returns only after the thread ends, so the value
  // is complete when it is returned.
  decltype(call()) result{};
  std::thread([&] { result = call(); }).join();
  return result;
}

// Whether the calling thread is out of COM: it may enter any apartment.
bool OutOfCom() {
  // S_OK comes only on a thread in no apartment. S_FALSE (already in an STA) also succeeds and
  // needs its own CoUninitialize, while RPC_E_CHANGED_MODE (in the MTA) does not.
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(entered)) CoUninitialize();
  return entered == S_OK;
}

std::vector<std::string> SetBrightnessCalls() {
  std::vector<std::string> details;
  // The detail of every call recorded under "wmi"; the tests expect only WmiSetBrightness method
  // calls to appear there.
  for (const auto& call : sim::World::Get().TheRecorder().CallsOf("wmi")) details.push_back(call.detail);
  return details;
}

class WmiBrightness : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadText returns an empty string on success; the log is captured only after loading.
    ASSERT_EQ(sim::World::Get().LoadText(kPanels), "");
    test::LogCapture::Install();
  }
  // Every test, passing or failing, must leave no WMI object alive.
  void TearDown() override { EXPECT_EQ(winapi::LiveWmiObjects(), 0u); }
  // The effect is an HRESULT in text, "null" or "fail".
  static void Fault(const char* point, const char* effect) { sim::World::Get().TheFaults().Add({point, 0, 0, effect}); }
  static std::string Info(const char* operation) {
    return std::string("INFO ") + operation + " InstanceName: " + kFirstName;
  }
};

TEST_F(WmiBrightness, FreshThreadEntersTheMultithreadedApartmentAndLeavesIt) {
  // -2 marks a thread that was left inside COM; otherwise the level read, 57, comes back.
  EXPECT_EQ(OnFreshThread([] {
              const int level = QLMMonitors::GetWmiBrightness(L"any");
              return OutOfCom() ? level : -2;
            }),
            57);
  EXPECT_TRUE(OnFreshThread([] { return QLMMonitors::SetWmiBrightness(L"any", 30) && OutOfCom(); }));
  EXPECT_THAT(test::LogCapture::Lines(), ElementsAre(Info("GetWmiBrightness"), Info("SetWmiBrightness")));
  // Only the first panel changes; the second stays at 80.
  EXPECT_EQ(sim::Displays::Get().PanelLevels(), (std::vector<std::uint8_t>{30, 80}));
}

TEST_F(WmiBrightness, ThreadInASingleThreadedApartmentIsLeftAsItWas) {
  EXPECT_TRUE(OnFreshThread([] {
    if (CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != S_OK) return false;
    const bool worked = QLMMonitors::GetWmiBrightness(L"") == 57 && QLMMonitors::SetWmiBrightness(L"", 12);
    // Still in its apartment, entered once.
    const bool stillThere = CoInitializeEx(nullptr, COINIT_MULTITHREADED) == RPC_E_CHANGED_MODE;
    CoUninitialize();
    return worked && stillThere && OutOfCom();
  }));
  // Each call logs that it found the STA instead of entering COM itself.
  const std::string sta = "INFO InitWMI CoInitializeEx already initialized in STA mode";
  EXPECT_THAT(test::LogCapture::Lines(), ElementsAre(sta, Info("GetWmiBrightness"), sta, Info("SetWmiBrightness")));
  EXPECT_EQ(sim::Displays::Get().PanelLevels(), (std::vector<std::uint8_t>{12, 80}));
}

TEST_F(WmiBrightness, LaterCallsMeetTheProcessSecuritySetAlready) {
  EXPECT_EQ(QLMMonitors::GetWmiBrightness(L"a"), 57);
  EXPECT_EQ(QLMMonitors::GetWmiBrightness(L"b"), 57);
  EXPECT_TRUE(QLMMonitors::SetWmiBrightness(L"c", 58));
  // A fresh thread reads back the 58 set before it ran.
  EXPECT_EQ(OnFreshThread([] { return QLMMonitors::GetWmiBrightness(L"d"); }), 58);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Process security can be set once; having been set by the earlier calls, another attempt
  // returns RPC_E_TOO_LATE.
  EXPECT_EQ(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE,
                                 nullptr, EOAC_NONE, nullptr),
            RPC_E_TOO_LATE);
  CoUninitialize();
}

// Fault point, its effect, and the error line expected before "InitWMI failed".
struct InitStep {
  const char* point;
  const char* effect;
  const char* line;
};

void PrintTo(const InitStep& step, std::ostream* os) { *os << step.point; }

class WmiInitFailure : public WmiBrightness, public ::testing::WithParamInterface<InitStep> {};

TEST_P(WmiInitFailure, LogsTheStepAndLeavesComAsItWas) {
  // Each call on a fresh thread, which is out of COM again afterwards (looked
  // at once the fault is gone).
  const auto failsAndLeaves = [](const std::function<bool()>& failing) {
    Fault(GetParam().point, GetParam().effect);
    return OnFreshThread([&] {
      const bool failed = failing();
      // The fault is cleared before OutOfCom, so the probe's own CoInitializeEx is not hit by it.
      sim::World::Get().TheFaults().Clear();
      return failed && OutOfCom();
    });
  };
  EXPECT_TRUE(failsAndLeaves([] { return QLMMonitors::GetWmiBrightness(L"x") == -1; }));
  EXPECT_TRUE(failsAndLeaves([] { return !QLMMonitors::SetWmiBrightness(L"x", 40); }));
  EXPECT_THAT(test::LogCapture::Lines(),
              ElementsAre(GetParam().line, "ERROR InitWMI failed", GetParam().line, "ERROR InitWMI failed"));
  EXPECT_THAT(SetBrightnessCalls(), IsEmpty());
  EXPECT_EQ(sim::Displays::Get().PanelLevels(), (std::vector<std::uint8_t>{57, 80}));
}

// HRESULTs are logged as lowercase hex without 0x. "fail" on CoSetProxyBlanket gives E_FAIL,
// 80004005.
INSTANTIATE_TEST_SUITE_P(
    Steps, WmiInitFailure,
    ::testing::Values(
        InitStep{"ole32.CoInitializeEx", "0x8007000E", "ERROR InitWMI CoInitializeEx failed, error code: 8007000e"},
        InitStep{"ole32.CoInitializeSecurity", "0x80070005",
                 "ERROR InitWMI CoInitializeSecurity failed, error code: 80070005"},
        InitStep{"ole32.CoCreateInstance", "0x80040154", "ERROR InitWMI CoCreateInstance failed, error code: 80040154"},
        InitStep{"wmi.ConnectServer", "0x8004100E", "ERROR InitWMI ConnectServer failed, error code: 8004100e"},
        InitStep{"ole32.CoSetProxyBlanket", "fail", "ERROR InitWMI CoSetProxyBlanket failed, error code: 80004005"}));

// Without a panel, the read gives -1 and the write gives false, with no log line, no method call
// and no object left alive.
TEST(WmiWithoutPanels, AnswerNothingAndLogNothing) {
  ASSERT_EQ(sim::World::Get().LoadText(kDesktop), "");
  test::LogCapture::Install();
  EXPECT_EQ(QLMMonitors::GetWmiBrightness(L"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001"), -1);
  EXPECT_FALSE(QLMMonitors::SetWmiBrightness(L"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", 50));
  EXPECT_THAT(test::LogCapture::Lines(), IsEmpty());
  EXPECT_THAT(SetBrightnessCalls(), IsEmpty());
  EXPECT_EQ(winapi::LiveWmiObjects(), 0u);
}

// The INFO line follows a readable InstanceName. A null InstanceName still gives 57 with no line,
// a null CurrentBrightness gives -1 with no error, and a failed ExecQuery fails before any INFO
// line.
TEST_F(WmiBrightness, ReadsTheFirstPanelsByteOnly) {
  struct Case {
    const char* point;
    const char* effect;
    int level;
    std::vector<std::string> lines;
  };
  const std::string info = Info("GetWmiBrightness");
  for (const Case& c : {
           Case{"", "", 57, {info}},
           Case{"wmi.Get.CurrentBrightness", "null", -1, {info}},
           Case{"wmi.Get.CurrentBrightness",
                "0x80041002",
                -1,
                {info, "ERROR GetWmiBrightness get CurrentBrightness property failed, error code: 80041002"}},
           Case{"wmi.Get.InstanceName", "null", 57, {}},
           Case{"wmi.ExecQuery", "0x80041003", -1, {"ERROR GetWmiBrightness ExecQuery failed, error code: 80041003"}},
       }) {
    // The cases share the fixture, so faults and log lines are reset each time.
    sim::World::Get().TheFaults().Clear();
    if (*c.point) Fault(c.point, c.effect);
    test::LogCapture::Lines().clear();
    EXPECT_EQ(QLMMonitors::GetWmiBrightness(L"any"), c.level) << c.point << " " << c.effect;
    EXPECT_EQ(test::LogCapture::Lines(), c.lines) << c.point << " " << c.effect;
    EXPECT_TRUE(OutOfCom());
  }
}

// The id is ignored and Brightness goes out as VT_UI1. 300 becomes 300 - 256 = 44, and -1 becomes
// 255, which the panel refuses with 80041008. The cases run in order, so the refused one keeps the
// previous case's 0.
TEST_F(WmiBrightness, SendsTheLowByteToTheFirstPanelWhateverTheId) {
  struct Case {
    const wchar_t* id;
    int brightness;
    bool set;
    const char* sent;
    std::vector<std::uint8_t> levels;
  };
  const std::string info = Info("SetWmiBrightness");
  for (const Case& c : {
           Case{L"MONITOR\\QLM1402\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002", 30, true, "30", {30, 80}},
           Case{L"", 300, true, "44", {44, 80}},
           Case{L"nobody", 0, true, "0", {0, 80}},
           // 255 is no level a panel takes: the method call is refused.
           Case{L"nobody", -1, false, "255", {0, 80}},
       }) {
    sim::World::Get().TheRecorder().Clear();
    test::LogCapture::Lines().clear();
    EXPECT_EQ(QLMMonitors::SetWmiBrightness(c.id, c.brightness), c.set) << c.brightness;
    EXPECT_THAT(SetBrightnessCalls(), ElementsAre(std::string(kFirstPath) +
                                                  " WmiSetBrightness Timeout VT_UI1 0 Brightness VT_UI1 " + c.sent));
    std::vector<std::string> lines{info};
    if (!c.set) lines.push_back("ERROR SetWmiBrightness ExecMethod failed, error code: 80041008");
    EXPECT_EQ(test::LogCapture::Lines(), lines) << c.brightness;
    EXPECT_EQ(sim::Displays::Get().PanelLevels(), c.levels) << c.brightness;
    // Reading with the second panel's id still reports the first panel.
    EXPECT_EQ(QLMMonitors::GetWmiBrightness(L"MONITOR\\QLM1402\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002"),
              c.levels[0]);
  }
}

// Each failing step ends in false with no method call, the levels unchanged, no live object and
// the thread out of COM. Only ExecQuery and ExecMethod log an error.
TEST_F(WmiBrightness, EachStepOfTheMethodCallThatFailsEndsInFalse) {
  struct Case {
    const char* point;
    std::vector<std::string> errors;
  };
  for (const Case& c : {
           Case{"wmi.ExecQuery", {"ERROR SetWmiBrightness ExecQuery failed, error code: 80041001"}},
           Case{"wmi.Get.__PATH", {}},
           Case{"wmi.GetObject", {}},
           Case{"wmi.GetMethod", {}},
           Case{"wmi.SpawnInstance", {}},
           Case{"wmi.Put.Timeout", {}},
           Case{"wmi.Put.Brightness", {}},
           Case{"wmi.ExecMethod", {"ERROR SetWmiBrightness ExecMethod failed, error code: 80041001"}},
       }) {
    sim::World::Get().TheFaults().Clear();
    sim::World::Get().TheRecorder().Clear();
    Fault(c.point, "fail");
    test::LogCapture::Lines().clear();
    EXPECT_FALSE(QLMMonitors::SetWmiBrightness(L"any", 10)) << c.point;
    std::vector<std::string> lines;
    // The INFO line comes after the query, so only a failed query leaves it out.
    if (std::string(c.point) != "wmi.ExecQuery") lines.push_back(Info("SetWmiBrightness"));
    lines.insert(lines.end(), c.errors.begin(), c.errors.end());
    EXPECT_EQ(test::LogCapture::Lines(), lines) << c.point;
    EXPECT_THAT(SetBrightnessCalls(), IsEmpty()) << c.point;
    EXPECT_EQ(sim::Displays::Get().PanelLevels(), (std::vector<std::uint8_t>{57, 80})) << c.point;
    EXPECT_EQ(winapi::LiveWmiObjects(), 0u) << c.point;
    EXPECT_TRUE(OutOfCom()) << c.point;
  }
}

}  // namespace
