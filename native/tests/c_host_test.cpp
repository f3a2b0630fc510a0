// The C host of the docs (c_list_host.c), which includes displaykit/qlm_monitor.h
// as C and links DisplayKit, run as a process of its own: where it lies and
// the simulated PC's two variables decide whether the graphics drivers, and
// with them the monitors' EDID details, are found. It keeps its log in the
// folder it runs in, a test's own.
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "config_folder_fixture.h"
#include "displaykit_module.h"
#include "edid_fixture.h"
#include "platform/host_path.h"
#include "platform/testing/child_process.h"
#ifndef _WIN32
#include "sim/world.h"
#endif
#include "test_paths.h"

namespace {

constexpr wchar_t kHost[] = L"displaykit_c_list_host.exe";

// The variable, or none when `value` is null.
void SetVariable(const wchar_t* name, const std::wstring* value) {
  ASSERT_TRUE(SetEnvironmentVariableW(name, value ? value->c_str() : nullptr));
}

struct HostOutcome {
  platform::testing::ProcessOutcome process;
  std::string list;  // the last line of its standard output
};

// DisplayKit's log lines go to the standard output too, before the list.
HostOutcome RunHost(const std::wstring& host, const std::wstring& folder) {
  HostOutcome outcome{platform::testing::RunProgram(host, {}, folder), {}};
  std::string lines = outcome.process.standardOutput;
  // The Windows C runtime ends a line with CR LF.
  while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r')) lines.pop_back();
  outcome.list = lines.substr(lines.find_last_of('\n') + 1);
  return outcome;
}

// A brand monitor behind NVIDIA whose signal is not its EDID's preferred
// timing, so that the list shows which field comes from which.
std::string Machine() {
  return test::Branded(
      R"({"displays": {"adapters": [{"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [)"
      R"({"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "name": "QLM 27 Pro",)"
      R"( "signal": {"width": 2560, "height": 1440, "refresh": 144}, "edid": ")" +
      test::HexText(test::EdidBlock(test::Branded("QLM 27 Pro"), "SN-0042 A")) + R"("}]}]}]}})");
}

const std::string kWithEdid = test::Branded(
    R"([{"active_refreshrate":60,"active_resolution":"1920x1080","gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 3060",)"
    R"("height":34,"id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001","isqlm":1,)"
    R"("model":"QLM 27 Pro\n  ","refreshrate":144,"resolution":"2560x1440","sensitive":0,"sn":"SN0042A",)"
    R"("specifications":"QLM 27 Pro","width":60}])");
// What the list holds of the same monitor when its driver cannot be reached.
const std::string kWithoutEdid = test::Branded(
    R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 3060",)"
    R"("id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001","isqlm":1,)"
    R"("model":"QLM2701","refreshrate":144,"resolution":"2560x1440","sensitive":0,"sn":"00000001",)"
    R"("specifications":"QLM 27 Pro"}])");

// The log lines, as DisplayKit writes them in code page 936.
constexpr char kDriverReached[] = "i2c_main \xB3\xF5\xCA\xBC\xBB\xAF\xB3\xC9\xB9\xA6";                // i2c_main 初始化成功
constexpr char kDriverNotFound[] = "i2c_main \xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC\xA3\xBA-2";  // i2c_main 初始化失败：-2

class CHost : public ::testing::Test {
 protected:
#ifndef _WIN32
  // The test's own simulated PC is loaded now, on the default machine: the
  // variables set for the host are then the host's alone, and a later call of
  // the test's into the layer (its scratch folder's removal) never loads the
  // host's machine from the test's working directory.
  CHost() { sim::World::Get(); }
#endif

  std::string Log() const { return test::ReadBytes(folder_ / L"myeasylog.log"); }

  test::TestFolder folder_;
};

TEST_F(CHost, BesideDisplayKitPrintsTheMonitorList) {
  test::WriteBytes(folder_ / L"machine.json", Machine());
  const std::wstring machine = L"machine.json";  // read in the folder the host runs in
  SetVariable(L"SIMPC_MACHINE", &machine);
  SetVariable(L"SIMPC_SYSTEM_FOLDER", nullptr);
  const auto outcome = RunHost(test::ProgramFolder() + L"\\" + kHost, folder_.Path());
  ASSERT_EQ(outcome.process.exitStatus, 0u) << outcome.process.standardError;
#ifdef _WIN32
  // Under Wine the displays are Wine's own: the list is JSON, as it is.
  const auto list = nlohmann::json::parse(outcome.list, nullptr, false);
  EXPECT_TRUE(list.is_array() || list.is_null()) << outcome.process.standardOutput;
#else
  EXPECT_EQ(outcome.list, kWithEdid);
  EXPECT_NE(Log().find(kDriverReached), std::string::npos) << Log();
#endif
}

#ifndef _WIN32

// The host copied elsewhere: the layer looks for the drivers in the host's
// folder, the simulated PC's system folder and the working directory, none of
// which is DisplayKit's.
struct Elsewhere {
  const char* name;
  bool systemFolder;  // SIMPC_SYSTEM_FOLDER names the build's bin folder
  bool machine;       // SIMPC_MACHINE names the test's machine, else the default one
  const std::string* list;
  const char* logLine;
};

void PrintTo(const Elsewhere& place, std::ostream* os) { *os << place.name; }

class CHostElsewhere : public CHost, public ::testing::WithParamInterface<Elsewhere> {};

TEST_P(CHostElsewhere, FindsTheDriversOnlyInTheSystemFolder) {
  const Elsewhere& place = GetParam();
  const std::wstring host = folder_ / kHost;
  std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\" + kHost), platform::HostPath(host));
  test::WriteBytes(folder_ / L"machine.json", Machine());
  const std::wstring machine = L"machine.json";
  const std::wstring system = test::ProgramFolder();
  SetVariable(L"SIMPC_MACHINE", place.machine ? &machine : nullptr);
  SetVariable(L"SIMPC_SYSTEM_FOLDER", place.systemFolder ? &system : nullptr);
  const auto outcome = RunHost(host, folder_.Path());
  // Nothing but the log tells a list without the drivers from a full one.
  ASSERT_EQ(outcome.process.exitStatus, 0u) << outcome.process.standardError;
  EXPECT_EQ(outcome.process.standardError, "");
  if (place.list)
    EXPECT_EQ(outcome.list, *place.list);
  else  // the default machine's monitor has no EDID, and its id is not branded
    EXPECT_EQ(outcome.list.find("active_resolution"), std::string::npos) << outcome.list;
  EXPECT_NE(Log().find(place.logLine), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, CHostElsewhere,
    ::testing::Values(Elsewhere{"WithoutTheSystemFolder", false, true, &kWithoutEdid, kDriverNotFound},
                      Elsewhere{"WithTheSystemFolder", true, true, &kWithEdid, kDriverReached},
                      Elsewhere{"OnTheDefaultMachine", true, false, nullptr,
                                "NvAPI_GPU_GetEDID failed for display: 1, status: -1"}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
