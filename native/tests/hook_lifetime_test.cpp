// The hook thread and the object it serves: destroying the object stops the
// thread, so that no event reaches a destroyed object.
#include <gtest/gtest.h>

#include <optional>

#include "desktop_fixture.h"
#include "hook_events.h"
#include "hook_thread.h"
#include "monitor_devices.h"
#include "monitors.h"

namespace {

std::optional<QLMMonitors> g_monitors;
int g_windowChanges = 0;

void CountWindowChange(std::wstring, std::wstring) { ++g_windowChanges; }
void RunHookOnTheLocalObject() { g_monitors->SetWinHook(CountWindowChange); }

class HookLifetime : public test::SimulatedDesktop {};

TEST_F(HookLifetime, DestroyingTheObjectStopsItsThread) {
  g_monitors.emplace();
  StartHookThread(*g_monitors, RunHookOnTheLocalObject);
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"Tool");
  EXPECT_EQ(g_windowChanges, 1);
  g_monitors.reset();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  EXPECT_EQ(CurrentHookInstance(), nullptr);
  test::Focus(L"\u753B\u56FE");
  EXPECT_EQ(g_windowChanges, 1);
}

TEST_F(HookLifetime, DestroyingAnotherObjectClearsTheInstanceButLeavesTheThread) {
  g_monitors.emplace();
  StartHookThread(*g_monitors, RunHookOnTheLocalObject);
  ASSERT_TRUE(test::HookThreadRuns());
  { QLMMonitors other; }
  EXPECT_EQ(CurrentHookInstance(), nullptr);
  EXPECT_NE(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  StopHookThread();
  EXPECT_EQ(FindWindowW(L"HiddenMsgWnd", nullptr), nullptr);
  g_monitors.reset();
}

}  // namespace

namespace {

TEST(MonitorDevices, AreTheConnectedMonitorsByName) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": [{"description": "GPU", "outputs": [
    {"monitors": [{"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "name": "QLM 27 Pro"},
                  {"device_id": "MONITOR\\ABC0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002", "attached": false}]},
    {"monitors": [{"device_id": "MONITOR\\DEF0002\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003"}]}]}]}})"),
            "");
  EXPECT_EQ(ListMonitorDeviceNames(), (std::vector<std::wstring>{L"QLM 27 Pro", L"Generic PnP Monitor"}));
}

TEST(MonitorDevices, AFailedListingIsReportedAndEmpty) {
  ASSERT_EQ(sim::World::Get().LoadText(R"({"faults": [{"at": "setupapi.class_devs"}]})"), "");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(ListMonitorDeviceNames().empty());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "SetupDiGetClassDevs failed.\n");
}

}  // namespace
