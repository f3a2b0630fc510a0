// The session road: create, target, initialise, load, execute, deinitialise, destroy.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "scaler_machine.h"
#include "writer_module.h"

namespace {

using namespace writer::test;

// Collects what the session's progress and error callbacks deliver, so a test can check it after a
// call returns. SetUp registers one instance as the context of both callbacks.
struct Reports {
  std::vector<WriterCoreProgressInfo> progress;  // texts as they were when reported
  // Copies of phaseName and message taken while the callback runs, so the texts can be compared
  // after the run without relying on the pointers held in the stored progress copies.
  std::vector<std::string> names;
  std::vector<std::string> messages;
  // One entry per error callback, in arrival order. Several tests expect it to stay empty even
  // when a call returns an error code.
  std::vector<std::pair<WriterResult, std::string>> errors;
  // Optional hook, run after a report is stored, that lets a test act in the middle of a run. It
  // is left empty unless a test sets it.
  std::function<void(const WriterCoreProgressInfo&)> onProgress;
};

// The context must be the Reports that SetUp registered. The hook runs last, so it sees its own
// report already recorded.
void __cdecl CollectProgress(const WriterCoreProgressInfo* info, void* context) {
  auto& reports = *static_cast<Reports*>(context);
  reports.progress.push_back(*info);
  reports.names.emplace_back(info->phaseName);
  reports.messages.emplace_back(info->message);
  if (reports.onProgress) reports.onProgress(*info);
}

void __cdecl CollectError(WriterResult code, const char* message, void* context) {
  static_cast<Reports*>(context)->errors.emplace_back(code, message);
}

class Session : public ::testing::Test {
 protected:
  // The scaler is configured before the session exists, and both callbacks are registered before
  // any test body runs, so every report from the first call on lands in reports_.
  void SetUp() override {
    UseScaler({});
    session_ = writer_.CreateSession();
    ASSERT_NE(session_, nullptr);
    writer_.SetProgressCallback(session_, &CollectProgress, &reports_);
    writer_.SetErrorCallback(session_, &CollectError, &reports_);
  }
  // Tests that destroy the session themselves set session_ to nullptr first. The SessionHandle
  // test shows that destroying a null session is accepted.
  void TearDown() override { writer_.DestroySession(session_); }

  ::test::ScratchFolder folder_{writer_test::ScratchName(L"writer")};
  WriterModule writer_;
  WriterCoreSession session_ = nullptr;
  Reports reports_;
};

// Flashes the same file by the one-call road and then by the session road. The two runs must leave
// identical flash.
TEST_F(Session, GivesTheSameFlashAsTheOneCallRoad) {
  const std::vector<std::uint8_t> image = TestImage(150 * 1024, 3);
  const std::string path = WriteFile(folder_, L"fw.img", ImgFile(image));
  ASSERT_EQ(writer_.UpdateFirmware(0, path.c_str(), nullptr, nullptr), WRITER_SUCCESS);
  const std::vector<std::uint8_t> oneCall = sim::NvtLibrary::Get().FlashContent();
  // Configures the scaler again with the same empty description, so the session road starts from
  // the same setup as the one-call run.
  UseScaler({});

  EXPECT_EQ(writer_.SetTargetDevice(session_, 0), WRITER_SUCCESS);
  EXPECT_EQ(writer_.Initialize(session_), WRITER_SUCCESS);
  // The phase values these calls leave behind are 1 after Initialize, 4 after DetectInterface, 13
  // after ExecuteFlashing, 11 after ValidateResult and 0 after Deinitialize.
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 1);
  EXPECT_EQ(writer_.LoadRules(session_, nullptr), WRITER_SUCCESS);
  EXPECT_EQ(writer_.LoadFirmware(session_, path.c_str()), WRITER_SUCCESS);
  EXPECT_EQ(writer_.DetectInterface(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 4);
  EXPECT_EQ(writer_.CheckPermission(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.SetupResources(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.BackupData(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.ExecuteFlashing(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 13);
  EXPECT_EQ(writer_.ValidateResult(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 11);
  EXPECT_EQ(writer_.Deinitialize(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 0);
  EXPECT_EQ(writer_.GetLastError(session_), WRITER_SUCCESS);
  // The session is destroyed before the checks so that ModuleLoaded below reflects the state after
  // teardown. Nulling session_ keeps TearDown from destroying it a second time.
  writer_.DestroySession(session_);
  session_ = nullptr;

  EXPECT_EQ(sim::NvtLibrary::Get().FlashContent(), oneCall);
  EXPECT_TRUE(FlashHolds(image));
  EXPECT_FALSE(sim::NvtLibrary::Get().ModuleLoaded());
  EXPECT_TRUE(reports_.errors.empty());
}

// A 1000-byte image is written as two pages. The 33 reports match the one-call road's list, where
// report 25 appears as "Programming: Programmed page 2/2" at 86 percent.
TEST_F(Session, ReportsCarryThePublicPhaseAndTheirTexts) {
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(1000));
  writer_.SetTargetDevice(session_, 0);
  writer_.Initialize(session_);
  writer_.LoadFirmware(session_, path.c_str());
  ASSERT_EQ(writer_.ExecuteFlashing(session_), WRITER_SUCCESS);
  ASSERT_EQ(reports_.progress.size(), 33u);
  std::vector<int> phases;
  for (const auto& p : reports_.progress) phases.push_back(p.phase);
  // Phases 7 and 11 never appear in the reports, although BackupData and ValidateResult move the
  // current phase to those values when called on their own.
  EXPECT_EQ(phases, (std::vector<int>{1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 6, 6,
                                      6, 6, 8, 8, 8, 9, 9, 9, 9, 10, 10, 12, 12, 12, 12, 13}));
  EXPECT_EQ(reports_.names[25], "Programming");
  EXPECT_EQ(reports_.messages[25], "Programmed page 2/2");
  EXPECT_EQ(reports_.progress[25].current, 2u);
  EXPECT_EQ(reports_.progress[25].total, 2u);
  EXPECT_EQ(reports_.progress[25].overallPercent, 86);
}

// A 3000-byte image is programmed in six pages. The reader thread is started and joined inside the
// callback at page 3, so its reads happen while ExecuteFlashing is still running. Because of the
// join, the reference captures stay valid.
TEST_F(Session, StateCanBeReadFromAnotherThreadDuringTheRun) {
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(3000));
  writer_.SetTargetDevice(session_, 0);
  writer_.Initialize(session_);
  writer_.LoadFirmware(session_, path.c_str());
  // The -1 starting values show whether the reader thread ran at all.
  int running = -1, phase = -1;
  WriterResult lastError = -1;
  reports_.onProgress = [&](const WriterCoreProgressInfo& info) {
    if (std::string(info.message) != "Programmed page 3/6") return;
    std::thread reader([&] {
      running = writer_.IsRunning(session_);
      phase = writer_.GetCurrentPhase(session_);
      lastError = writer_.GetLastError(session_);
    });
    reader.join();
  };
  EXPECT_EQ(writer_.ExecuteFlashing(session_), WRITER_SUCCESS);
  EXPECT_EQ(running, 1);
  EXPECT_EQ(phase, 9);
  EXPECT_EQ(lastError, WRITER_SUCCESS);
  EXPECT_EQ(writer_.IsRunning(session_), 0);
}

// Without a LoadFirmware call, the run stops in the load phase. The phase then reads 14, and
// exactly one error report names the phase.
TEST_F(Session, ExecuteWithoutFirmwareFailsInLoadFirmware) {
  writer_.SetTargetDevice(session_, 0);
  writer_.Initialize(session_);
  EXPECT_EQ(writer_.ExecuteFlashing(session_), WRITER_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(writer_.GetLastError(session_), WRITER_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 14);
  EXPECT_EQ(reports_.errors,
            (std::vector<std::pair<WriterResult, std::string>>{{WRITER_ERR_FILE_NOT_FOUND, "Phase failed: Load Firmware"}}));
}

// The fault makes the flash-id command go unanswered once. The retry then succeeds and leaves
// phase 13, but GetLastError still returns the first failure.
TEST_F(Session, ALaterSuccessKeepsTheEarlierError) {
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(3000));
  writer_.SetTargetDevice(session_, 0);
  writer_.Initialize(session_);
  writer_.LoadFirmware(session_, path.c_str());
  AddFault("nvt.ISPSPICmd", 0, 1);  // the flash id goes unanswered once
  EXPECT_EQ(writer_.ExecuteFlashing(session_), WRITER_ERR_FLASH_NOT_FOUND);
  EXPECT_EQ(reports_.errors.size(), 1u);
  EXPECT_EQ(writer_.RetryPhase(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetLastError(session_), WRITER_ERR_FLASH_NOT_FOUND);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 13);
}

// Before SetTargetDevice, connection-dependent calls fail without any error report. A failed
// Initialize still sets the phase to 14.
TEST_F(Session, CallsBeforeATargetOrAConnectionFail) {
  EXPECT_EQ(writer_.Initialize(session_), WRITER_ERR_NOT_CONNECTED);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 14);
  EXPECT_EQ(writer_.IsRunning(session_), 0);
  EXPECT_EQ(writer_.DetectInterface(session_), WRITER_ERR_NOT_CONNECTED);
  EXPECT_EQ(writer_.SetupResources(session_), WRITER_ERR_NOT_CONNECTED);
  EXPECT_EQ(writer_.SetTargetDevice(session_, 0), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 14);  // targeting leaves the phase alone
  // A target alone is not a connection. Initialize has not been called since the target was set,
  // so DetectInterface still fails.
  EXPECT_EQ(writer_.DetectInterface(session_), WRITER_ERR_NOT_CONNECTED);
  EXPECT_TRUE(reports_.errors.empty());
}

// Calls named after a phase move the current phase even with no target set: 2, 5, 7 and 11.
TEST_F(Session, PhaseNamedCallsMoveThePhase) {
  EXPECT_EQ(writer_.LoadRules(session_, nullptr), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 2);
  EXPECT_EQ(writer_.CheckPermission(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 5);
  EXPECT_EQ(writer_.BackupData(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 7);
  EXPECT_EQ(writer_.ValidateResult(session_), WRITER_SUCCESS);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 11);
  const std::string rules = WriteFile(folder_, L"rules.json", {'{', '}'});
  EXPECT_EQ(writer_.LoadRules(session_, rules.c_str()), WRITER_SUCCESS);
  const std::string missing = writer_test::Narrow(folder_ / L"missing");
  EXPECT_EQ(writer_.LoadRules(session_, missing.c_str()), WRITER_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(writer_.GetCurrentPhase(session_), 14);
  // A null path is refused as a parameter error. A missing file gives file-not-found, and an empty
  // file gives a format error that GetLastError then returns.
  EXPECT_EQ(writer_.LoadFirmware(session_, nullptr), WRITER_ERR_INVALID_PARAMETER);
  EXPECT_EQ(writer_.LoadFirmware(session_, missing.c_str()), WRITER_ERR_FILE_NOT_FOUND);
  const std::string empty = WriteFile(folder_, L"empty.bin", {});
  EXPECT_EQ(writer_.LoadFirmware(session_, empty.c_str()), WRITER_ERR_INVALID_FILE_FORMAT);
  EXPECT_EQ(writer_.GetLastError(session_), WRITER_ERR_INVALID_FILE_FORMAT);
}

// Once retargeting fails, the session must not fall back to the display found earlier.
// ExecuteFlashing reports not-connected, and ISP mode is never entered.
TEST_F(Session, AFailedRetargetDoesNotFlashTheDisplayFoundBefore) {
  const std::string path = WriteFile(folder_, L"fw.bin", TestImage(3000));
  ASSERT_EQ(writer_.SetTargetDevice(session_, 0), WRITER_SUCCESS);
  ASSERT_EQ(writer_.LoadFirmware(session_, path.c_str()), WRITER_SUCCESS);
  sim::NvtSetup gone = {};
  gone.links = {{2, false, false}};  // the display stops answering
  sim::NvtLibrary::Get().Configure(gone);
  EXPECT_EQ(writer_.SetTargetDevice(session_, 0), WRITER_ERR_NO_DISPLAY_FOUND);
  EXPECT_EQ(writer_.ExecuteFlashing(session_), WRITER_ERR_NOT_CONNECTED);
  EXPECT_EQ(writer_test::CallsOf("ISPSetISPMode"), 0);
}

// A null handle makes every call that returns a result code report an invalid session.
// GetCurrentPhase and IsRunning return 0, and DestroySession returns normally.
TEST(SessionHandle, NullIsAnInvalidSession) {
  WriterModule writer;
  WriterCoreSession none = nullptr;
  EXPECT_EQ(writer.SetProgressCallback(none, nullptr, nullptr), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.SetErrorCallback(none, nullptr, nullptr), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.SetTargetDevice(none, 0), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.Initialize(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.LoadRules(none, nullptr), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.LoadFirmware(none, "x"), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.DetectInterface(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.CheckPermission(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.SetupResources(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.BackupData(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.ExecuteFlashing(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.RetryPhase(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.ValidateResult(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.Deinitialize(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.GetLastError(none), WRITER_ERR_INVALID_SESSION);
  EXPECT_EQ(writer.GetCurrentPhase(none), 0);
  EXPECT_EQ(writer.IsRunning(none), 0);
  writer.DestroySession(none);
}

}  // namespace
