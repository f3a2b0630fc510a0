// The physical monitors of a display monitor and their standard MCCS side.
#include <lowlevelmonitorconfigurationapi.h>
#include <physicalmonitorenumerationapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

// One output with two active monitors and an inactive one, and one whose
// monitor has no DDC/CI side.
constexpr char kPhysicalMonitorsMachine[] = R"x({"displays": {"adapters": [
  {"description": "Intel(R) UHD Graphics 770", "outputs": [{"monitors": [
    {"device_id": "MONITOR\\ABC0001\\{g}\\1", "name": "Left", "vcp": [{"code": "0x10", "value": 40, "max": 80}],
     "capabilities": "(vcp(10))"},
    {"device_id": "MONITOR\\ABC0002\\{g}\\2", "active": false},
    {"device_id": "MONITOR\\ABC0003\\{g}\\3", "name": "Right"}]}]},
  {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [
    {"device_id": "MONITOR\\ABC0004\\{g}\\4", "ddcci": false}]}]}]}})x";

// EnumDisplayMonitors callback: the LPARAM carries the std::vector<HMONITOR> to append to, and
// returning TRUE lets enumeration go on to the last monitor.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
  return TRUE;
}

class PhysicalMonitors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sim::World::Get().LoadText(kPhysicalMonitorsMachine), "");
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&displays_)));
    // kPhysicalMonitorsMachine has two outputs with active monitors, giving two display monitors:
    // the Intel output first, then NVIDIA's.
    ASSERT_EQ(displays_.size(), 2u);
  }
  // Every test must destroy the physical monitors it obtains; any handle still open fails this
  // count.
  void TearDown() override { EXPECT_EQ(winapi::OpenPhysicalMonitors(), 0u); }

  // Asks for the count, then fills an array of exactly that size, since a shorter array is
  // refused.
  std::vector<PHYSICAL_MONITOR> Obtain(HMONITOR display) {
    DWORD count = 0;
    EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(display, &count));
    std::vector<PHYSICAL_MONITOR> monitors(count);
    EXPECT_TRUE(GetPhysicalMonitorsFromHMONITOR(display, count, monitors.data()));
    return monitors;
  }

  std::vector<HMONITOR> displays_;
};

TEST_F(PhysicalMonitors, AreTheActiveMonitorsOfTheOutput) {
  auto monitors = Obtain(displays_[0]);
  // The inactive ABC0002 gives no physical monitor, leaving Left and Right.
  ASSERT_EQ(monitors.size(), 2u);
  EXPECT_EQ(std::wstring(monitors[0].szPhysicalMonitorDescription), L"Left");
  EXPECT_EQ(std::wstring(monitors[1].szPhysicalMonitorDescription), L"Right");
  EXPECT_NE(monitors[0].hPhysicalMonitor, monitors[1].hPhysicalMonitor);
  // The two handles just obtained are the only ones open.
  EXPECT_EQ(winapi::OpenPhysicalMonitors(), 2u);

  MC_VCP_CODE_TYPE type = MC_MOMENTARY;
  DWORD current = 0, maximum = 0;
  ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(monitors[0].hPhysicalMonitor, 0x10, &type, &current, &maximum));
  EXPECT_EQ(type, MC_SET_PARAMETER);
  EXPECT_EQ(current, 40u);
  EXPECT_EQ(maximum, 80u);
  // Right's entry lists no VCP codes, so reading 0x10 fails with ERROR_NOT_SUPPORTED until the
  // code is set.
  EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(monitors[1].hPhysicalMonitor, 0x10, &type, &current, &maximum));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  ASSERT_TRUE(SetVCPFeature(monitors[1].hPhysicalMonitor, 0x10, 0x10005));
  // The value read back is 5, the low 16 bits of 0x10005; type and maximum may be null when only
  // the current value is wanted.
  ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(monitors[1].hPhysicalMonitor, 0x10, nullptr, &current, nullptr));
  EXPECT_EQ(current, 5u);

  DWORD length = 0;
  ASSERT_TRUE(GetCapabilitiesStringLength(monitors[0].hPhysicalMonitor, &length));
  // (vcp(10)) is nine characters, and the length counts the terminator too.
  EXPECT_EQ(length, 10u);
  std::string text(length, 'x');
  // One character less than the reported length is refused, not cut.
  EXPECT_FALSE(CapabilitiesRequestAndCapabilitiesReply(monitors[0].hPhysicalMonitor, text.data(), length - 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(CapabilitiesRequestAndCapabilitiesReply(monitors[0].hPhysicalMonitor, text.data(), length));
  // The buffer's whole length is compared, so the reply must end with its terminator.
  EXPECT_EQ(text, std::string("(vcp(10))") + '\0');

  ASSERT_TRUE(DestroyPhysicalMonitors(static_cast<DWORD>(monitors.size()), monitors.data()));
  // A destroyed handle is never another monitor's.
  EXPECT_FALSE(SetVCPFeature(monitors[0].hPhysicalMonitor, 0x10, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Destroying the same handle a second time fails.
  EXPECT_FALSE(DestroyPhysicalMonitor(monitors[0].hPhysicalMonitor));
}

TEST_F(PhysicalMonitors, AMonitorWithoutDdcCiDoesNotAnswer) {
  // NVIDIA's monitor has ddcci false: reads fail as a receive error and writes as a transmit
  // error.
  auto monitors = Obtain(displays_[1]);
  ASSERT_EQ(monitors.size(), 1u);
  DWORD current = 0;
  EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(monitors[0].hPhysicalMonitor, 0x10, nullptr, &current, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_I2C_ERROR_RECEIVING_DATA));
  EXPECT_FALSE(SetVCPFeature(monitors[0].hPhysicalMonitor, 0x10, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA));
  // Destroyed so TearDown's open count is zero.
  DestroyPhysicalMonitors(1, monitors.data());
}

TEST_F(PhysicalMonitors, RefuseAnUnknownDisplayAndAShortArray) {
  DWORD count = 7;
  EXPECT_FALSE(GetNumberOfPhysicalMonitorsFromHMONITOR(reinterpret_cast<HMONITOR>(0x1234), &count));
  // A failed call leaves count as it was.
  EXPECT_EQ(count, 7u);
  PHYSICAL_MONITOR one{};
  // The first display has two physical monitors, so an array of one is refused and nothing stays
  // open for TearDown to find.
  EXPECT_FALSE(GetPhysicalMonitorsFromHMONITOR(displays_[0], 1, &one));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
