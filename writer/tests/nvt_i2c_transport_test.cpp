/*
 * Exercises NvtI2cTransport against a simulated scaler and vendor library. Each test builds a
 * scene with LoadScaler or LoadMachine and may add faults to sim::World. It then drives the
 * transport and checks return codes, state and GetLastError, along with the library calls recorded
 * by the simulation and the lines in the log. Together the tests cover connecting on each
 * platform, and when the library module is loaded, shared and unloaded. They also cover the
 * retrying probe, argument checks on data calls, how library failures map to error codes, and
 * settings held before and after connecting.
 */
#include <gtest/gtest.h>

#include "nvt_test_support.h"
#include "writer/transport/nvt_i2c_transport.h"

namespace {

using writer::core::ErrorCode;
using writer::core::Platform;
using writer::core::TransportState;
using writer::transport::NvtI2cTransport;
using writer_test::CallsOf;
using writer_test::LoadScaler;
using writer_test::Nvt;

// One row per platform: the enum handed to the transport, the name GetPlatformName must return
// (also used as the test suffix), and whether the simulated link is DisplayPort.
struct PlatformCase {
  Platform platform;
  const char* name;
  bool displayPort;
};

// Lets GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class ConnectOnEachPlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(ConnectOnEachPlatform, ConnectsWhereTheScalerIsReached) {
  const auto& p = GetParam();
  // Builds the link description. For the NVIDIA row it reads {"platform": "NVIDIA",
  // "display_port": true}.
  LoadScaler(R"({"platform": ")" + std::string(p.name) + R"(", "display_port": )" +
             (p.displayPort ? "true" : "false") + "}");
  NvtI2cTransport transport(p.platform);
  EXPECT_EQ(transport.GetPlatformName(), p.name);
  EXPECT_EQ(transport.Connect(0), ErrorCode::Success);
  EXPECT_TRUE(transport.IsConnected());
  EXPECT_EQ(transport.GetState(), TransportState::Connected);
  EXPECT_EQ(transport.IsDisplayPort(), p.displayPort);
  EXPECT_EQ(transport.GetType(), p.platform);
  // The simulated library records the platform as an int, so the enum is compared by value.
  EXPECT_EQ(Nvt().ConnectedPlatform(), static_cast<int>(p.platform));
  EXPECT_EQ(CallsOf("Open"), 1);

  EXPECT_EQ(transport.Disconnect(), ErrorCode::Success);
  EXPECT_FALSE(transport.IsConnected());
  EXPECT_EQ(transport.GetState(), TransportState::Idle);
  EXPECT_EQ(CallsOf("Close"), 1);
  // Disconnect calls Close once but leaves the module loaded. Unloading is tied to the transport's
  // lifetime, as a later test shows.
  EXPECT_TRUE(Nvt().ModuleLoaded());  // a disconnected transport keeps the library
}

INSTANTIATE_TEST_SUITE_P(Platforms, ConnectOnEachPlatform,
                         ::testing::Values(PlatformCase{Platform::Intel, "Intel", false},
                                           PlatformCase{Platform::NVIDIA, "NVIDIA", true},
                                           PlatformCase{Platform::AMD, "AMD", true},
                                           PlatformCase{Platform::USB_Cypress, "USB_Cypress", false},
                                           PlatformCase{Platform::USB_FTDI, "USB_FTDI", false},
                                           PlatformCase{Platform::UART, "UART", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NvtTransport, APlatformThatReachesNoDisplayFailsAndKeepsTheLibrary) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  writer_test::LogFile log;
  // The scaler is reachable only on NVIDIA while this transport asks for Intel. DeviceConnect
  // answers 0 and Connect fails with state Error.
  NvtI2cTransport transport(Platform::Intel);
  EXPECT_EQ(transport.Connect(0), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.GetState(), TransportState::Error);
  EXPECT_EQ(transport.GetLastError(), ErrorCode::ConnectionFailed);
  EXPECT_TRUE(Nvt().ModuleLoaded());
  // Trying again goes straight to the library already loaded.
  EXPECT_EQ(transport.Connect(0), ErrorCode::ConnectionFailed);
  // The second Connect reuses the module already loaded: still one load, but DEVICEConnect has now
  // been called twice.
  EXPECT_EQ(Nvt().ModuleLoads(), 1);
  EXPECT_EQ(CallsOf("DEVICEConnect"), 2);
  EXPECT_NE(log.Text().find("[error] NvtI2cTransport::Connect() - DeviceConnect failed, result: 0"),
            std::string::npos);
}

TEST(NvtTransport, AFailedConnectAnswerFailsTheConnection) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  // Judging by the two results below, this fault makes only the first DEVICEConnect fail, so a
  // retry on the same transport succeeds.
  sim::World::Get().TheFaults().Add({"nvt.DEVICEConnect", 0, 1, "fail"});
  NvtI2cTransport transport(Platform::NVIDIA);
  EXPECT_EQ(transport.Connect(0), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.Connect(0), ErrorCode::Success);
}

TEST(NvtTransport, ConnectingAgainWhileConnectedCallsNothing) {
  LoadScaler(R"({"platform": "AMD"})");
  NvtI2cTransport transport(Platform::AMD);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  const auto calls = sim::World::Get().TheRecorder().Calls().size();
  EXPECT_EQ(transport.Connect(3), ErrorCode::Success);
  // An unchanged call count shows that Connect on a connected transport returns Success at once,
  // even with a different argument.
  EXPECT_EQ(sim::World::Get().TheRecorder().Calls().size(), calls);
}

TEST(NvtTransport, WithoutTheLibraryConnectFailsAndTriesAgainNextTime) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  writer_test::NoLibraryInReach noLibrary;
  writer_test::LogFile log;
  NvtI2cTransport transport(Platform::NVIDIA);
  EXPECT_EQ(transport.Connect(0), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.GetState(), TransportState::Error);
  EXPECT_EQ(transport.GetLastError(), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.Connect(0), ErrorCode::ConnectionFailed);
  // A failed load leaves nothing loaded, so each Connect tries to load again. The failure line
  // must appear twice in the log.
  EXPECT_EQ(Nvt().ModuleLoads(), 0);
  const std::string text = log.Text();
  const std::string failed = "[error] NvtI2cDll::Load() - LoadLibraryA failed, path: NvtI2C.dll, error: 126";
  const auto first = text.find(failed);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(failed, first + 1), std::string::npos);  // the second Connect loaded again
  EXPECT_NE(text.find("[error] NvtI2cTransport::Connect() - failed to load DLL: NvtI2C.dll"), std::string::npos);
}

struct MissingCase {
  const wchar_t* variant;
  const char* logged;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.logged; }

class LibraryWithoutARequiredFunction : public ::testing::TestWithParam<MissingCase> {};

// Each variant of the library lacks one of the two functions Load requires. Load logs which one is
// missing, unloads again, and DEVICEConnect is never reached.
TEST_P(LibraryWithoutARequiredFunction, IsUnloadedAgainAndTheConnectionFails) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  writer_test::LibraryVariant variant(GetParam().variant);
  writer_test::LogFile log;
  {
    NvtI2cTransport transport(Platform::NVIDIA);
    EXPECT_EQ(transport.Connect(0), ErrorCode::ConnectionFailed);
    EXPECT_EQ(transport.GetState(), TransportState::Error);
    EXPECT_EQ(CallsOf("DEVICEConnect"), 0);
  }
  const std::string text = log.Text();
  EXPECT_NE(text.find(std::string("[error] NvtI2cDll::Load() - critical functions not found ") + GetParam().logged),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[info] NvtI2cDll::Unload() - DLL unloaded"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, LibraryWithoutARequiredFunction,
    ::testing::Values(MissingCase{L"no_ddcci_cmd", "(deviceConnect: OK, ddcciCmd: MISSING)"},
                      MissingCase{L"no_device_connect", "(deviceConnect: MISSING, ddcciCmd: OK)"}),
    [](const auto& info) { return info.index == 0 ? std::string("NoDdcciCmd") : std::string("NoDeviceConnect"); });

TEST(NvtTransport, MissingOptionalFunctionsFailOnlyTheirOwnCalls) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  writer_test::LibraryVariant variant(L"required_only");
  writer_test::LogFile log;
  NvtI2cTransport transport(Platform::NVIDIA);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  EXPECT_EQ(transport.VerifyConnection(), ErrorCode::Success);

  std::uint8_t value = 0;
  // With ISPReadSRAM missing from the library, the call fails as I2cTimeout and sets the last
  // error. A missing WriteBytes fails as I2cNack instead.
  EXPECT_EQ(transport.ISPReadSRAM(0xF880, &value, 10), ErrorCode::I2cTimeout);
  EXPECT_EQ(transport.GetLastError(), ErrorCode::I2cTimeout);
  std::uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(transport.WriteBytes(0x6E, 0x00, data, 4), ErrorCode::I2cNack);
  // A missing SetSpeed is only logged. The transport still keeps 200 as its own setting.
  transport.SetI2cSpeed(200);  // only logged
  EXPECT_EQ(transport.GetI2cSpeed(), 200);
  EXPECT_EQ(transport.Disconnect(), ErrorCode::Success);  // no Close to call

  const std::string text = log.Text();
  for (const char* line : {"[info] NvtI2cDll::Load() - success, version: 0x0000",
                           "[error] NvtI2cDll::ISPReadSRAM() - function not loaded",
                           "[error] NvtI2cDll::WriteBytes() - function not loaded",
                           "[error] NvtI2cDll::SetSpeed() - setSpeed_ not loaded"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(NvtTransport, LogsTheVersionOnLoading) {
  LoadScaler(R"({"platform": "NVIDIA"})", R"("library_version": "0x1A2B")");
  writer_test::LogFile log;
  NvtI2cTransport transport(Platform::NVIDIA);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  // The version from the scene, "0x1A2B", is logged in lower-case hex.
  EXPECT_NE(log.Text().find("[info] NvtI2cDll::Load() - success, version: 0x1a2b"), std::string::npos);
}

TEST(NvtTransport, EachTransportLoadsTheLibraryAndFreesItWhenDestroyed) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  { NvtI2cTransport unused(Platform::NVIDIA); }
  // Construction alone loads nothing: the library is loaded only by Connect.
  EXPECT_EQ(Nvt().ModuleLoads(), 0);  // nothing is loaded before a connection

  for (int round = 1; round <= 3; ++round) {
    {
      NvtI2cTransport transport(Platform::NVIDIA);
      ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
      EXPECT_TRUE(Nvt().ModuleLoaded());
    }
    EXPECT_EQ(Nvt().ModuleLoads(), round);
    EXPECT_EQ(Nvt().ModuleUnloads(), round);
    // Destroying a connected transport disconnects it first (one Close per round) and then unloads
    // the module.
    EXPECT_EQ(CallsOf("Close"), round);  // destroyed while connected: disconnected first
  }

  // Two transports share the module: it goes when the last one does.
  auto first = std::make_unique<NvtI2cTransport>(Platform::NVIDIA);
  auto second = std::make_unique<NvtI2cTransport>(Platform::NVIDIA);
  ASSERT_EQ(first->Connect(0), ErrorCode::Success);
  ASSERT_EQ(second->Connect(0), ErrorCode::Success);
  first.reset();
  EXPECT_TRUE(Nvt().ModuleLoaded());
  second.reset();
  EXPECT_FALSE(Nvt().ModuleLoaded());
  // Four loads: three from the rounds above plus one here. The second transport's Connect reused
  // the module the first had loaded, and it was unloaded only when the second transport was
  // destroyed.
  EXPECT_EQ(Nvt().ModuleLoads(), 4);
}

TEST(NvtProbe, AnAnsweringDisplayVerifiesAtOnce) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  NvtI2cTransport transport(Platform::NVIDIA);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  // Clearing the recorder leaves only VerifyConnection's own calls to count.
  sim::World::Get().TheRecorder().Clear();
  EXPECT_EQ(transport.VerifyConnection(), ErrorCode::Success);
  EXPECT_EQ(transport.GetLastError(), ErrorCode::Success);
  const auto calls = sim::World::Get().TheRecorder().CallsOf("nvt");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].call, "DDCCICmd");
  // One DDCCICmd with this six-byte request, an 11-byte read and a delay of 100 is the whole probe
  // when the first answer is good. No sleep is taken.
  EXPECT_EQ(calls[0].detail, "write=[6E 51 82 01 00 00] read=11 delay=100");
  EXPECT_TRUE(sim::World::Get().TheClock().Sleeps().empty());
}

TEST(NvtProbe, ASilentDisplayIsAskedFiveTimes) {
  // Two ways to be silent: a link that never answers, or a fault that spoils each DDCCICmd reply.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"platform": "NVIDIA", "answers": false})", ""},
      {R"({"platform": "NVIDIA"})", R"({"at": "nvt.DDCCICmd", "effect": "bad_reply"})"},
  };
  for (const auto& [link, faults] : cases) {
    writer_test::LoadMachine(std::string(R"({"nvt_scaler": {"links": [)") + link + R"(]}, "faults": [)" + faults +
                             "]}");
    NvtI2cTransport transport(Platform::NVIDIA);
    ASSERT_EQ(transport.Connect(0), ErrorCode::Success) << link;
    EXPECT_EQ(transport.VerifyConnection(), ErrorCode::ConnectionFailed) << link;
    EXPECT_EQ(transport.GetLastError(), ErrorCode::ConnectionFailed) << link;
    EXPECT_EQ(CallsOf("DDCCICmd"), 5) << link;
    // Five tries, then ConnectionFailed. The transport still counts as connected.
    EXPECT_TRUE(transport.IsConnected()) << link;  // a failed probe leaves the state alone
  }
}

TEST(NvtProbe, ADisplayThatAnswersLateVerifiesOnALaterTry) {
  LoadScaler(R"({"platform": "AMD"})");
  // The first two DDCCICmd calls fail here, so the probe succeeds on its third try, within the
  // five allowed.
  sim::World::Get().TheFaults().Add({"nvt.DDCCICmd", 0, 2, "fail"});
  NvtI2cTransport transport(Platform::AMD);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  EXPECT_EQ(transport.VerifyConnection(), ErrorCode::Success);
  EXPECT_EQ(CallsOf("DDCCICmd"), 3);
}

TEST(NvtProbe, NeedsAConnection) {
  LoadScaler(R"({"platform": "AMD"})");
  NvtI2cTransport transport(Platform::AMD);
  EXPECT_EQ(transport.VerifyConnection(), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.GetLastError(), ErrorCode::ConnectionFailed);
  // Without a connection the probe fails at once and loads nothing.
  EXPECT_EQ(Nvt().ModuleLoads(), 0);
}

class NvtDataCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadScaler(R"({"platform": "NVIDIA"})");
    ASSERT_EQ(transport_.Connect(0), ErrorCode::Success);
  }
  NvtI2cTransport transport_{Platform::NVIDIA};
};

// Each bad buffer is refused with Unknown before any library call: a zero length, a null read
// buffer, a null write buffer, null data, and 0x10000 bytes, so the length limit lies below that.
TEST_F(NvtDataCalls, RefuseEmptyBuffersEvenWhenConnected) {
  std::uint8_t byte = 0;
  EXPECT_EQ(transport_.Write(&byte, 0), ErrorCode::Unknown);
  EXPECT_EQ(transport_.GetLastError(), ErrorCode::Unknown);
  EXPECT_EQ(transport_.Read(nullptr, 4), ErrorCode::Unknown);
  EXPECT_EQ(transport_.WriteRead(nullptr, 0, &byte, 1, 0), ErrorCode::Unknown);
  EXPECT_EQ(transport_.WriteBytes(0x6E, 0, nullptr, 1), ErrorCode::Unknown);
  std::vector<std::uint8_t> tooLong(0x10000);
  EXPECT_EQ(transport_.ReadBytes(0x6E, 0, tooLong.data(), 0x10000), ErrorCode::Unknown);
  EXPECT_EQ(CallsOf("DDCCICmd") + CallsOf("WriteBytes") + CallsOf("ReadBytes"), 0);
}

TEST_F(NvtDataCalls, CarryDdcciTrafficAndRegisterAccess) {
  const std::uint8_t request[] = {0x6E, 0x51, 0x82, 0x01, 0x10, 0x00};
  std::uint8_t reply[11] = {};
  EXPECT_EQ(transport_.WriteRead(request, 6, reply, 11, 40), ErrorCode::Success);
  EXPECT_EQ(reply[0], 0x6E);
  EXPECT_EQ(reply[1], 0x88);
  // The reply starts with 0x6E and 0x88, and its fifth byte repeats request[4], 0x10.
  EXPECT_EQ(reply[4], 0x10);

  // A write and a separate read make one exchange too.
  EXPECT_EQ(transport_.Write(request, 6), ErrorCode::Success);
  std::uint8_t later[11] = {};
  // A Write followed by a Read of 11 bytes returns the same reply as the WriteRead above.
  EXPECT_EQ(transport_.Read(later, 11), ErrorCode::Success);
  EXPECT_EQ(std::vector<std::uint8_t>(later, later + 11), std::vector<std::uint8_t>(reply, reply + 11));

  const std::uint8_t data[] = {0xAA, 0xBB};
  EXPECT_EQ(transport_.WriteBytes(0x94, 0x10, data, 2), ErrorCode::Success);
  std::uint8_t back[2] = {};
  EXPECT_EQ(transport_.ReadBytes(0x94, 0x10, back, 2), ErrorCode::Success);
  // Bytes written to register 0x10 at address 0x94 read back unchanged.
  EXPECT_EQ(back[1], 0xBB);
}

TEST_F(NvtDataCalls, LibraryFailuresAreTimeoutsOrNacks) {
  // This fault makes each transfer fail. The same failure is reported as I2cTimeout for Write but
  // as I2cNack for WriteBytes, and GetLastError follows each.
  sim::World::Get().TheFaults().Add({"nvt.transfer", 0, 0, "fail"});
  const std::uint8_t data[] = {0x6E, 0x51, 0x80, 0xBE};
  EXPECT_EQ(transport_.Write(data, 4), ErrorCode::I2cTimeout);
  EXPECT_EQ(transport_.GetLastError(), ErrorCode::I2cTimeout);
  EXPECT_EQ(transport_.WriteBytes(0x94, 0, data, 4), ErrorCode::I2cNack);
  EXPECT_EQ(transport_.GetLastError(), ErrorCode::I2cNack);
}

TEST(NvtIspCalls, WithoutAConnectionAnswer1001AndKeepTheLastError) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  NvtI2cTransport transport(Platform::NVIDIA);
  std::uint8_t value = 0;
  std::uint16_t word = 0;
  EXPECT_EQ(transport.ISPReadSRAM(0, &value, 10), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.ISPChipErase(20), ErrorCode::ConnectionFailed);
  EXPECT_EQ(transport.ISPGetChecksum(0, &word, 5), ErrorCode::ConnectionFailed);
  // ISP calls without a connection return ConnectionFailed but do not record it, so GetLastError
  // still holds its initial Success.
  EXPECT_EQ(transport.GetLastError(), ErrorCode::Success);
}

TEST(NvtIspCalls, TheAmdDriverAnswersThreeForAGoodSramWrite) {
  const std::pair<Platform, ErrorCode> cases[] = {{Platform::AMD, ErrorCode::Success},
                                                  {Platform::NVIDIA, ErrorCode::I2cTimeout}};
  for (const auto& [platform, expected] : cases) {
    // Both links are described so that either platform can connect. The fault makes ISPWriteSRAM
    // answer 3, which counts as success only on AMD and as I2cTimeout on NVIDIA.
    LoadScaler(R"({"platform": "AMD"}, {"platform": "NVIDIA"})");
    sim::World::Get().TheFaults().Add({"nvt.ISPWriteSRAM", 0, 0, "result:3"});
    NvtI2cTransport transport(platform);
    ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
    std::uint16_t mcu = 0;
    // ISP mode is entered first, since SRAM writes are made in that mode.
    ASSERT_EQ(transport.ISPSetISPMode(1, &mcu, nullptr, 0, 1000), ErrorCode::Success);
    EXPECT_EQ(transport.ISPWriteSRAM(0xF01C, 0x48, 10), expected);
    EXPECT_EQ(transport.GetLastError(), expected);
  }
}

TEST(NvtIspCalls, AFailedIspEntryLeavesTheLastErrorAlone) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  NvtI2cTransport transport(Platform::NVIDIA);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  std::uint8_t empty = 0;
  // An empty Write leaves Unknown as the last error before the ISP calls.
  ASSERT_EQ(transport.Write(&empty, 0), ErrorCode::Unknown);  // some earlier error
  sim::World::Get().TheFaults().Add({"nvt.ISPSetISPMode", 0, 0, "fail"});
  std::uint16_t mcu = 0;
  EXPECT_EQ(transport.ISPSetISPMode(1, &mcu, nullptr, 0, 1000), ErrorCode::I2cTimeout);
  // A failed ISP entry returns I2cTimeout but leaves the earlier Unknown in place.
  EXPECT_EQ(transport.GetLastError(), ErrorCode::Unknown);
  // Other ISP failures do set it.
  std::uint8_t value = 0;
  // Outside ISP mode this read fails, and unlike the entry it does record I2cTimeout.
  EXPECT_EQ(transport.ISPReadSRAM(0, &value, 10), ErrorCode::I2cTimeout);  // not in ISP mode
  EXPECT_EQ(transport.GetLastError(), ErrorCode::I2cTimeout);
}

TEST(NvtSettings, SpeedIsStoredAndPassedOnOnlyWhileConnected) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  NvtI2cTransport transport(Platform::NVIDIA);
  transport.SetI2cSpeed(400);
  EXPECT_EQ(transport.GetI2cSpeed(), 400);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  // A speed set before connecting is stored but not sent. The library stays at 100 and SetSpeed is
  // not called until the speed changes while connected.
  EXPECT_EQ(Nvt().SpeedKhz(), 100);  // not applied at connection
  EXPECT_EQ(CallsOf("SetSpeed"), 0);
  transport.SetI2cSpeed(200);
  EXPECT_EQ(Nvt().SpeedKhz(), 200);
}

TEST(NvtSettings, StartWithTheirDefaults) {
  NvtI2cTransport transport(Platform::USB_FTDI);
  EXPECT_EQ(transport.GetPlatformName(), "USB_FTDI");
  // A platform value outside the named ones is reported as "Unknown".
  EXPECT_EQ(NvtI2cTransport(static_cast<Platform>(7)).GetPlatformName(), "Unknown");
  EXPECT_EQ(transport.GetState(), TransportState::Idle);
  EXPECT_EQ(transport.GetI2cSpeed(), 100);
  EXPECT_EQ(transport.GetConfigByte(), 0xB0);
  const auto params = transport.GetTransportParams();
  EXPECT_EQ((std::array<int, 4>{params.value1, params.value2, params.value3, params.value4}),
            (std::array<int, 4>{10, 5, 1000, 1000}));
  transport.SetConfigByte(0x12);
  transport.SetTransportParams({1, 2, 3, 4});
  EXPECT_EQ(transport.GetConfigByte(), 0x12);
  EXPECT_EQ(transport.GetTransportParams().value4, 4);
}

}  // namespace
