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

std::vector<milliseconds> RecordedWaits() {
  std::vector<milliseconds> waits;
  for (const auto wait : sim::World::Get().TheClock().Sleeps())
    waits.push_back(std::chrono::duration_cast<milliseconds>(wait));
  return waits;
}

std::vector<milliseconds> Times(int count, int ms) { return std::vector<milliseconds>(count, milliseconds(ms)); }

class Waits : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::World::Get().TheClock().ClearSleeps();
    context_.transport = transport_;
    context_.protocol = protocol_;
    ON_CALL(*protocol_, GetPageSize()).WillByDefault(Return(512));
  }

  std::shared_ptr<NiceMock<writer::test::MockTransport>> transport_ = std::make_shared<NiceMock<writer::test::MockTransport>>();
  std::shared_ptr<NiceMock<writer::test::MockIspProtocol>> protocol_ = std::make_shared<NiceMock<writer::test::MockIspProtocol>>();
  orchestration::FlashingContext context_;
};

TEST_F(Waits, IspEntryWaits500MsBetweenAttemptsOnly) {
  protocol::IspProtocolHandler handler(transport_);
  ON_CALL(*transport_, ISPSetISPMode(_, _, _, _, _)).WillByDefault(Return(ErrorCode::I2cTimeout));
  handler.EnterIspMode(3);
  EXPECT_EQ(RecordedWaits(), Times(3, 500));
}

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

TEST_F(PageWaits, PagesWait2MsOnlyOnGraphicsDriverPlatforms) {
  for (const auto platform : {Platform::Intel, Platform::NVIDIA, Platform::AMD, Platform::USB_Cypress,
                              Platform::USB_FTDI, Platform::UART}) {
    sim::World::Get().TheClock().ClearSleeps();
    ON_CALL(*transport_, GetType()).WillByDefault(Return(platform));
    ASSERT_EQ(phase_.Execute(context_), ErrorCode::Success);
    const bool driver = platform == Platform::Intel || platform == Platform::NVIDIA || platform == Platform::AMD;
    EXPECT_EQ(RecordedWaits(), Times(driver ? 3 : 0, 2)) << static_cast<int>(platform);
  }
}

// Windows would stretch each 2 ms pause to a tick of its 15.6 ms timer: the
// pauses run on a 1 ms timer, asked for by the programming alone and given
// back on every way out.
TEST_F(PageWaits, PausesRunOnAOneMillisecondTimerGivenBackOnEveryWayOut) {
  struct Case {
    Platform platform;
    ErrorCode write;
    std::vector<unsigned> duringThePages;
  };
  const Case cases[] = {
      {Platform::Intel, ErrorCode::Success, {1}},
      {Platform::NVIDIA, ErrorCode::Success, {1}},
      {Platform::AMD, ErrorCode::Success, {1}},
      {Platform::AMD, ErrorCode::I2cTimeout, {1}},      // a page that fails ends the phase
      {Platform::USB_Cypress, ErrorCode::Success, {}},  // no pause, so no finer timer
  };
  for (const auto& c : cases) {
    std::vector<std::vector<unsigned>> seen;
    ON_CALL(*transport_, GetType()).WillByDefault(Return(c.platform));
    ON_CALL(*protocol_, WritePage(_, _)).WillByDefault([&](auto, auto) {
      seen.push_back(winapi::RequestedTimerPeriods());
      return c.write;
    });
    ON_CALL(*protocol_, GetChecksum(_, _)).WillByDefault([&](auto, auto) {
      seen.push_back(winapi::RequestedTimerPeriods());  // just after the pause
      return core::Result<std::uint16_t>(0);
    });
    EXPECT_EQ(phase_.Execute(context_) == ErrorCode::Success, c.write == ErrorCode::Success);
    ASSERT_FALSE(seen.empty());
    for (const auto& periods : seen) EXPECT_EQ(periods, c.duringThePages) << static_cast<int>(c.platform);
    EXPECT_TRUE(winapi::RequestedTimerPeriods().empty()) << static_cast<int>(c.platform);
  }
  EXPECT_TRUE(winapi::RequestedTimerPeriods().empty());
}

class FailingPhase final : public orchestration::PhaseHandlerBase {
 public:
  FailingPhase() : PhaseHandlerBase("Failing", orchestration::FlashingPhase::Erasing, false) {}
  ErrorCode Execute(orchestration::FlashingContext&) override { return ErrorCode::EraseFailed; }
};

TEST_F(Waits, RetriesWait100MsBetweenRuns) {
  orchestration::FlashingOrchestrator orchestrator;
  orchestrator.AddPhase(std::make_unique<FailingPhase>());
  orchestrator.Run();
  EXPECT_EQ(RecordedWaits(), Times(2, 100));
}

}  // namespace
