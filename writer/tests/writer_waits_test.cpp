// The waits Writer makes, as the simulated clock records them (Linux build,
// where Sleep runs on the virtual clock).
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "mocks.h"
#include "sim/world.h"
#include "win32/layer_testing.h"
#include "writer/domain/embedded_mcu_database.h"
#include "writer/orchestration/flashing_orchestrator.h"
#include "writer/orchestration/phases.h"
#include "writer/protocol/isp_protocol_handler.h"

namespace {

using namespace writer;
using core::ErrorCode;
using core::Platform;
using std::chrono::milliseconds;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

// Collects the sleeps the shared simulated clock has recorded since its last ClearSleeps.
// duration_cast truncates each one, so a 2.5 ms sleep would read as 2 ms.
std::vector<milliseconds> RecordedWaits() {
  std::vector<milliseconds> waits;
  for (const auto wait : sim::World::Get().TheClock().Sleeps())
    waits.push_back(std::chrono::duration_cast<milliseconds>(wait));
  return waits;
}

// Builds a list of identical waits: Times(3, 500) is {500 ms, 500 ms, 500 ms}, and a count of 0
// means no sleep at all.
std::vector<milliseconds> Times(int count, int ms) { return std::vector<milliseconds>(count, milliseconds(ms)); }

// Gives each test a FlashingContext wired to nice mocks, so calls that no test sets up return
// their defaults, and starts from a clock with no recorded sleeps.
class Waits : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock belongs to the shared sim::World, so without this, sleeps from earlier tests would
    // show up in RecordedWaits.
    sim::World::Get().TheClock().ClearSleeps();
    context_.transport = transport_;
    context_.protocol = protocol_;
    // With 512-byte pages, the 1536-byte firmware used by PageWaits spans exactly three pages,
    // which is where the counts of 3 come from.
    ON_CALL(*protocol_, GetPageSize()).WillByDefault(Return(512));
  }

  std::shared_ptr<NiceMock<writer::test::MockTransport>> transport_ = std::make_shared<NiceMock<writer::test::MockTransport>>();
  std::shared_ptr<NiceMock<writer::test::MockIspProtocol>> protocol_ = std::make_shared<NiceMock<writer::test::MockIspProtocol>>();
  orchestration::FlashingContext context_;
};

// With every ISPSetISPMode call timing out, EnterIspMode(3) must record exactly three 500 ms waits
// and no other sleep.
TEST_F(Waits, IspEntryWaits500MsBetweenAttemptsOnly) {
  protocol::IspProtocolHandler handler(transport_);
  ON_CALL(*transport_, ISPSetISPMode(_, _, _, _, _)).WillByDefault(Return(ErrorCode::I2cTimeout));
  handler.EnterIspMode(3);
  EXPECT_EQ(RecordedWaits(), Times(3, 500));
}

// When the answer is 0xA200 every time, the phase records four 500 ms waits and nothing else. When
// 0xA200 comes once and then 0xA870, it records one 500 ms wait followed by one 800 ms wait.
TEST_F(Waits, McuLookupWaits500MsBetweenRoundsAnd800MsAfterAFind) {
  auto mcus = std::make_shared<domain::EmbeddedMcuDatabase>();
  mcus->Initialize();
  context_.mcuDatabase = mcus;
  orchestration::DetectInterfacePhase phase;
  EXPECT_CALL(*protocol_, GetMcuId()).WillRepeatedly(Return(0xA200));
  phase.Execute(context_);
  EXPECT_EQ(RecordedWaits(), Times(4, 500));

  sim::World::Get().TheClock().ClearSleeps();
  EXPECT_CALL(*protocol_, GetMcuId()).WillOnce(Return(0xA200)).WillRepeatedly(Return(0xA870));
  phase.Execute(context_);
  EXPECT_EQ(RecordedWaits(), (std::vector<milliseconds>{milliseconds(500), milliseconds(800)}));
}

class PageWaits : public Waits {
 protected:
  void SetUp() override {
    Waits::SetUp();
    context_.flash = domain::MakeDefaultFlashInfo(0xEF, 0x40, 0x15);
    domain::FirmwareData firmware;
    firmware.data.assign(1536, 0);  // three pages of zeros, whose sum the mock's 0 matches
    firmware.size = 1536;
    firmware.format = domain::FirmwareFormat::Bin;
    context_.firmware = firmware;
  }
  orchestration::ExecuteFlashingPhase phase_;
};

// Only Intel, NVIDIA and AMD may pause, for 2 ms after each of the three pages; the other
// platforms must record nothing. The streamed value names the failing platform.
TEST_F(PageWaits, PagesWait2MsOnlyOnGraphicsDriverPlatforms) {
  for (const auto platform : {Platform::Intel, Platform::NVIDIA, Platform::AMD, Platform::USB_Cypress,
                              Platform::USB_FTDI, Platform::UART}) {
    sim::World::Get().TheClock().ClearSleeps();
    // In gMock a later ON_CALL takes precedence, so each iteration's GetType answer replaces the
    // previous one.
    ON_CALL(*transport_, GetType()).WillByDefault(Return(platform));
    ASSERT_EQ(phase_.Execute(context_), ErrorCode::Success);
    const bool driver = platform == Platform::Intel || platform == Platform::NVIDIA || platform == Platform::AMD;
    EXPECT_EQ(RecordedWaits(), Times(driver ? 3 : 0, 2)) << static_cast<int>(platform);
  }
}

// Windows would stretch a 2 ms Sleep to a tick of its 15.6 ms timer: each
// pause waits on a high-resolution timer, made for the programming alone and
// closed on every way out. Where Windows cannot make one (before Windows 10
// 1803 it refuses the flag) or it cannot be set, the pause is a Sleep.
TEST_F(PageWaits, PausesWaitOnAHighResolutionTimerClosedOnEveryWayOut) {
  // The defaults describe the plain case: writes and sums succeed, one timer is open at every page
  // call, and SetWaitableTimer is called for each pause.
  struct Case {
    const char* what;
    Platform platform;
    std::vector<sim::FaultRule> faults;
    ErrorCode write = ErrorCode::Success;
    ErrorCode checksum = ErrorCode::Success;
    std::size_t timersDuringThePages = 1;
    bool timerSet = true;
  };
  const Case cases[] = {
      {"Intel", Platform::Intel, {}},
      {"NVIDIA", Platform::NVIDIA, {}},
      {"AMD", Platform::AMD, {}},
      {"failed writes end the phase", Platform::AMD, {}, ErrorCode::I2cTimeout},
      {"failed sums end it after their pauses", Platform::NVIDIA, {}, ErrorCode::Success, ErrorCode::I2cTimeout},
      {"no high-resolution timer", Platform::Intel, {{"kernel32.CreateWaitableTimerExW", 0, 0, "87"}},
       ErrorCode::Success, ErrorCode::Success, 0, false},
      {"a timer that cannot be set", Platform::AMD, {{"kernel32.SetWaitableTimer", 0, 0, "fail"}}},
      {"no pause", Platform::USB_Cypress, {}, ErrorCode::Success, ErrorCode::Success, 0, false},
  };
  for (const auto& c : cases) {
    sim::Faults& faults = sim::World::Get().TheFaults();
    faults.Clear();
    for (const auto& fault : c.faults) faults.Add(fault);
    sim::World::Get().TheClock().ClearSleeps();
    // Counts the open waitable timers at each WritePage and GetChecksum call, showing whether a
    // timer is alive during the programming.
    std::vector<std::size_t> timersOpen;
    ON_CALL(*transport_, GetType()).WillByDefault(Return(c.platform));
    ON_CALL(*protocol_, WritePage(_, _)).WillByDefault([&](auto, auto) {
      timersOpen.push_back(winapi::OpenWaitableTimers());
      return c.write;
    });
    ON_CALL(*protocol_, GetChecksum(_, _)).WillByDefault([&](auto, auto) {
      timersOpen.push_back(winapi::OpenWaitableTimers());
      // A failed sum is returned as the error; otherwise the answer is 0, which matches the
      // zero-filled firmware.
      if (c.checksum != ErrorCode::Success) return core::Result<std::uint16_t>(std::unexpected(c.checksum));
      return core::Result<std::uint16_t>(0);
    });
    const bool succeeds = c.write == ErrorCode::Success && c.checksum == ErrorCode::Success;
    EXPECT_EQ(phase_.Execute(context_) == ErrorCode::Success, succeeds) << c.what;

    // Without at least one page call, the equality below would compare two empty vectors and pass
    // trivially.
    ASSERT_FALSE(timersOpen.empty()) << c.what;
    EXPECT_EQ(timersOpen, std::vector<std::size_t>(timersOpen.size(), c.timersDuringThePages)) << c.what;
    // Three pages, or one page's three attempts, each written and paused
    // after; a write that fails is not.
    const int pauses = c.platform != Platform::USB_Cypress && c.write == ErrorCode::Success ? 3 : 0;
    EXPECT_EQ(RecordedWaits(), Times(pauses, 2)) << c.what;
    // When no timer could be created, the pauses fall back to Sleep and SetWaitableTimer is never
    // reached. A timer that cannot be set is still called once per pause.
    EXPECT_EQ(faults.CallsAt("kernel32.SetWaitableTimer"), c.timerSet ? pauses : 0) << c.what;
    // Whatever the outcome, every timer must be closed once Execute returns.
    EXPECT_EQ(winapi::OpenWaitableTimers(), 0u) << c.what;
  }
  // Fault rules live in the shared world, so the last case's rule must not reach later tests.
  sim::World::Get().TheFaults().Clear();
}

class FailingPhase final : public orchestration::PhaseHandlerBase {
 public:
  FailingPhase() : PhaseHandlerBase("Failing", orchestration::FlashingPhase::Erasing, false) {}
  ErrorCode Execute(orchestration::FlashingContext&) override { return ErrorCode::EraseFailed; }
};

// A single phase that always fails must leave exactly two 100 ms waits and no other sleep.
TEST_F(Waits, RetriesWait100MsBetweenRuns) {
  orchestration::FlashingOrchestrator orchestrator;
  orchestrator.AddPhase(std::make_unique<FailingPhase>());
  orchestrator.Run();
  EXPECT_EQ(RecordedWaits(), Times(2, 100));
}

}  // namespace
