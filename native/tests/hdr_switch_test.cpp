// Switching HDR of a monitor's display against simulated machines: what is
// sent to the display, what is logged, and which path decides.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"
#include "monitors.h"
#include "sim/displays.h"
#include "sim/world.h"

namespace {

using ::testing::ElementsAre;

// The monitor asked about (its id not ASCII, to show it is logged as UTF-8)
// on the first output, and a monitor with HDR on on the second output,
// which nothing may touch.
constexpr char kIdUtf8[] = "MONITOR\\AAA0001\\{g}\\\xE6\x98\xBE";
// The wide form of kIdUtf8: its last character, U+663E, is the three UTF-8 bytes E6 98 BE. Log
// lines are matched against kIdUtf8, so they must carry the id encoded as UTF-8.
const std::wstring kId = L"MONITOR\\AAA0001\\{g}\\\x663E";

std::string Hdr(bool supported, bool enabled) {
  return std::string(R"({"supported": )") + (supported ? "true" : "false") + R"(, "enabled": )" +
         (enabled ? "true" : "false") + "}";
}

// `faults` is spliced in as a JSON value and defaults to an empty array. The first output holds
// the monitor under test, with `firstHdr`. The second holds a monitor with HDR on, which every
// test checks is left alone.
std::string HdrMachine(const std::string& firstHdr, const std::string& faults = "[]") {
  return R"({"faults": )" + faults + R"(, "displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\AAA0001\\{g}\\显", "hdr": )" + firstHdr + R"(}]},
    {"monitors": [{"device_id": "MONITOR\\BBB0002\\{g}\\2", "hdr": {"supported": true, "enabled": true}}]}]}]}})";
}

// The set calls that reached the displays.
std::vector<std::string> SetCalls() {
  // Collects, in recorded order, the details of the calls filed under "display". Load clears the
  // recorder first, so only the calls of the current test are seen.
  std::vector<std::string> calls;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("display")) calls.push_back(c.detail);
  return calls;
}

bool Enabled(std::size_t output, std::size_t monitor) {
  // Reads the simulated state back after the call, by position: output index, then monitor index
  // on adapter 0.
  return sim::Displays::Get().Adapters()[0].outputs[output].monitors[monitor].hdrEnabled;
}

void Load(const std::string& machine) {
  // A failed ASSERT here returns only from Load, not from the calling test, which then runs on
  // against whatever machine was loaded before.
  ASSERT_EQ(sim::World::Get().LoadText(machine), "");
  sim::World::Get().TheRecorder().Clear();
  test::LogCapture::Install();
}

// `sent` lists the set calls expected, `logLine` is the log prefix to which the UTF-8 id is
// appended, and `endsEnabled` is the first monitor's HDR state afterwards.
struct DecisionCase {
  const char* name;
  bool enable, supported, enabled;
  std::vector<std::string> sent;
  std::string logLine;
  bool endsEnabled;
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

class HdrDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(HdrDecision, SendsOnlyWhatChangesTheState) {
  const DecisionCase& c = GetParam();
  Load(HdrMachine(Hdr(c.supported, c.enabled)));
  EXPECT_TRUE(QLMMonitors::StartCloseHDR(kId, c.enable));
  EXPECT_EQ(SetCalls(), c.sent);
  EXPECT_THAT(test::LogCapture::Lines(), ElementsAre(c.logLine + kIdUtf8));
  EXPECT_EQ(Enabled(0, 0), c.endsEnabled);
  EXPECT_TRUE(Enabled(1, 0));
}

// The details the simulation records for a set on the first output's monitor. The mirrored test
// expects target 0x101 for the second monitor on the same output.
const std::string kTurnOn = "adapter 0x1000 target 0x100 enable 1";
const std::string kTurnOff = "adapter 0x1000 target 0x100 enable 0";

// A set is sent only when HDR is supported and differs from the request. Without support, enabling
// still returns true and logs "already on", although the monitor ends up not enabled.
INSTANTIATE_TEST_SUITE_P(
    Hdr, HdrDecision,
    ::testing::Values(
        DecisionCase{"EnableOffered", true, true, false, {kTurnOn},
                     "INFO StartCloseHDR HDR is turned on successfully for monitorId: ", true},
        DecisionCase{"EnableAlreadyOn", true, true, true, {}, "INFO StartCloseHDR HDR is already on for monitorId: ",
                     true},
        // Without HDR there is nothing to turn on: reported as on.
        DecisionCase{"EnableWithoutHdr", true, false, false, {},
                     "INFO StartCloseHDR HDR is already on for monitorId: ", false},
        DecisionCase{"DisableOn", false, true, true, {kTurnOff},
                     "INFO StartCloseHDR HDR is turned off successfully for monitorId: ", false},
        DecisionCase{"DisableAlreadyOff", false, true, false, {},
                     "INFO StartCloseHDR HDR is already off for monitorId: ", false},
        DecisionCase{"DisableWithoutHdr", false, false, false, {},
                     "INFO StartCloseHDR HDR is already off for monitorId: ", false}),
    [](const auto& info) { return std::string(info.param.name); });

// `point` names the simulated call that fails. `effect` is either "fail" or the error code to
// return, written as decimal text.
struct FailureCase {
  const char* name;
  const char* point;
  const char* effect;
  bool enable;
  std::string logLine;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class HdrFailures : public ::testing::TestWithParam<FailureCase> {};

// The one path fails, so nothing settles; a failed set leaves the state.
TEST_P(HdrFailures, AreLoggedWithTheirSignedCode) {
  // The monitor starts in the opposite state to the request, so without the fault each case would
  // send a set.
  const FailureCase& c = GetParam();
  Load(HdrMachine(Hdr(true, !c.enable),
               std::string(R"([{"at": ")") + c.point + R"(", "effect": ")" + c.effect + R"("}])"));
  EXPECT_FALSE(QLMMonitors::StartCloseHDR(kId, c.enable));
  EXPECT_THAT(test::LogCapture::Lines(), ElementsAre(c.logLine));
  EXPECT_EQ(Enabled(0, 0), !c.enable);
}

// Codes are logged as signed 32-bit values: an injected 2147942487 becomes 2147942487 − 4294967296
// = −2147024809 in the log. A plain "fail" on buffer_sizes is logged as code 31.
INSTANTIATE_TEST_SUITE_P(
    Hdr, HdrFailures,
    ::testing::Values(
        FailureCase{"BufferSizes", "display.buffer_sizes", "fail", true,
                    "ERROR StartCloseHDR GetDisplayConfigBufferSizes failed, error code: 31"},
        FailureCase{"Query", "display.query_config", "122", true,
                    "ERROR StartCloseHDR QueryDisplayConfig failed, error code: 122"},
        FailureCase{"TargetName", "display.target_name", "2147942487", true,
                    "ERROR StartCloseHDR DisplayConfigGetDeviceInfo failed, error code: -2147024809"},
        FailureCase{"AdvancedColor", "display.advanced_color", "87", false,
                    "ERROR StartCloseHDR DisplayConfigGetDeviceInfo for advanced color failed, error code: 87"},
        FailureCase{"Enable", "display.set_advanced_color", "5", true,
                    "ERROR StartCloseHDR DisplayConfigSetDeviceInfo to enable advanced color failed, error code: 5"},
        FailureCase{"Disable", "display.set_advanced_color", "2147942487", false,
                    "ERROR StartCloseHDR DisplayConfigSetDeviceInfo to disable advanced color failed, error code: "
                    "-2147024809"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hdr, AMonitorNoDisplayShowsFailsBeforeTheConfigurationIsRead) {
  Load(HdrMachine(Hdr(true, false)));
  // The id ends in \3, whereas the machine's BBB0002 monitor ends in \2, so no display matches.
  // The zero call count shows the failure comes before any configuration is read.
  EXPECT_FALSE(QLMMonitors::StartCloseHDR(L"MONITOR\\BBB0002\\{g}\\3", true));
  EXPECT_THAT(test::LogCapture::Lines(),
              ElementsAre("ERROR StartCloseHDR get monitor position failed for monitorId: MONITOR\\BBB0002\\{g}\\3"));
  EXPECT_EQ(sim::World::Get().TheFaults().CallsAt("display.buffer_sizes"), 0);
}

// One output mirrored onto two monitors, the first without HDR on, the
// second with it on: both paths start at the same source.
std::string Mirrored(const std::string& faults = "[]") {
  // Both monitors sit on one output, so both paths start at the same source. Only the second
  // monitor has HDR on.
  return R"({"faults": )" + faults + R"(, "displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\AAA0001\\{g}\\显", "hdr": {"supported": true}},
                  {"device_id": "MONITOR\\BBB0002\\{g}\\2", "hdr": {"supported": true, "enabled": true}}]}]}]}})";
}

// The first monitor is already off, so the call returns true with no set, even though the second
// monitor on the same source keeps HDR on.
TEST(Hdr, AMirroredDisplayIsSettledByItsFirstPath) {
  Load(Mirrored());
  EXPECT_TRUE(QLMMonitors::StartCloseHDR(kId, false));
  EXPECT_THAT(test::LogCapture::Lines(),
              ElementsAre(std::string("INFO StartCloseHDR HDR is already off for monitorId: ") + kIdUtf8));
  EXPECT_TRUE(SetCalls().empty());
  EXPECT_TRUE(Enabled(0, 1));
}

TEST(Hdr, APathWhoseTargetHasNoNameGivesWayToTheNext) {
  // The target-name fault fires once, so the first path fails and is logged, and the second path
  // decides. It turns off HDR on the second monitor and still reports the requested id.
  Load(Mirrored(R"([{"at": "display.target_name", "times": 1, "effect": "31"}])"));
  EXPECT_TRUE(QLMMonitors::StartCloseHDR(kId, false));
  EXPECT_THAT(test::LogCapture::Lines(),
              ElementsAre("ERROR StartCloseHDR DisplayConfigGetDeviceInfo failed, error code: 31",
                          std::string("INFO StartCloseHDR HDR is turned off successfully for monitorId: ") + kIdUtf8));
  EXPECT_THAT(SetCalls(), ElementsAre("adapter 0x1000 target 0x101 enable 0"));
  EXPECT_FALSE(Enabled(0, 1));
}

// The output drives one monitor and has a second one connected, with HDR
// on: the inactive path to it starts at the same source, at the same place.
TEST(Hdr, InactivePathsAreSkipped) {
  // The one-time fault fails the active path. Because target_name is called only once, the
  // inactive path to the HDR-on monitor is never consulted, so the call fails and nothing is set.
  Load(R"({"faults": [{"at": "display.target_name", "times": 1}], "displays": {"adapters": [
    {"description": "NVIDIA RTX", "outputs": [
      {"monitors": [{"device_id": "MONITOR\\AAA0001\\{g}\\显", "hdr": {"supported": true}},
                    {"device_id": "MONITOR\\CCC0003\\{g}\\3", "active": false,
                     "hdr": {"supported": true, "enabled": true}}]}]}]}})");
  EXPECT_FALSE(QLMMonitors::StartCloseHDR(kId, false));
  EXPECT_THAT(test::LogCapture::Lines(),
              ElementsAre("ERROR StartCloseHDR DisplayConfigGetDeviceInfo failed, error code: 31"));
  EXPECT_EQ(sim::World::Get().TheFaults().CallsAt("display.target_name"), 1);
  EXPECT_TRUE(SetCalls().empty());
  EXPECT_TRUE(Enabled(0, 1));
}

}  // namespace
