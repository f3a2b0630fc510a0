// The waits of the probe, on the simulated clock (our layer routes Sleep to it).
// The link adds its own time: a try nobody answers puts its address byte on
// the wire (90 µs at 100 kHz), an answered one 21 bytes (the six-byte
// request, the eleven-byte reply and four bytes of framing: 1.89 ms).
#include <gtest/gtest.h>

#include <chrono>

#include "nvt_test_support.h"
#include "writer/transport/nvt_i2c_transport.h"
#include "writer/transport/transport_factory.h"

namespace {

using namespace std::chrono_literals;
using writer::core::ErrorCode;
using writer::core::Platform;
using writer::transport::NvtI2cTransport;
using writer::transport::TransportFactory;
using Sleeps = std::vector<sim::Clock::Duration>;

TEST(ProbeTiming, ASilentDisplayCostsFiveTriesAHundredMillisecondsApart) {
  struct Case {
    const char* link;
    const char* faults;
    sim::Clock::Duration elapsed;  // the writer's sleeps, the library's handshake waits and the wire
  };
  const Case cases[] = {
      {R"({"platform": "NVIDIA", "answers": false})", "", 500ms + 5 * 90us},
      {R"({"platform": "NVIDIA"})", R"({"at": "nvt.DDCCICmd", "effect": "bad_reply"})", 1000ms + 5 * 1890us},
  };
  for (const auto& c : cases) {
    writer_test::LoadMachine(std::string(R"({"nvt_scaler": {"links": [)") + c.link + R"(]}, "faults": [)" +
                             c.faults + "]}");
    auto& clock = sim::World::Get().TheClock();
    NvtI2cTransport transport(Platform::NVIDIA);
    ASSERT_EQ(transport.Connect(0), ErrorCode::Success) << c.link;
    clock.ClearSleeps();
    const auto start = clock.Now();
    EXPECT_EQ(transport.VerifyConnection(), ErrorCode::ConnectionFailed) << c.link;
    EXPECT_EQ(clock.Sleeps(), Sleeps(5, 100ms)) << c.link;
    EXPECT_EQ(clock.Now() - start, c.elapsed) << c.link;
  }
}

TEST(ProbeTiming, EachFailedTryIsFollowedByItsWait) {
  writer_test::LoadScaler(R"({"platform": "AMD"})");
  sim::World::Get().TheFaults().Add({"nvt.DDCCICmd", 0, 2, "fail"});
  NvtI2cTransport transport(Platform::AMD);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  EXPECT_EQ(transport.VerifyConnection(), ErrorCode::Success);
  EXPECT_EQ(sim::World::Get().TheClock().Sleeps(), Sleeps(2, 100ms));
}

TEST(ProbeTiming, AnAnsweringDisplayWaitsOnlyForItsHandshake) {
  writer_test::LoadScaler(R"({"platform": "NVIDIA"})");
  auto& clock = sim::World::Get().TheClock();
  NvtI2cTransport transport(Platform::NVIDIA);
  ASSERT_EQ(transport.Connect(0), ErrorCode::Success);
  const auto start = clock.Now();
  EXPECT_EQ(transport.VerifyConnection(), ErrorCode::Success);
  EXPECT_TRUE(clock.Sleeps().empty());
  EXPECT_EQ(clock.Now() - start, 100ms + 1890us);
}

TEST(ProbeTiming, DetectionPaysTheWholeProbeForASilentPlatform) {
  writer_test::LoadScaler(R"({"platform": "Intel", "answers": false}, {"platform": "NVIDIA"})");
  auto& clock = sim::World::Get().TheClock();
  const auto start = clock.Now();
  auto transport = TransportFactory().AutoDetect();
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(clock.Sleeps(), Sleeps(5, 100ms));
  // Five sleeps and Intel's unanswered tries, then NVIDIA's one answered try.
  EXPECT_EQ(clock.Now() - start, 500ms + 5 * 90us + 100ms + 1890us);
}

}  // namespace
