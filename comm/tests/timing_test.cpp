// The waits of the backends, on the simulated PC's virtual clock.
#include <gtest/gtest.h>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using namespace std::chrono_literals;

// Each test starts on a machine with one AMD adapter driving one scaler display, and Sleeps
// returns the waits the simulated clock has recorded so far.
class Timing : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Q27")})}));
  }
  std::vector<sim::Clock::Duration> Sleeps() const { return sim::World::Get().TheClock().Sleeps(); }
  // A settings file whose path each test hands to the plug-in it loads.
  test::Settings settings_;
};

TEST_F(Timing, DpcdLinkPausesAfterEachSuccessfulWriteAndRead) {
  settings_.Write("[DpcdLink]\nAUX_WaitDelayTimeAfterSendData=1\nAUX_DelayTime=5\nAUX_NeedRetry=0\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  dpcd.SetSettingFilePath(settings_.Path().c_str());
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  BYTE data[10] = {};
  // Cleared after InitialDev, so only the transfers' own waits are counted.
  sim::World::Get().TheClock().ClearSleeps();
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 10, data), COMM_OK);
  // With AUX_NeedRetry=0 the successful write waits once, for the 5 ms of AUX_DelayTime.
  EXPECT_EQ(Sleeps(), std::vector<sim::Clock::Duration>{5ms});
  ASSERT_EQ(dpcd.I2CRead(0x94, 0x10, 10, data), COMM_OK);
  ASSERT_EQ(dpcd.I2CWordWrite(0x94, 0x10, 2, data), COMM_OK);
  ASSERT_EQ(dpcd.NativeRead(0x400, 3, data), COMM_OK);
  EXPECT_EQ(dpcd.I2CWrite(0x50, 0x10, 1, data), ERR_AUX_WRITE);
  // Four more calls, including a write to 0x50 that fails with ERR_AUX_WRITE, add just one more 5
  // ms wait.
  EXPECT_EQ(Sleeps(), (std::vector<sim::Clock::Duration>{5ms, 5ms}));
}

TEST_F(Timing, ANegativeDelayDoesNotWaitForEver) {
  // No InitialDev and no ClearSleeps here, so the empty list shows that nothing waited since the
  // machine was loaded, not even the write, when AUX_DelayTime is -1.
  settings_.Write("[DpcdLink]\nAUX_WaitDelayTimeAfterSendData=1\nAUX_DelayTime=-1\n");
  test::Plugin dpcd(L"DpcdLink.dll");
  dpcd.SetSettingFilePath(settings_.Path().c_str());
  BYTE data[1] = {};
  ASSERT_EQ(dpcd.I2CWrite(0x94, 0x10, 1, data), COMM_OK);
  EXPECT_TRUE(Sleeps().empty());
}

// Unlike the AMD backend's, the NVIDIA write pauses whatever the write's
// result, so a failed write is resent DelayTime later, not back to back.
TEST_F(Timing, NvidiaWritesPauseAfterSendingAndANegativeDelayNotAtAll) {
  // Replaces the fixture's AMD machine, so these writes go through the NVIDIA backend.
  test::LoadMachine(test::Machine({test::NvidiaAdapter({test::ScalerDisplay("KVN Q27")})}));
  struct Row {
    const char* delay;
    const char* retries;
    BYTE slave;  // 0x50: no slave answers
    DWORD code;
    std::vector<sim::Clock::Duration> sleeps;
  };
  for (const Row& row : {Row{"5", "AUX_NeedRetry=0\n", 0x94, COMM_OK, {5ms}},
                         Row{"-1", "AUX_NeedRetry=0\n", 0x94, COMM_OK, {}},
                         Row{"5", "AUX_NeedRetry=1\nAUX_RetryLimit=2\n", 0x50, ERR_AUX_WRITE, {5ms, 5ms}}}) {
    settings_.Write(std::string("[DpcdLink]\nAUX_WaitDelayTimeAfterSendData=1\nAUX_DelayTime=") + row.delay + "\n" +
                    row.retries);
    test::Plugin dpcd(L"DpcdLink.dll");
    dpcd.SetSettingFilePath(settings_.Path().c_str());
    ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
    // Waits made by InitialDev are dropped, so each row's list holds only the write's waits.
    sim::World::Get().TheClock().ClearSleeps();
    BYTE data[1] = {};
    ASSERT_EQ(dpcd.I2CWrite(row.slave, 0x10, 1, data), row.code);
    // The message names the row that failed, since all three rows run in one test.
    EXPECT_EQ(Sleeps(), row.sleeps) << "DelayTime " << row.delay << ", slave " << int{row.slave};
  }
}

TEST_F(Timing, DdcLinkWaitsTwoMillisecondsBetweenTheAddressAndTheData) {
  test::Plugin ddc(L"DdcLink.dll");
  ddc.SetSettingFilePath(settings_.Path().c_str());
  ASSERT_EQ(ddc.InitialDev(), COMM_OK);
  // Recorded calls are forgotten, so the two "adl" calls counted below are the read's own, one for
  // the address and one for the data.
  test::ForgetRecorded();
  BYTE data[4] = {};
  ASSERT_EQ(ddc.I2CRead(0x94, 0x10, 4, data), COMM_OK);
  const auto calls = sim::World::Get().TheRecorder().CallsOf("adl");
  ASSERT_EQ(calls.size(), 2u);
  // On the simulated clock: two milliseconds of counter reads, a microsecond each.
  const auto between = calls[1].at - calls[0].at;
  // The gap must be more than 2 ms and less than 3 ms, so a wait that is missing or doubled would
  // fail.
  EXPECT_GT(between, 2ms);
  EXPECT_LT(between, 3ms);
}

}  // namespace
