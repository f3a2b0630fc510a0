/*
 * Tests the factory's platform detection and transport creation against the simulated scaler
 * library. Each detection case loads a scaler setup, runs AutoDetect, then reads the recorder's
 * DEVICEConnect calls to see which platform ids were tried and in what order. Detection tries ids
 * 1, 2 and 3 and stops at the first that connects and answers a probe, and the library module is
 * unloaded once the trial transports are gone. Other tests check the log lines for failed
 * connects, failed verification and unsupported platforms, and the fixed list of six supported
 * platforms.
 */
#include <gtest/gtest.h>

#include "nvt_test_support.h"
#include "writer/transport/transport_factory.h"

namespace {

using writer::core::Platform;
using writer::transport::TransportFactory;
using writer_test::LoadScaler;
using writer_test::Nvt;

// The platform ids asked of the library, in order.
std::vector<std::string> ConnectsAsked() {
  // Keeps the text of each connect's detail up to its first space, so a detail beginning
  // "platform=2" yields "platform=2"; it covers every call recorded since the recorder was last
  // emptied.
  std::vector<std::string> asked;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("nvt"))
    if (c.call == "DEVICEConnect") asked.push_back(c.detail.substr(0, c.detail.find(' ')));
  return asked;
}

TEST(AutoDetect, PicksTheFirstPlatformThatAnswersInTheOrderIntelNvidiaAmd) {
  struct Case {
    const char* label;
    std::string links;
    Platform expected;  // Unknown: none
    // Trying stops at the first platform that answers, so "intel and amd" asks only platform=1
    // even though AMD is linked too.
    std::vector<std::string> asked;
  };
  // USB_FTDI is never asked for, because detection tries only ids 1 to 3, so a display behind that
  // adapter alone yields no transport.
  const Case cases[] = {
      {"nvidia only", R"({"platform": "NVIDIA"})", Platform::NVIDIA, {"platform=1", "platform=2"}},
      {"intel and amd", R"({"platform": "AMD"}, {"platform": "Intel"})", Platform::Intel, {"platform=1"}},
      {"silent intel", R"({"platform": "Intel", "answers": false}, {"platform": "AMD"})", Platform::AMD,
       {"platform=1", "platform=2", "platform=3"}},
      {"amd over displayport", R"({"platform": "AMD", "display_port": true})", Platform::AMD,
       {"platform=1", "platform=2", "platform=3"}},
      {"only a usb adapter", R"({"platform": "USB_FTDI"})", Platform::Unknown,
       {"platform=1", "platform=2", "platform=3"}},
      {"nothing", "", Platform::Unknown, {"platform=1", "platform=2", "platform=3"}},
  };
  for (const auto& c : cases) {
    LoadScaler(c.links);
    // Taken after LoadScaler, so the difference below counts only the loads made during detection.
    const int loadsBefore = Nvt().ModuleLoads();
    TransportFactory factory;
    auto transport = factory.AutoDetect();
    EXPECT_EQ(ConnectsAsked(), c.asked) << c.label;
    if (c.expected == Platform::Unknown) {
      EXPECT_EQ(transport, nullptr) << c.label;
    } else {
      ASSERT_NE(transport, nullptr) << c.label;
      EXPECT_EQ(transport->GetType(), c.expected) << c.label;
      // The returned transport comes back disconnected; the next test shows its owner connecting
      // it again.
      EXPECT_FALSE(transport->IsConnected()) << c.label;
    }
    // Every trial transport loaded the library for itself and is gone.
    EXPECT_EQ(Nvt().ModuleLoads() - loadsBefore, static_cast<int>(c.asked.size())) << c.label;
    EXPECT_FALSE(Nvt().ModuleLoaded()) << c.label;
  }
}

TEST(AutoDetect, AFoundPlatformIsConnectedAgainByItsOwner) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  auto transport = TransportFactory().AutoDetect();
  ASSERT_NE(transport, nullptr);
  // Drops the connects made during detection, so exactly one connect, the owner's on platform=2,
  // remains to be compared.
  sim::World::Get().TheRecorder().Clear();
  EXPECT_EQ(transport->Connect(0), writer::core::ErrorCode::Success);
  EXPECT_EQ(ConnectsAsked(), std::vector<std::string>{"platform=2"});
}

TEST(AutoDetect, WithoutTheLibraryEveryPlatformFailsToConnect) {
  LoadScaler(R"({"platform": "NVIDIA"})");
  // With the library out of reach, each of the three platform ids logs its own connect failure
  // before the final warning.
  writer_test::NoLibraryInReach noLibrary;
  writer_test::LogFile log;
  EXPECT_EQ(TransportFactory().AutoDetect(), nullptr);
  const std::string text = log.Text();
  for (int platform = 1; platform <= 3; ++platform)
    EXPECT_NE(text.find("[debug] TransportFactory::AutoDetect() - platform " + std::to_string(platform) +
                        " connect failed"),
              std::string::npos)
        << platform;
  EXPECT_NE(text.find("[warning] TransportFactory::AutoDetect() - no platform detected"), std::string::npos);
}

TEST(AutoDetect, ASilentPlatformIsProbedBeforeTheNextIsTried) {
  // The silent Intel link accepts the connect but fails verification, so NVIDIA is reached only
  // after Intel's whole probe.
  LoadScaler(R"({"platform": "Intel", "answers": false}, {"platform": "NVIDIA"})");
  writer_test::LogFile log;
  ASSERT_NE(TransportFactory().AutoDetect(), nullptr);
  EXPECT_EQ(writer_test::CallsOf("DDCCICmd"), 6);  // five on Intel, one on NVIDIA
  const std::string text = log.Text();
  EXPECT_NE(text.find("[debug] TransportFactory::AutoDetect() - platform 1 verify failed"), std::string::npos);
  EXPECT_NE(text.find("[info] TransportFactory::AutoDetect() - detected platform: 2"), std::string::npos);
}

TEST(TransportFactory, CreatesTransportsForTheSixPlatforms) {
  writer_test::LogFile log;
  TransportFactory factory;
  EXPECT_EQ(factory.CreateTransport(Platform::Unknown), nullptr);
  // Seven lies outside the six supported values; it and Unknown both give null, each with its own
  // warning below.
  EXPECT_EQ(factory.CreateTransport(static_cast<Platform>(7)), nullptr);
  auto uart = factory.CreateTransport(Platform::UART);
  ASSERT_NE(uart, nullptr);
  EXPECT_EQ(uart->GetType(), Platform::UART);
  EXPECT_FALSE(uart->IsConnected());
  EXPECT_EQ(Nvt().ModuleLoads(), 0);  // making a transport touches nothing

  EXPECT_FALSE(factory.IsPlatformSupported(Platform::Unknown));
  EXPECT_TRUE(factory.IsPlatformSupported(Platform::USB_Cypress));
  EXPECT_FALSE(factory.IsPlatformSupported(static_cast<Platform>(7)));
  // The order follows the platform ids 1 to 6, which is why UART shows as platform 6 in the log.
  EXPECT_EQ(factory.GetSupportedPlatforms(),
            (std::vector<Platform>{Platform::Intel, Platform::NVIDIA, Platform::AMD, Platform::USB_Cypress,
                                   Platform::USB_FTDI, Platform::UART}));

  const std::string text = log.Text();
  EXPECT_NE(text.find("[warning] TransportFactory::CreateTransport() - unknown platform requested"),
            std::string::npos);
  EXPECT_NE(text.find("[warning] TransportFactory::CreateTransport() - platform not supported: 7"),
            std::string::npos);
  EXPECT_NE(text.find("[info] TransportFactory::CreateTransport() - created transport for platform: 6"),
            std::string::npos);
}

}  // namespace
