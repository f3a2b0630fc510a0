/*
 * Drives FlashingOrchestrator through scripted phases to pin its run loop. Phases run in the order
 * added, and a failing phase is retried only through the retry strategy and only for certain
 * codes. A final failure or a Cancel ends the run, and optional phases can be skipped. Progress
 * reports are checked for their phase names and for an overall percent that climbs from each
 * phase's start and never falls within one run. The last test registers the real phase list over
 * mock devices and reads the order taken back from the log.
 */
#include "writer/orchestration/flashing_orchestrator.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "mocks.h"
#include "writer_test_support.h"

namespace {

using namespace writer;
using core::ErrorCode;
using orchestration::FlashingContext;
using orchestration::FlashingOrchestrator;
using orchestration::FlashingPhase;
using orchestration::ProgressInfo;

// A phase that answers a script of codes, one per run (the last one repeats).
class ScriptedPhase final : public orchestration::PhaseHandlerBase {
 public:
  ScriptedPhase(std::string name, FlashingPhase phase, std::vector<ErrorCode> script, bool optional = false)
      : PhaseHandlerBase(std::move(name), phase, optional), script_(std::move(script)) {}

  // runs is counted before the lookup, so run n answers script_[n - 1] until the script runs out,
  // and then its last code repeats: {I2cNack, I2cNack, Success} fails twice and then succeeds. The
  // script must hold at least one code. The phase report comes before `during`, so any report that
  // `during` makes follows it.
  ErrorCode Execute(FlashingContext& context) override {
    ++runs;
    context.ReportPhase(GetPhase());
    if (during) during(context);
    return script_[std::min(runs, script_.size()) - 1];
  }
  // Counted so that tests can show a failing run calls no Cleanup.
  ErrorCode Cleanup(FlashingContext&) override {
    ++cleanups;
    return ErrorCode::Success;
  }

  std::size_t runs = 0;
  int cleanups = 0;
  std::function<void(FlashingContext&)> during;

 private:
  std::vector<ErrorCode> script_;
};

class Orchestrator : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records every report and error of the fixture's orchestrator for the tests to inspect.
    orchestrator_.SetProgressCallback([this](const ProgressInfo& info) { reports_.push_back(info); });
    orchestrator_.SetErrorCallback(
        [this](ErrorCode code, const std::string& message) { errors_.emplace_back(code, message); });
  }

  // The orchestrator takes ownership, so the returned reference stays valid as long as
  // orchestrator_ lives.
  ScriptedPhase& Add(std::string name, FlashingPhase phase, std::vector<ErrorCode> script, bool optional = false) {
    auto owned = std::make_unique<ScriptedPhase>(std::move(name), phase, std::move(script), optional);
    ScriptedPhase& phaseRef = *owned;
    orchestrator_.AddPhase(std::move(owned));
    return phaseRef;
  }

  FlashingOrchestrator orchestrator_;
  std::vector<ProgressInfo> reports_;
  std::vector<std::pair<ErrorCode, std::string>> errors_;
};

struct RetryCase {
  std::vector<ErrorCode> script;
  std::size_t runs;
  ErrorCode result;
  std::vector<std::tuple<int, int, int>> retryCallbacks;
};

TEST_F(Orchestrator, RetriesRetryableCodesUpToThreeRunsInAll) {
  // Each row gives the script, the runs expected, Run's result and the (attempt, max, code)
  // triples the retry callback receives. A retryable code runs at most three times, and the
  // callback fires on the third failure too, although no fourth run follows. Non-retryable codes
  // run once with no callback.
  const RetryCase cases[] = {
      {{ErrorCode::I2cNack, ErrorCode::I2cNack, ErrorCode::Success}, 3, ErrorCode::Success, {{1, 3, 1004}, {2, 3, 1004}}},
      {{ErrorCode::ProgramFailed}, 3, ErrorCode::ProgramFailed, {{1, 3, 5002}, {2, 3, 5002}, {3, 3, 5002}}},
      {{ErrorCode::UnknownFlashType}, 1, ErrorCode::UnknownFlashType, {}},
      {{ErrorCode::InvalidFileFormat}, 1, ErrorCode::InvalidFileFormat, {}},
      {{ErrorCode::FlashNotFound}, 1, ErrorCode::FlashNotFound, {}},
  };
  for (const RetryCase& c : cases) {
    // A fresh orchestrator and strategy for each case keep runs and callbacks from one row out of
    // the next.
    FlashingOrchestrator orchestrator;
    auto owned = std::make_unique<ScriptedPhase>("Scripted", FlashingPhase::Programming, c.script);
    ScriptedPhase& phase = *owned;
    orchestrator.AddPhase(std::move(owned));
    auto strategy = std::make_unique<orchestration::DefaultRetryStrategy>();
    std::vector<std::tuple<int, int, int>> retryCallbacks;
    strategy->SetCallback([&](int attempt, int max, int code) { retryCallbacks.emplace_back(attempt, max, code); });
    orchestrator.SetRetryStrategy(std::move(strategy));
    std::vector<std::pair<ErrorCode, std::string>> errors;
    orchestrator.SetErrorCallback([&](ErrorCode code, const std::string& text) { errors.emplace_back(code, text); });

    EXPECT_EQ(orchestrator.Run(), c.result) << core::ToInt(c.script[0]);
    EXPECT_EQ(phase.runs, c.runs) << core::ToInt(c.script[0]);
    EXPECT_EQ(retryCallbacks, c.retryCallbacks) << core::ToInt(c.script[0]);
    if (c.result == ErrorCode::Success) {
      EXPECT_TRUE(errors.empty());
      EXPECT_EQ(orchestrator.GetCurrentPhase(), FlashingPhase::Completed);
    } else {
      // A final failure is reported once, naming the phase, and leaves the current phase at Error.
      EXPECT_EQ(errors, (std::vector<std::pair<ErrorCode, std::string>>{{c.result, "Phase failed: Scripted"}}));
      EXPECT_EQ(orchestrator.GetCurrentPhase(), FlashingPhase::Error);
    }
    EXPECT_FALSE(orchestrator.IsRunning());
  }
}

TEST_F(Orchestrator, RetriesAndTheFinalFailureAreLogged) {
  writer_test::LogFile log;
  // Flaky recovers on its third run, so Run moves on to Broken, whose failure ends it. The
  // fixture's orchestrator retries even though it was given no strategy.
  Add("Flaky", FlashingPhase::Programming, {ErrorCode::I2cNack, ErrorCode::I2cNack, ErrorCode::Success});
  Add("Broken", FlashingPhase::Deinitializing, {ErrorCode::ProgramFailed});
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::ProgramFailed);
  const std::string text = log.Text();
  for (const char* line : {
           "[warning] FlashingOrchestrator::ExecutePhaseWithRetry() - phase: Flaky failed, retrying in 100ms (attempt 1)",
           "[warning] FlashingOrchestrator::ExecutePhaseWithRetry() - phase: Flaky failed, retrying in 100ms (attempt 2)",
           "[warning] DefaultRetryStrategy::ShouldRetry() - max attempts reached (3)",
           "[error] FlashingOrchestrator::ExecutePhaseWithRetry() - phase: Broken failed, no more retries",
           "[error] FlashingOrchestrator::Run() - phase failed: Broken, error: 5002",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // The third failure gets no retry line; ShouldRetry logs the limit instead.
  EXPECT_EQ(text.find("retrying in 100ms (attempt 3)"), std::string::npos);
}

TEST(DefaultRetryStrategy, RetriesExactlyTheCodesASecondTryMayCure) {
  orchestration::DefaultRetryStrategy strategy;
  // Sweeps every int from -1 to 10000: exactly the nine listed codes are retryable at attempt 1,
  // and none at attempt 3, the maximum.
  for (int value = -1; value <= 10000; ++value) {
    const auto code = static_cast<ErrorCode>(value);
    const bool retryable = value == 1001 || value == 1003 || value == 1004 || value == 1005 || value == 2004 ||
                           value == 3005 || value == 5001 || value == 5002 || value == 5003;
    ASSERT_EQ(strategy.ShouldRetry(1, code), retryable) << value;
    ASSERT_FALSE(strategy.ShouldRetry(3, code)) << value;
  }
  // Attempt 0 is refused even for a retryable code.
  EXPECT_FALSE(strategy.ShouldRetry(0, ErrorCode::I2cTimeout));
  EXPECT_EQ(strategy.GetMaxAttempts(), 3);
  EXPECT_EQ(strategy.GetDelay(1), std::chrono::milliseconds(100));
}

TEST_F(Orchestrator, WithoutRetryStrategyAFailureEndsAtOnce) {
  ScriptedPhase& phase = Add("Scripted", FlashingPhase::Erasing, {ErrorCode::I2cTimeout});
  // Clearing the strategy removes the default one and leaves a single run.
  orchestrator_.SetRetryStrategy(nullptr);
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::I2cTimeout);
  EXPECT_EQ(phase.runs, 1u);
}

TEST_F(Orchestrator, AFailedPhaseEndsTheRunWithoutLaterPhasesOrCleanup) {
  ScriptedPhase& first = Add("First", FlashingPhase::Initializing, {ErrorCode::UnknownMcuType});
  ScriptedPhase& second = Add("Second", FlashingPhase::Deinitializing, {ErrorCode::Success});
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::UnknownMcuType);
  EXPECT_EQ(first.runs, 1u);
  EXPECT_EQ(second.runs, 0u);
  // A failed run cleans up no phase, neither the one that failed nor one that never ran.
  EXPECT_EQ(first.cleanups + second.cleanups, 0);
  // The last report is the failing phase's own last step.
  ASSERT_FALSE(reports_.empty());
  EXPECT_EQ(reports_.back().phase, FlashingPhase::Initializing);
}

TEST_F(Orchestrator, SuccessEndsWithOneReportAt100) {
  Add("Only", FlashingPhase::Programming, {ErrorCode::Success});
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::Success);
  // Expects one report from the phase itself and one for Completed, with current and total both 1.
  ASSERT_EQ(reports_.size(), 2u);
  const ProgressInfo& last = reports_.back();
  EXPECT_EQ(last.phase, FlashingPhase::Completed);
  EXPECT_EQ(last.phaseName, "Completed");
  EXPECT_EQ(last.current, 1u);
  EXPECT_EQ(last.total, 1u);
  EXPECT_EQ(last.overallPercent, 100);
  EXPECT_EQ(last.message, "Flashing completed successfully");
}

TEST_F(Orchestrator, AnEmptyPhaseListCompletesAtOnce) {
  // With no phases, Run still succeeds and sends only the Completed report.
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::Success);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].overallPercent, 100);
  EXPECT_EQ(orchestrator_.GetCurrentPhase(), FlashingPhase::Completed);
}

TEST_F(Orchestrator, ASecondRunWhileRunningIsRefusedAndChangesNothing) {
  ScriptedPhase& phase = Add("Outer", FlashingPhase::Erasing, {ErrorCode::Success});
  ErrorCode inner = ErrorCode::Success;
  phase.during = [&](FlashingContext&) {
    // The nested Run returns Unknown at once and leaves the outer run's running state and phase as
    // they were.
    inner = orchestrator_.Run();
    EXPECT_TRUE(orchestrator_.IsRunning());
    EXPECT_EQ(orchestrator_.GetCurrentPhase(), FlashingPhase::Erasing);
  };
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::Success);
  EXPECT_EQ(inner, ErrorCode::Unknown);
  EXPECT_EQ(phase.runs, 1u);
}

TEST_F(Orchestrator, CancelStopsBeforeTheNextPhase) {
  ScriptedPhase& first = Add("First", FlashingPhase::Initializing, {ErrorCode::Success});
  ScriptedPhase& second = Add("Second", FlashingPhase::Erasing, {ErrorCode::Success});
  first.during = [&](FlashingContext&) { orchestrator_.Cancel(); };
  // Cancel takes effect between phases: the current phase finishes and the next never starts. Run
  // returns Unknown with phase Error, but the error callback is not called.
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::Unknown);
  EXPECT_EQ(second.runs, 0u);
  EXPECT_EQ(orchestrator_.GetCurrentPhase(), FlashingPhase::Error);
  EXPECT_FALSE(orchestrator_.IsRunning());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Orchestrator, CancelBeforeRunHasNoEffect) {
  ScriptedPhase& phase = Add("Only", FlashingPhase::Initializing, {ErrorCode::Success});
  orchestrator_.Cancel();
  // Cancel outside a run is not remembered, so the next Run goes through.
  EXPECT_EQ(orchestrator_.Run(), ErrorCode::Success);
  EXPECT_EQ(phase.runs, 1u);
}

TEST_F(Orchestrator, OptionalPhasesRunUnlessSkipped) {
  ScriptedPhase& optional = Add("Optional", FlashingPhase::LoadingRules, {ErrorCode::Success}, true);
  ScriptedPhase& required = Add("Required", FlashingPhase::Erasing, {ErrorCode::Success});
  orchestrator_.Run();
  // The skip setting persists across runs, and only the optional phase is left out of the second
  // run.
  orchestrator_.SetSkipOptionalPhases(true);
  orchestrator_.Run();
  EXPECT_EQ(optional.runs, 1u);
  EXPECT_EQ(required.runs, 2u);
}

TEST_F(Orchestrator, OverallPercentNeverGoesBackWithinARunAndRestartsWithTheNext) {
  ScriptedPhase& phase = Add("Steps", FlashingPhase::Programming, {ErrorCode::Success});
  phase.during = [](FlashingContext& context) {
    context.ReportProgress(64, 128, "half");  // 58
    context.ReportPhase(FlashingPhase::Erasing);  // 18
    context.ReportProgress(0, 1, "back");         // 18
  };
  orchestrator_.Run();
  // The reports are the phase start at 31, then 58 for half of Programming, then Erasing and a
  // 0-of-1 step, which would be 18 but are held at 58, then Completed. Programming spans 31 to 86
  // (200 of 128 stops at 86), so 64 of 128 gives 31 + 55 × 64 / 128 = 58.5, kept as 58.
  ASSERT_EQ(reports_.size(), 5u);
  EXPECT_EQ(reports_[0].overallPercent, 31);
  EXPECT_EQ(reports_[1].overallPercent, 58);
  EXPECT_EQ(reports_[2].overallPercent, 58);
  EXPECT_EQ(reports_[2].phase, FlashingPhase::Erasing);
  EXPECT_EQ(reports_[3].overallPercent, 58);
  reports_.clear();
  // The high mark starts over with each run, so the next run's first report is 31 again.
  orchestrator_.Run();
  EXPECT_EQ(reports_[0].overallPercent, 31);
}

TEST_F(Orchestrator, ReportsCarryPhaseTextAndBothPercents) {
  ScriptedPhase& phase = Add("Steps", FlashingPhase::DetectingInterface, {ErrorCode::Success});
  phase.during = [](FlashingContext& context) { context.ReportProgress(2, 3, "Identifying MCU"); };
  orchestrator_.Run();
  ASSERT_GE(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].phaseName, "Detecting Interface");
  EXPECT_EQ(reports_[0].message, "Detecting Interface");
  EXPECT_EQ(reports_[0].current, 0u);
  EXPECT_EQ(reports_[0].total, 0u);
  // A phase report has zero current and total and uses the phase name as its message. 2 of 3 gives
  // a rounded phase percent of 67, while overall only moves from 5 to 8.
  EXPECT_EQ(reports_[0].overallPercent, 5);
  EXPECT_EQ(reports_[1].message, "Identifying MCU");
  EXPECT_EQ(reports_[1].phasePercent, 67);
  EXPECT_EQ(reports_[1].overallPercent, 8);
}

TEST(Progress, PercentsOfAStep) {
  using orchestration::OverallPercent;
  using orchestration::PhasePercent;
  using orchestration::PhaseStartPercent;
  EXPECT_EQ(OverallPercent(FlashingPhase::Programming, 64, 128), 58);
  EXPECT_EQ(OverallPercent(FlashingPhase::Programming, 0, 128), 31);
  EXPECT_EQ(OverallPercent(FlashingPhase::Programming, 200, 128), 86);
  // A zero total gives the phase start. Completed is 100, and Error and Idle are 0 whatever the
  // counts.
  EXPECT_EQ(OverallPercent(FlashingPhase::Erasing, 1, 0), 18);
  EXPECT_EQ(OverallPercent(FlashingPhase::Completed, 0, 5), 100);
  EXPECT_EQ(OverallPercent(FlashingPhase::Error, 5, 5), 0);
  EXPECT_EQ(OverallPercent(FlashingPhase::Idle, 5, 5), 0);
  EXPECT_EQ(OverallPercent(FlashingPhase::Validating, 1, 2), 50);
  EXPECT_EQ(OverallPercent(FlashingPhase::Validating, 3, 1), 44);  // 300 keeps its low 8 bits
  // PhasePercent rounds to the nearest whole number, caps at 100 and gives 0 for a zero total.
  EXPECT_EQ(PhasePercent(1, 3), 33);
  EXPECT_EQ(PhasePercent(2, 3), 67);
  EXPECT_EQ(PhasePercent(4, 3), 100);
  EXPECT_EQ(PhasePercent(1, 0), 0);
  EXPECT_EQ(PhaseStartPercent(FlashingPhase::Verifying), 86);
  EXPECT_EQ(PhaseStartPercent(FlashingPhase::Validating), 0);
  EXPECT_EQ(PhaseStartPercent(FlashingPhase::Completed), 100);
  EXPECT_EQ(PhaseStartPercent(FlashingPhase::Error), 0);
}

TEST(Progress, PhaseNames) {
  EXPECT_STREQ(orchestration::GetPhaseName(FlashingPhase::SettingUpResources), "Setting Up Resources");
  EXPECT_STREQ(orchestration::GetPhaseName(FlashingPhase::ValidatingTag), "Validating Tag");
  // Values outside the enum, such as 18 or -1, are named Unknown.
  EXPECT_STREQ(orchestration::GetPhaseName(static_cast<FlashingPhase>(18)), "Unknown");
  EXPECT_STREQ(orchestration::GetPhaseName(static_cast<FlashingPhase>(-1)), "Unknown");
}

// The phases' names, in the order the run takes them, from its log lines
// ("executing phase: " or "skipping phase: " + name).
std::vector<std::string> PhasesTaken(const std::string& log) {
  std::vector<std::string> taken;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // Strips a trailing carriage return so that CRLF logs match, then records the text after
    // either marker, with skips prefixed by "skip ".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const auto& [marker, prefix] : {std::pair<std::string, std::string>{"Run() - executing phase: ", ""},
                                         std::pair<std::string, std::string>{"Run() - skipping phase: ", "skip "}}) {
      const std::size_t at = line.find(marker);
      if (at != std::string::npos) taken.push_back(prefix + line.substr(at + marker.size()));
    }
  }
  return taken;
}

// One whole update over mock devices that answer every call with success
// (and a checksum of 0, which a page of zeros has).
TEST(RegisterPhases, AppendsTheNinePhasesInOrder) {
  struct Case {
    bool skipOptional;
    std::vector<std::string> taken;
    std::vector<int> reportedPhases;
  };
  // Backup Data is skipped in both rows; skipping optional phases also drops Load Rules and Check
  // Permission and their reports.
  const Case cases[] = {
      {false,
       {"Initialization", "Load Rules", "Load Firmware", "Detect Interface", "Check Permission", "Setup Resources",
        "skip Backup Data", "Execute Flashing", "Deinitialize"},
       {1, 2, 3, 4, 6, 7, 10, 11, 12, 15}},
      // Load Rules, Check Permission and Backup Data are the optional ones.
      {true,
       {"Initialization", "skip Load Rules", "Load Firmware", "Detect Interface", "skip Check Permission",
        "Setup Resources", "skip Backup Data", "Execute Flashing", "Deinitialize"},
       {1, 3, 4, 7, 10, 11, 12, 15}},
  };
  for (const Case& c : cases) {
    // NiceMock lets every unconfigured call return its type's default value without warnings;
    // GetPageSize is set to 512 because its default would be 0.
    auto transport = std::make_shared<::testing::NiceMock<writer::test::MockTransport>>();
    auto protocol = std::make_shared<::testing::NiceMock<writer::test::MockIspProtocol>>();
    ON_CALL(*protocol, GetPageSize()).WillByDefault(::testing::Return(512));
    orchestration::FlashingRequest request;
    request.firmware = domain::FirmwareData{std::vector<std::uint8_t>(512, 0), "", 0, domain::FirmwareFormat::Bin, 512};

    FlashingOrchestrator orchestrator;
    // RegisterPhases appends the nine phases; the transport, protocol and request are handed in
    // before Run.
    orchestrator.RegisterPhases();
    orchestrator.SetTransport(transport);
    orchestrator.SetProtocol(protocol);
    orchestrator.SetRequest(std::move(request));
    orchestrator.SetSkipOptionalPhases(c.skipOptional);
    std::vector<int> reportedPhases;
    orchestrator.SetProgressCallback([&](const ProgressInfo& info) {
      const int phase = static_cast<int>(info.phase);
      // Consecutive reports of the same phase are folded, so the list holds each phase change
      // once.
      if (reportedPhases.empty() || reportedPhases.back() != phase) reportedPhases.push_back(phase);
    });

    writer_test::LogFile log;
    ASSERT_EQ(orchestrator.Run(), ErrorCode::Success) << c.skipOptional;
    EXPECT_EQ(PhasesTaken(log.Text()), c.taken) << c.skipOptional;
    // The end of the run reports Completed.
    ASSERT_FALSE(reportedPhases.empty());
    EXPECT_EQ(reportedPhases.back(), static_cast<int>(FlashingPhase::Completed));
    reportedPhases.pop_back();
    EXPECT_EQ(reportedPhases, c.reportedPhases) << c.skipOptional;
  }
}

}  // namespace
