// The monitors core against simulated machines: the monitor-id check, the
// walk, and the signal query with its failures.
#include "monitors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log_capture.h"
#include "sim/world.h"

namespace {

using ::testing::ElementsAre;

// A detached adapter, one whose monitor lacks the brand, one with the brand
// monitor behind an inactive one, one without an active monitor, and the
// brand monitor's id again under a name without the brand.
constexpr char kMachine[] = R"({"displays": {"adapters": [
  {"description": "Intel(R) UHD Graphics", "outputs": [{"attached": false}]},
  {"description": "Intel(R) UHD Graphics", "outputs": [{"monitors": [{"device_id": "MONITOR\\ABC0001\\{g}\\1", "name": "Plain"}]}]},
  {"description": "NVIDIA RTX", "outputs": [{"monitors": [
    {"device_id": "MONITOR\\ABC0002\\{g}\\2", "active": false},
    {"device_id": "MONITOR\\XYZ0003\\{g}\\3", "name": "QLM Pro"}]}]},
  {"description": "AMD Radeon", "outputs": [{"monitors": [{"device_id": "MONITOR\\ABC0004\\{g}\\4", "active": false}]}]},
  {"description": "NVIDIA RTX", "outputs": [{"monitors": [{"device_id": "MONITOR\\ABC0001\\{g}\\1", "name": "QLM Twin"}]}]}]}})";

// Each test starts from kMachine with its "QLM" marks replaced by the build's brand, and from a
// fresh QLMMonitors whose monitor table has not been filled.
class Core : public ::testing::Test {
 protected:
  // The assertion requires LoadText to return an empty string and ends the test otherwise, before
  // any monitor call runs.
  void SetUp() override { ASSERT_EQ(sim::World::Get().LoadText(Branded(kMachine)), ""); }
  static std::string Branded(std::string text) {
    // The search resumes three characters past each hit, so "QLM Pro" and "QLM Twin" each get the
    // brand once, in place of the three letters.
    for (auto at = text.find("QLM"); at != std::string::npos; at = text.find("QLM", at + 3))
      text.replace(at, 3, TEST_BRAND_ID);
    return text;
  }
  QLMMonitors monitors_;
};

// Without a prior GetMonitors the check fails on the empty table, and the expected text ends in a
// blank.
TEST_F(Core, CheckBeforeAnyListFindsTheTableEmpty) {
  EXPECT_FALSE(monitors_.CheckMonitorId(L"MONITOR\\XYZ0003\\{g}\\3"));
  EXPECT_EQ(monitors_.LastError(), L"Monitor list is empty. ");
}

// One row of the check table: the id, the result expected, and the error text expected afterwards.
struct Check {
  const wchar_t* id;
  bool accepted;
  const wchar_t* error;
};

// A listed brand monitor passes. An id shown under both a plain and a branded name keeps its
// first, plain mark. Ids compare case-sensitively. An inactive monitor is not listed. The adapter
// without an active monitor is listed under an empty id.
TEST_F(Core, CheckAcceptsOnlyListedMonitorsOfTheBrand) {
  monitors_.GetMonitors();
  for (const Check& check : {
           Check{L"MONITOR\\XYZ0003\\{g}\\3", true, L"earlier"},
           Check{L"MONITOR\\ABC0001\\{g}\\1", false, L"Monitor ID is not QLM: MONITOR\\ABC0001\\{g}\\1"},  // first mark kept
           Check{L"monitor\\xyz0003\\{g}\\3", false, L"Monitor ID not found: monitor\\xyz0003\\{g}\\3"},
           Check{L"MONITOR\\ABC0002\\{g}\\2", false, L"Monitor ID not found: MONITOR\\ABC0002\\{g}\\2"},
           Check{L"", false, L"Monitor ID is not QLM: "},  // the adapter without an active monitor
       }) {
    // Each row first sets the error to "earlier", so an accepting check shows by leaving that text
    // in place, while a refusal replaces it.
    monitors_.SetError(L"earlier");
    EXPECT_EQ(monitors_.CheckMonitorId(check.id), check.accepted) << check.id;
    EXPECT_EQ(monitors_.LastError(), check.error) << check.id;
  }
}

TEST_F(Core, TheListEmptiesTheErrorTextAndRefillsTheTable) {
  // This fails on the empty table and sets its error, which the list that follows must clear.
  monitors_.CheckMonitorId(L"x");
  monitors_.GetMonitors();
  EXPECT_EQ(monitors_.LastError(), L"");
  // An empty machine makes GetMonitors return "null" and empties the table, so a previously
  // accepted id fails as if no list had run.
  ASSERT_EQ(sim::World::Get().LoadText("{}"), "");
  EXPECT_EQ(monitors_.GetMonitors(), L"null");
  EXPECT_FALSE(monitors_.CheckMonitorId(L"MONITOR\\XYZ0003\\{g}\\3"));
  EXPECT_EQ(monitors_.LastError(), L"Monitor list is empty. ");
}

// FindMonitorById works without GetMonitors. Adapter indexes count every adapter, the detached
// first one too, so the NVIDIA adapter is index 2 and named DISPLAY3. The monitor index is 1
// because the inactive monitor before it is counted.
TEST_F(Core, FindCountsEveryAdapterAndTheMonitorsBeforeTheActiveOne) {
  const auto brand = monitors_.FindMonitorById(L"MONITOR\\XYZ0003\\{g}\\3");
  ASSERT_TRUE(brand);
  EXPECT_EQ(brand->adapterName, L"\\\\.\\DISPLAY3");
  EXPECT_EQ(brand->adapterDescription, L"NVIDIA RTX");
  EXPECT_EQ(brand->adapterIndex, 2);
  EXPECT_EQ(brand->outputIndex, 0);  // the first output of another adapter
  EXPECT_EQ(brand->monitorIndex, 1);
  // The GPU kind follows the adapter's description: "NVIDIA RTX" gives "nvidia", and "AMD Radeon"
  // below gives "amd".
  EXPECT_EQ(brand->gpuKind, L"nvidia");

  const auto none = monitors_.FindMonitorById(L"");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->adapterIndex, 3);
  EXPECT_EQ(none->monitorIndex, 1);  // the one monitor seen, none active
  EXPECT_EQ(none->gpuKind, L"amd");

  // Of the two adapters showing this id, the earlier one, adapter 1, is returned. Its output index
  // is 1 though it has one output, because adapter 0 shares its description and that adapter's
  // detached output is counted.
  const auto first = monitors_.FindMonitorById(L"MONITOR\\ABC0001\\{g}\\1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->adapterIndex, 1);
  EXPECT_EQ(first->outputIndex, 1);  // after the detached output of the same description

  EXPECT_FALSE(monitors_.FindMonitorById(L"MONITOR\\xyz0003\\{g}\\3"));
  EXPECT_FALSE(monitors_.FindMonitorById(L"MONITOR\\ABC0002\\{g}\\2"));  // not active
}

// The signal query is static and takes the adapter name. The name compares case-sensitively, and a
// failed query leaves the three outputs as they were.
TEST_F(Core, SignalOfAnAdapterOutput) {
  int width = -1, height = -1, refresh = -1;
  EXPECT_TRUE(QLMMonitors::GetActiveSignalResolution(L"\\\\.\\DISPLAY3", width, height, refresh));
  EXPECT_EQ(width, 1920);
  EXPECT_EQ(height, 1080);
  EXPECT_EQ(refresh, 60);
  width = height = refresh = -1;
  EXPECT_FALSE(QLMMonitors::GetActiveSignalResolution(L"\\\\.\\DISPLAY1", width, height, refresh));  // detached
  EXPECT_FALSE(QLMMonitors::GetActiveSignalResolution(L"\\\\.\\display3", width, height, refresh));
  EXPECT_EQ(width, -1);
  EXPECT_EQ(refresh, -1);
}

// One failure point in the display configuration calls, the effect injected there, and the single
// log line expected.
struct SignalFault {
  const char* point;
  const char* effect;
  const char* logLine;
};

void PrintTo(const SignalFault& f, std::ostream* os) { *os << f.point; }

class SignalFaults : public ::testing::TestWithParam<SignalFault> {};

TEST_P(SignalFaults, AreLoggedWithTheirCode) {
  ASSERT_EQ(sim::World::Get().LoadText(std::string(R"({"faults": [{"at": ")") + GetParam().point +
                                       R"(", "effect": ")" + GetParam().effect + R"("}], "displays": {"adapters": [
      {"description": "A", "outputs": [{"monitors": [{"device_id": "M1"}]}]},
      {"description": "B", "outputs": [{"monitors": [{"device_id": "M2"}]}]}]}})"),
            "");
  // Capture starts after the load, so only the lines written by the query are compared.
  test::LogCapture::Install();
  int width = 0, height = 0, refresh = 0;
  // A failing source-name query ends the search at the first path.
  EXPECT_FALSE(QLMMonitors::GetActiveSignalResolution(L"\\\\.\\DISPLAY2", width, height, refresh));
  EXPECT_THAT(test::LogCapture::Lines(), ElementsAre(GetParam().logLine));
}

INSTANTIATE_TEST_SUITE_P(
    Core, SignalFaults,
    ::testing::Values(
        SignalFault{"display.buffer_sizes", "fail",
                    "ERROR StartCloseHDR GetDisplayConfigBufferSizes failed, error code: 31"},
        SignalFault{"display.query_config", "122", "ERROR StartCloseHDR QueryDisplayConfig failed, error code: 122"},
        SignalFault{"display.device_info", "87",
                    "ERROR DisplayConfigGetDeviceInfo for source failed, error code: 87"}),
    [](const auto& info) {
      // Each case is named by the text after the dot, so "display.query_config" becomes
      // "query_config". Without a dot, find gives npos, npos plus one is zero, and the whole point
      // is kept.
      std::string name = info.param.point;
      return name.substr(name.find('.') + 1);
    });

}  // namespace
