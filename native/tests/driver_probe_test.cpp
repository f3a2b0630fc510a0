// The driver probe: the first attached adapter of a known kind decides,
// with its driver present or absent.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log_capture.h"
#include "monitors.h"
#include "sim/world.h"

namespace {

using ::testing::Contains;

std::string Adapter(const std::string& description, bool attached = true) {
  return R"({"description": ")" + description + R"(", "outputs": [{"attached": )" + (attached ? "true" : "false") +
         R"(, "monitors": [{"device_id": "M"}]}]})";
}

struct Probe {
  const char* name;
  std::string adapters;
  std::string more;
  bool reachable;
  const char* log;  // a line it logs, or none
};

void PrintTo(const Probe& p, std::ostream* os) { *os << p.name; }

class DriverProbe : public ::testing::TestWithParam<Probe> {};

TEST_P(DriverProbe, AnswersForTheFirstAttachedAdapterOfAKnownKind) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [)" + GetParam().adapters + "]}" + GetParam().more + "}"),
            "");
  test::LogCapture::Install();
  EXPECT_EQ(QLMMonitors::HasDriver(), GetParam().reachable);
  if (*GetParam().log) EXPECT_THAT(test::LogCapture::Lines(), Contains(GetParam().log));
  // Whatever it found, it left no driver library loaded.
  for (const wchar_t* library : {L"nvapi64.dll", L"ControlLib.dll", L"atiadlxx.dll", L"atiadlxy.dll"})
    EXPECT_EQ(GetModuleHandleW(library), nullptr) << library;
}

const std::string kNvidiaAdapter = Adapter("NVIDIA GeForce RTX 3060");
const std::string kIntelAdapter = Adapter("Intel(R) UHD Graphics 770");
const std::string kAmdAdapter = Adapter("AMD Radeon RX 7600");

INSTANTIATE_TEST_SUITE_P(
    Machines, DriverProbe,
    ::testing::Values(
        Probe{"Nvidia", kNvidiaAdapter, "", true, ""},
        Probe{"NvidiaWithoutItsLibrary", kNvidiaAdapter, R"(, "drivers": {"nvidia": {"libraries": []}})", false,
              "ERROR LoadLibraryA nvapi64.dll or nvapi.dll failed."},
        Probe{"NvidiaFailingToInitialise", kNvidiaAdapter, R"(, "faults": [{"at": "nvapi.Initialize"}])", false, ""},
        Probe{"Intel", kIntelAdapter, "", true, ""},
        Probe{"IntelWithoutItsLibrary", kIntelAdapter, R"(, "drivers": {"intel": {"libraries": []}})", false,
              "ERROR intel_i2c_main ctlInit returned failure code: 0x40000001"},
        Probe{"Amd", kAmdAdapter, "", true, ""},
        Probe{"AmdByItsSecondFile", kAmdAdapter, R"(, "drivers": {"amd": {"libraries": ["atiadlxy.dll"]}})", true, ""},
        Probe{"AmdWithoutItsLibrary", kAmdAdapter, R"(, "drivers": {"amd": {"libraries": []}})", false,
              "ERROR amd_i2c_main \xB3\xF5\xCA\xBC\xBB\xAF" "ADL\xCA\xA7\xB0\xDC"},
        Probe{"OnlyAnUnknownKind", Adapter("Microsoft Basic Display Adapter"), "", false,
              "ERROR Unsupported GPU type: microsoft basic display adapter"},
        Probe{"NoAdapter", "", "", false, ""},
        // The AMD adapter comes first: its missing driver decides, not the NVIDIA one there.
        Probe{"AmdBeforeNvidia", kAmdAdapter + "," + kNvidiaAdapter, R"(, "drivers": {"amd": {"libraries": []}})", false, ""},
        Probe{"UnknownAndDetachedBeforeNvidia",
              Adapter("Microsoft Basic Display Adapter") + "," + Adapter("Intel(R) Iris", false) + "," + kNvidiaAdapter,
              R"(, "drivers": {"intel": {"libraries": []}})", true,
              "ERROR Unsupported GPU type: microsoft basic display adapter"}),
    [](const auto& info) { return std::string(info.param.name); });

// The probe has no object: the exports call it beside the two global ones,
// whose reasons stay as they were, whether the probe finds its driver or not.
TEST(DriverProbe, LeavesTheLastErrorOfBothObjectsAlone) {
  for (const std::string& more : {std::string(), std::string(R"(, "drivers": {"amd": {"libraries": []}})")}) {
    ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [)" + kAmdAdapter + "]}" + more + "}"), "");
    JniMonitors.SetError(L"Monitor list is empty. ");
    CApiMonitors.SetError(L"GetVCPValue failed:");
    EXPECT_EQ(QLMMonitors::HasDriver(), more.empty());
    EXPECT_EQ(JniMonitors.LastError(), L"Monitor list is empty. ");
    EXPECT_EQ(CApiMonitors.LastError(), L"GetVCPValue failed:");
  }
}

}  // namespace
