// Faults at every bus call of an update, one at a time, and a few hundred
// runs with several at once: LumoBridge's upgrade path in this process, over
// the real Writer.dll and the simulated NvtI2C.dll, scaler and clock, an
// 8 KiB image over a flash that holds an older, larger one. Every run must end
// in success with the flash holding the image, or in a reported failure whose
// "completed" line carries the code the run returned: never a success with
// another flash, never a run without end (its simulated time is bounded).
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/standard_output_capture.h"
#include "scaler_machine.h"
#include "upgrade_command.h"

namespace {

using nlohmann::json;
using Faults = std::vector<sim::FaultRule>;

struct Road {
  const char* name;
  int platform;
  std::uint16_t mcuId;
};

constexpr Road kNvidiaStandardMcu{"NvidiaStandardMcu", 2, 0xA870};
constexpr Road kAmd500FamilyMcu{"Amd500FamilyMcu", 3, 0xA310};

// Longer than any run that ends: the slowest, every call timing out, stays
// well below.
constexpr auto kLongestRun = std::chrono::hours(1);

const std::vector<std::uint8_t> kImage = writer::test::TestImage(8 * 1024, 1);
const std::vector<std::uint8_t> kOlderImage = writer::test::TestImage(64 * 1024, 2);

std::string Describe(const Faults& faults) {
  std::string text;
  for (const auto& f : faults)
    text += (text.empty() ? "" : "; ") + f.point + " after " + std::to_string(f.after) + " times " +
            std::to_string(f.times) + " " + f.effect;
  return text.empty() ? "no fault" : text;
}

// What a run printed and returned, against the rules; empty when it kept them.
std::string Judge(std::int32_t result, const std::string& printed, sim::Clock::Duration elapsed) {
  if (elapsed > kLongestRun) return "the run took " + std::to_string(elapsed.count()) + " µs of simulated time";
  std::vector<json> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(json::parse(line, nullptr, false));
    if (lines.back().is_discarded()) return "a line that is not JSON: " + line;
  }
  const auto completed =
      std::count_if(lines.begin(), lines.end(), [](const json& l) { return l.value("kind", "") == "completed"; });
  if (completed != 1 || lines.back().value("kind", "") != "completed")
    return std::to_string(completed) + " \"completed\" lines, not one at the end";
  const json& last = lines.back();
  if (last.value("code", INT_MIN) != result || last.value("success", result != 0) != (result == 0))
    return "the run returned " + std::to_string(result) + " and reported " + last.dump();
  if (result == 0 && !writer::test::FlashHolds(kImage)) return "a success with a flash that does not hold the image";
  return {};
}

struct Outcome {
  std::int32_t result = 0;
  std::string problem;
};

// One machine, one firmware file, and runs of LumoBridge's upgrade over them.
class UpgradeSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loaded first, so the run's load of "Writer.dll" by name finds it.
    ASSERT_NE(LoadLibraryW((test::ProgramFolder() + L"\\Writer.dll").c_str()), nullptr);
    std::ofstream(platform::HostPath(firmware_), std::ios::binary)
        .write(reinterpret_cast<const char*>(kImage.data()), static_cast<std::streamsize>(kImage.size()));
  }

  Outcome Run(const Road& road, const Faults& faults) {
    sim::NvtSetup setup;
    setup.links = {{road.platform, false, true}};
    setup.mcuId = road.mcuId;
    setup.flashContent = kOlderImage;
    sim::NvtLibrary::Get().Configure(setup);
    sim::World& world = sim::World::Get();
    world.TheFaults().Clear();
    for (const auto& fault : faults) world.TheFaults().Add(fault);
    world.TheRecorder().Clear();
    world.TheClock().ClearSleeps();

    const auto start = world.TheClock().Now();
    const wchar_t* argv[] = {L"LumoBridge.exe", L"upgrade", L"--firmware", firmware_.c_str(), nullptr};
    Outcome outcome;
    std::string printed;
    {
      platform::testing::StandardOutputCapture capture;
      outcome.result = RunUpgradeCommand(4, argv);
      printed = capture.Text();
    }
    outcome.problem = Judge(outcome.result, printed, world.TheClock().Now() - start);
    return outcome;
  }

  // The bus calls of a run without faults, counted at each fault point.
  std::map<std::string, int> CallsOfACleanRun(const Road& road) {
    const Outcome clean = Run(road, {});
    EXPECT_EQ(clean.result, 0);
    EXPECT_EQ(clean.problem, "");
    std::map<std::string, int> calls;
    for (const auto& call : sim::World::Get().TheRecorder().CallsOf("nvt"))
      if (call.call != "DllMain") ++calls["nvt." + call.call];
    calls["nvt.transfer"] = sim::World::Get().TheFaults().CallsAt("nvt.transfer");
    return calls;
  }

  test::ScratchFolder folder_{L"fault-sweep-" + std::to_wstring(GetCurrentProcessId())};
  std::wstring firmware_ = folder_ / L"fw.bin";
};

struct SingleFaultCase {
  const char* name;
  Road road;
  int times;  // 0: every later call
  const char* effect;
};

void PrintTo(const SingleFaultCase& c, std::ostream* os) { *os << c.name; }

class SingleFault : public UpgradeSweep, public ::testing::WithParamInterface<SingleFaultCase> {};

TEST_P(SingleFault, AtEachBusCallInTurn) {
  const SingleFaultCase& c = GetParam();
  const int busCalls = CallsOfACleanRun(c.road)["nvt.transfer"];
  ASSERT_GT(busCalls, 40);
  int failures = 0;
  for (int call = 0; call < busCalls; ++call) {
    const Faults faults{{"nvt.transfer", call, c.times, c.effect}};
    const Outcome outcome = Run(c.road, faults);
    EXPECT_EQ(outcome.problem, "") << Describe(faults);
    failures += outcome.result != 0;
  }
  // The road is not one that fails whatever happens, nor one no fault reaches.
  EXPECT_LT(failures, busCalls);
  if (c.times == 0) {
    EXPECT_GT(failures, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SingleFault,
    ::testing::Values(SingleFaultCase{"NvidiaFailOnce", kNvidiaStandardMcu, 1, "fail"},
                      SingleFaultCase{"NvidiaFailThreeTimes", kNvidiaStandardMcu, 3, "fail"},
                      SingleFaultCase{"NvidiaBadReply", kNvidiaStandardMcu, 1, "bad_reply"},
                      SingleFaultCase{"NvidiaDropEveryLaterCall", kNvidiaStandardMcu, 0, "fail"},
                      SingleFaultCase{"AmdFailOnce", kAmd500FamilyMcu, 1, "fail"},
                      SingleFaultCase{"AmdFailThreeTimes", kAmd500FamilyMcu, 3, "fail"},
                      SingleFaultCase{"AmdBadReply", kAmd500FamilyMcu, 1, "bad_reply"},
                      SingleFaultCase{"AmdDropEveryLaterCall", kAmd500FamilyMcu, 0, "fail"}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class RandomFaults : public UpgradeSweep, public ::testing::WithParamInterface<Road> {};

// Two to four faults a run, at any call or fault point, of every kind the
// simulated library knows; the seed is fixed, so every run can be repeated.
TEST_P(RandomFaults, SeveralAtOnce) {
  const Road& road = GetParam();
  std::map<std::string, int> calls = CallsOfACleanRun(road);
  calls["nvt.flash_write"] = 1 + static_cast<int>(kImage.size() / 128);
  const std::vector<std::pair<std::string, int>> points(calls.begin(), calls.end());
  const std::pair<std::string, int> bus{"nvt.transfer", calls["nvt.transfer"]};
  const std::vector<std::string> effects{"fail", "bad_reply", "timeout", "ignore", "result:1"};
  const std::vector<int> times{1, 1, 1, 2, 3, 0};

  std::mt19937 random(20261216u + static_cast<unsigned>(road.platform));
  const auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  for (int run = 0; run < 150; ++run) {
    Faults faults;
    for (std::size_t n = 2 + pick(3); n > 0; --n) {
      // Half of them at the bus as a whole, the others at one call.
      const auto& [point, count] = pick(2) ? points[pick(points.size())] : bus;
      faults.push_back({point, static_cast<int>(pick(static_cast<std::size_t>(count))), times[pick(times.size())],
                        effects[pick(effects.size())]});
    }
    const Outcome outcome = Run(road, faults);
    EXPECT_EQ(outcome.problem, "") << "run " << run << ": " << Describe(faults);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, RandomFaults, ::testing::Values(kNvidiaStandardMcu, kAmd500FamilyMcu),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
