// Driver requests from two threads on the two objects: the hook thread's
// monitor list of one object beside a caller's request or probe on the
// other. The AMD path's state is process-wide, so one request must be wholly
// done with the AMD library before another enters it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "displaykit_module.h"
#include "edid_fixture.h"
#include "monitors.h"
#include "sim/world.h"
#include "text_conversion.h"

namespace {

using test::Branded;

const std::string kMachine = Branded(R"x({"displays": {"adapters": [{"description": "AMD Radeon RX 7600", "outputs": [
  {"monitors": [{"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\1", "name": "QLM 27 Pro",
                 "vcp": [{"code": "0x10", "value": 50, "max": 100}], "capabilities": "(vcp(10))",
                 "edid": ")x" + test::HexText(test::EdidBlock("QLM 27 Pro", "SN1")) + R"x("}]}]}]}})x");
constexpr char kLockedCapabilities[] = "(vcp(10))";

std::wstring BrandId() {
  const std::string id = Branded("MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\1");
  return std::wstring(id.begin(), id.end());
}

struct Second {
  const char* name;
  std::function<void(QLMMonitors&)> run;
};

void PrintTo(const Second& s, std::ostream* os) { *os << s.name; }

// Which thread made each call to the AMD library, in order: "1" for the
// first request, "2" for the second.
class AmdLibraryCalls {
 public:
  explicit AmdLibraryCalls(std::function<void()> second) : second_(std::move(second)) {
    sim::World::Get().TheRecorder().Observe([this](const sim::DeviceCall& call) { OnCall(call); });
  }
  ~AmdLibraryCalls() {
    sim::World::Get().TheRecorder().Observe(nullptr);
    if (secondThread_.joinable()) secondThread_.join();
  }

  // Runs `first` on this thread. While it is inside the library the second
  // request starts on a thread of its own, and the first waits there until
  // the second has entered the library too or is done, or for half a
  // second: enough for a second request that is let in to get there.
  std::string Run(const std::function<void()>& first) {
    firstThread_ = std::this_thread::get_id();
    first();
    if (secondThread_.joinable()) secondThread_.join();
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  void OnCall(const sim::DeviceCall& call) {
    if (call.device != "adl") return;
    const bool first = std::this_thread::get_id() == firstThread_;
    std::unique_lock lock(mutex_);
    order_ += first ? '1' : '2';
    if (!first) {
      changed_.notify_all();
      return;
    }
    if (secondThread_.joinable()) return;
    secondThread_ = std::thread([this] {
      second_();
      std::lock_guard lock(mutex_);
      secondDone_ = true;
      changed_.notify_all();
    });
    changed_.wait_for(lock, std::chrono::milliseconds(500),
                      [this] { return secondDone_ || order_.find('2') != std::string::npos; });
  }

  std::function<void()> second_;
  std::thread::id firstThread_;
  std::thread secondThread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string order_;
  bool secondDone_ = false;
};

class DriverRequestsBesideTheMonitorList : public ::testing::TestWithParam<Second> {};

TEST_P(DriverRequestsBesideTheMonitorList, EnterTheAmdLibraryOneAfterTheOther) {
  ASSERT_EQ(sim::World::Get().LoadText(kMachine), "");
  QLMMonitors hookSide;
  QLMMonitors callerSide;
  callerSide.GetMonitors();  // the caller's request needs its object's list
  AmdLibraryCalls calls([&] { GetParam().run(callerSide); });
  const std::string order = calls.Run([&] { hookSide.GetMonitors(); });
  // Each was carried out (checked by the case), all the first request's
  // calls before all the second's.
  ASSERT_NE(order.find('1'), std::string::npos);
  ASSERT_NE(order.find('2'), std::string::npos);
  EXPECT_EQ(order.find_last_of('1') + 1, order.find('2')) << order;
}

INSTANTIATE_TEST_SUITE_P(
    Amd, DriverRequestsBesideTheMonitorList,
    ::testing::Values(
        Second{"Probe", [](QLMMonitors&) { EXPECT_TRUE(QLMMonitors::HasDriver()); }},
        Second{"VcpRead", [](QLMMonitors& m) { EXPECT_EQ(m.GetVcpValue(BrandId(), 0x10), 50); }},
        Second{"VcpWrite", [](QLMMonitors& m) { EXPECT_TRUE(m.SetVcpValue(BrandId(), 0x10, 60)); }},
        Second{"Capabilities", [](QLMMonitors& m) { EXPECT_STREQ(m.GetAbility(BrandId()).c_str(), kLockedCapabilities); }},
        Second{"MonitorList",
               [](QLMMonitors& m) { EXPECT_NE(WStringToUtf8(m.GetMonitors()).find("active_resolution"), std::string::npos); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
