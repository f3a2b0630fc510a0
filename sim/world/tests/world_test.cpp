/*
 * Tests for the simulator's world: loading a JSON machine description, the refusal texts it gives
 * back, and the clock, fault and recorder services it holds. A load returns an empty string on
 * success, or one text of the form "file: member.path: problem". Tests that depend on settings
 * load their own description first, because a later load replaces what an earlier one set, as the
 * clock start and nvt_scaler cases show. The clock tests pin both ends of the virtual clock's
 * range. The fault tests show how "after" and "times" choose which calls are spoiled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/world.h"

namespace {

using namespace std::chrono_literals;

// An empty result means the load succeeded; the default machine runs on the virtual clock, which
// the clock tests below assert before they measure anything.
TEST(Description, DefaultMachineLoads) {
  EXPECT_EQ(sim::World::Get().LoadText(sim::DefaultMachine()), "");
  EXPECT_TRUE(sim::World::Get().TheClock().IsVirtual());
}

struct BadDescription {
  const char* name;
  const char* json;
  const char* problem;
};

// gtest prints a failing parameter through PrintTo; printing only the name keeps the output short
// instead of dumping the JSON.
void PrintTo(const BadDescription& d, std::ostream* os) { *os << d.name; }

class BadDescriptions : public ::testing::TestWithParam<BadDescription> {};

TEST_P(BadDescriptions, AreRefusedWithTheMemberNamed) {
  // The text is compared whole, so the file name prefix, the member path and the wording must all
  // match exactly.
  EXPECT_EQ(sim::World::Get().LoadText(GetParam().json, "m.json"), GetParam().problem);
}

// Each refusal names the member by its path: nested members are joined by dots and array entries
// carry their index, as in faults[0]. The last argument names each generated test after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    World, BadDescriptions,
    ::testing::Values(BadDescription{"NotJson", "{", "m.json: not valid JSON"},
                      BadDescription{"NotAnObject", "[]", "m.json: (top): expected an object"},
                      BadDescription{"UnknownSection", R"({"clok": {}})", "m.json: clok: unknown member"},
                      BadDescription{"WrongType", R"({"clock": {"mode": 3}})", "m.json: clock.mode: expected a text"},
                      BadDescription{"BadMode", R"({"clock": {"mode": "fast"}})",
                                     "m.json: clock: mode must be \"virtual\" or \"real\""},
                      BadDescription{"StartBeyondTheClock", R"({"clock": {"start_ms": 9223372036854776}})",
                                     "m.json: clock: start_ms must be a whole number from 0 to 922332908718182"},
                      BadDescription{"StartTooLateForTheLongestWait",
                                     R"({"clock": {"start_ms": 922332908718183}})",
                                     "m.json: clock: start_ms must be a whole number from 0 to 922332908718182"},
                      BadDescription{"StartBeforeTheTickCount", R"({"clock": {"start_ms": -1}})",
                                     "m.json: clock: start_ms must be a whole number from 0 to 922332908718182"},
                      BadDescription{"NumberAsText", R"({"faults": [{"at": "x", "after": "2"}]})",
                                     "m.json: faults[0].after: expected a whole number"},
                      BadDescription{"MissingMember", R"({"faults": [{"after": 2}]})",
                                     "m.json: faults[0].at: missing (a text is required)"},
                      BadDescription{"ObjectForArray", R"({"faults": {}})", "m.json: faults: expected an array"}),
    [](const auto& info) { return std::string(info.param.name); });

// LoadFile names the path as it was given, in the same "file: problem" form that a refused text
// uses.
TEST(Description, MissingFileIsNamed) {
  EXPECT_EQ(sim::World::Get().LoadFile("no-such-machine.json"),
            "no-such-machine.json: cannot read the machine description");
}

TEST(Description, NodeReadsBytesAsHexOrNumbers) {
  const auto json = nlohmann::json::parse(R"({"a": "00 ff 4C", "b": [1, 2, 255]})");
  sim::Node node(json, "", "t");
  // Hex text may mix upper and lower case and separate bytes with spaces, a number array gives the
  // byte values directly, and a missing member gives the supplied default, here {7}.
  EXPECT_EQ(node.Bytes("a"), (std::vector<std::uint8_t>{0x00, 0xFF, 0x4C}));
  EXPECT_EQ(node.Bytes("b"), (std::vector<std::uint8_t>{1, 2, 255}));
  EXPECT_EQ(node.Bytes("e", {7}), std::vector<std::uint8_t>{7});
}

// Refusals are read through the loader, which catches them inside the
// simulator's module: an exception does not cross a 32-bit Windows module.
TEST(Description, BytesOutOfRangeOrNotHexAreRefused) {
  EXPECT_EQ(sim::World::Get().LoadText(R"({"nvt_scaler": {"flash": {"jedec_id": [256, 0, 0]}}})", "m.json"),
            "m.json: nvt_scaler.flash.jedec_id: expected numbers from 0 to 255");
  EXPECT_EQ(sim::World::Get().LoadText(R"({"nvt_scaler": {"flash": {"jedec_id": "0g"}}})", "m.json"),
            "m.json: nvt_scaler.flash.jedec_id: expected a hex string");
}

TEST(Clock, VirtualSleepAdvancesAtOnceAndIsRecorded) {
  auto& clock = sim::World::Get().TheClock();
  ASSERT_TRUE(clock.IsVirtual());
  const auto before = clock.Now();
  const auto realBefore = std::chrono::steady_clock::now();
  // A virtual sleep moves the clock by exactly the asked time and also records it in Sleeps(), so
  // tests can check waits without waiting.
  clock.Sleep(500ms);
  // A real sleep would take the whole 500 ms; a busy machine may hold the
  // test up for a while, so the bound is no tighter than that.
  EXPECT_LT(std::chrono::steady_clock::now() - realBefore, 500ms);
  EXPECT_EQ(clock.Now() - before, 500ms);
  EXPECT_EQ(clock.Sleeps(), std::vector<sim::Clock::Duration>{500ms});
}

TEST(Clock, StartTimeAndModeComeFromTheDescription) {
  // start_ms sets Now() as soon as the load finishes.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"clock": {"mode": "virtual", "start_ms": 1234}})"), "");
  EXPECT_EQ(sim::World::Get().TheClock().Now(), 1234ms);
}

TEST(Clock, TheLatestStartLetsTheLongestWaitEnd) {
  // 922332908718182 plus the longest wait used here, 0xFFFFFFFF ms (4294967295), is
  // 922337203685477 ms, the value Now() must reach below; any larger start_ms is refused, as the
  // BadDescriptions cases show.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"clock": {"start_ms": 922332908718182}})"), "");
  auto& clock = sim::World::Get().TheClock();
  EXPECT_EQ(clock.Now(), 922332908718182ms);
  clock.Sleep(std::chrono::milliseconds(0xFFFFFFFFu));
  EXPECT_EQ(clock.Now(), 922337203685477ms);
}

TEST(Clock, AMovePastItsEndStopsTheProcess) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"clock": {"start_ms": 922332908718182}})"), "");
  auto& clock = sim::World::Get().TheClock();
  clock.Sleep(std::chrono::milliseconds(0xFFFFFFFFu));
  // With the clock already at its end, even 1 ms more ends the process with a message that gives
  // the move in microseconds. Sleep and Advance both make that check.
  EXPECT_DEATH(clock.Sleep(1ms), "simpc: the clock cannot move by 1000 us");
  EXPECT_DEATH(clock.Advance(1ms), "simpc: the clock cannot move by 1000 us");
}

TEST(Faults, SpoilTheChosenCalls) {
  ASSERT_EQ(sim::World::Get().LoadText(
                R"({"faults": [{"at": "dev.write", "after": 2, "times": 1, "effect": "no_answer"},
                               {"at": "dev.read", "after": 1}]})"),
            "");
  auto& faults = sim::World::Get().TheFaults();
  std::vector<std::string> writes;
  // after 2 and times 1: the first two calls pass, the third gets the effect, and then the fault
  // is spent, which gives ok, ok, no_answer, ok.
  for (int i = 0; i < 4; ++i) writes.push_back(faults.Hit("dev.write").value_or("ok"));
  EXPECT_EQ(writes, (std::vector<std::string>{"ok", "ok", "no_answer", "ok"}));
  // Hit returns no value for a call it leaves alone. dev.read names no times and no effect, so
  // after one clean call it returns "fail" on each later call made here.
  EXPECT_FALSE(faults.Hit("dev.read"));
  EXPECT_EQ(faults.Hit("dev.read"), "fail");
  EXPECT_EQ(faults.Hit("dev.read"), "fail");
  // CallsAt counts every call at the point, whether it was spoiled or not.
  EXPECT_EQ(faults.CallsAt("dev.read"), 3);
}

TEST(Recorder, KeepsCallsInOrderAndMirrorsToAFile) {
  const auto file = std::filesystem::temp_directory_path() / "simpc-recorder-test.log";
  std::filesystem::remove(file);
  // generic_string gives forward slashes, so the path needs no escaping inside the JSON text.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"record_file": ")" + file.generic_string() + R"("})"), "");
  auto& recorder = sim::World::Get().TheRecorder();
  recorder.Record("nvt", "write", "6E 51");
  // A call can be recorded without any detail.
  recorder.Record("adl", "aux");
  ASSERT_EQ(recorder.Calls().size(), 2u);
  EXPECT_EQ(recorder.CallsOf("nvt").at(0).detail, "6E 51");
  std::string line;
  std::getline(std::ifstream(file), line);
  // The file already holds the first record while the recorder is still alive, with its fields
  // joined by spaces.
  EXPECT_EQ(line, "0 nvt write 6E 51");
  std::filesystem::remove(file);
}

}  // namespace
