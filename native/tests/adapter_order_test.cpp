// Where driver requests go. They reach the monitor that the id names
// whatever the order of the adapters: each monitor of adapters of every
// kind, after adapters of another kind or beside another Intel adapter (an
// identical one too), gets its own EDID details in the monitor list, and its
// own value read and written, no other monitor's. And a set that reaches no
// monitor is no success, and says why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "edid_fixture.h"
#include "monitors.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "text_conversion.h"

namespace {

struct Adapter {
  const char* description;
  bool firstOutputDetached = false;  // off the desktop: still an output of its adapter
  int outputs = 2;
  std::uint32_t luid = 0;  // 0: the machine's default
  int luidHigh = 0;
};

struct Order {
  const char* name;
  std::vector<Adapter> adapters;
};

void PrintTo(const Order& o, std::ostream* os) { *os << o.name; }

const Adapter kNvidia{"NVIDIA GeForce RTX 3060"};
const Adapter kIntel{"Intel(R) UHD Graphics 770"};
const Adapter kAmd{"AMD Radeon RX 7600"};
const Adapter kArc{"Intel(R) Arc A770 Graphics"};

// One monitor of the brand behind each output; its number n tells its id,
// EDID name and value.
struct Placed {
  int n;
  bool onDesktop;
};

std::string EdidName(int n) { return "Monitor " + std::to_string(n); }

std::wstring IdOf(int n) {
  const std::string id = std::string("MONITOR\\") + TEST_BRAND_ID + "2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\" +
                         std::to_string(n);
  return std::wstring(id.begin(), id.end());
}

std::string JsonText(const std::wstring& text) {
  std::string escaped;
  for (wchar_t c : text) escaped += c == L'\\' ? std::string("\\\\") : std::string(1, static_cast<char>(c));
  return escaped;
}

// `first` adds members to the first monitor.
std::string Machine(const Order& order, std::vector<Placed>& placed, const std::string& first = "",
                    const std::string& faults = "[]") {
  std::string adapters;
  for (const Adapter& adapter : order.adapters) {
    std::string outputs;
    for (int o = 0; o < adapter.outputs; ++o) {
      const int n = static_cast<int>(placed.size()) + 1;
      const bool onDesktop = !(o == 0 && adapter.firstOutputDetached);
      placed.push_back({n, onDesktop});
      outputs += std::string(o ? ", " : "") + R"({"attached": )" + (onDesktop ? "true" : "false") +
                 R"(, "monitors": [{"device_id": ")" + JsonText(IdOf(n)) + R"(", "name": "Monitor", "vcp": [{"code": 16, "value": )" +
                 std::to_string(n) + R"(}], "edid": ")" + test::HexText(test::EdidBlock(EdidName(n), "")) + "\"" +
                 (n == 1 ? first : "") + "}]}";
    }
    const std::string luid = adapter.luid ? R"(, "luid": )" + std::to_string(adapter.luid) + R"(, "luid_high": )" +
                                                std::to_string(adapter.luidHigh)
                                          : "";
    adapters += std::string(adapters.empty() ? "" : ", ") + R"({"description": ")" + adapter.description + "\"" +
                luid + R"(, "outputs": [)" + outputs + "]}";
  }
  return R"({"faults": )" + faults + R"(, "displays": {"adapters": [)" + adapters + "]}}";
}

std::uint16_t FeatureOf(const std::wstring& id) {
  for (const auto& adapter : sim::Displays::Get().Adapters())
    for (const auto& output : adapter.outputs)
      for (const auto& monitor : output.monitors)
        if (std::wstring(monitor.deviceId.begin(), monitor.deviceId.end()) == id)
          return monitor.link->Monitor()->Features()[0x10].value;
  ADD_FAILURE() << "no monitor";
  return 0;
}

class AdapterOrder : public ::testing::TestWithParam<Order> {};

TEST_P(AdapterOrder, EveryRequestReachesTheMonitorItsIdNames) {
  std::vector<Placed> placed;
  ASSERT_EQ(sim::World::Get().LoadText(Machine(GetParam(), placed)), "");
  QLMMonitors monitors;
  const auto list = nlohmann::json::parse(WStringToUtf8(monitors.GetMonitors()));
  std::vector<Placed> listed;
  for (const Placed& p : placed)
    if (p.onDesktop) listed.push_back(p);
  ASSERT_EQ(list.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const auto descriptor = test::DescriptorText(EdidName(listed[i].n));
    EXPECT_EQ(list[i]["id"], WStringToUtf8(IdOf(listed[i].n)));
    EXPECT_EQ(list[i].value("model", ""), std::string(descriptor.begin(), descriptor.end())) << i;
  }
  for (const Placed& p : listed) EXPECT_EQ(monitors.GetVcpValue(IdOf(p.n), 0x10), p.n) << p.n;
  // After each set every monitor holds its own value: the one set so far, or
  // the one it had, read back through its own request too.
  std::set<int> set;
  for (const Placed& p : listed) {
    EXPECT_TRUE(monitors.SetVcpValue(IdOf(p.n), 0x10, 100 + p.n)) << p.n;
    EXPECT_EQ(monitors.LastError(), L"");
    set.insert(p.n);
    for (const Placed& q : placed) {
      const int expected = set.contains(q.n) ? 100 + q.n : q.n;
      EXPECT_EQ(FeatureOf(IdOf(q.n)), expected) << "monitor " << q.n << " after the set of " << p.n;
      if (q.onDesktop) EXPECT_EQ(monitors.GetVcpValue(IdOf(q.n), 0x10), expected) << q.n << " after " << p.n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, AdapterOrder,
    ::testing::Values(Order{"IntelAfterNvidia", {kNvidia, kIntel}}, Order{"IntelAfterAmd", {kAmd, kIntel}},
                      Order{"NvidiaAfterIntel", {kIntel, kNvidia}}, Order{"AmdAfterIntel", {kIntel, kAmd}},
                      Order{"AmdAfterNvidia", {kNvidia, kAmd}}, Order{"NvidiaAfterAmd", {kAmd, kNvidia}},
                      Order{"IntelBetweenTheOthers", {kNvidia, kIntel, kAmd}},
                      // The detached output still counts among its adapter's outputs.
                      Order{"IntelWithADetachedOutputAfterAmd",
                            {kAmd, Adapter{"Intel(R) Arc A380", true}}},
                      Order{"IntegratedAndDiscreteIntel", {kIntel, kArc}},
                      Order{"IntegratedIntelNvidiaAndDiscreteIntel", {kIntel, kNvidia, kArc}},
                      Order{"TwoIdenticalIntelCards", {kArc, kArc}},
                      Order{"OneOutputIntelCardsOfOneModelAroundNvidia",
                            {Adapter{kArc.description, false, 1}, kNvidia, Adapter{kArc.description, false, 1}}},
                      // Only the whole LUID tells these two apart.
                      Order{"IdenticalIntelCardsWhoseLuidsDifferInTheHighPart",
                            {Adapter{kArc.description, false, 2, 0x5000, 0},
                             Adapter{kArc.description, false, 2, 0x5000, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Unsent {
  const char* name;
  std::vector<Adapter> adapters;
  std::string first;   // members of the first monitor
  std::string faults;
  std::wstring valueError;  // after the operation's prefix
  std::wstring textError;
  int target = 1;  // the monitor set
};

void PrintTo(const Unsent& u, std::ostream* os) { *os << u.name; }

class UnsentSet : public ::testing::TestWithParam<Unsent> {};

TEST_P(UnsentSet, FailsWithTheOperationsPrefixAndTheReason) {
  std::vector<Placed> placed;
  ASSERT_EQ(sim::World::Get().LoadText(Machine({"", GetParam().adapters}, placed, GetParam().first, GetParam().faults)),
            "");
  QLMMonitors monitors;
  monitors.GetMonitors();
  const std::wstring id = IdOf(GetParam().target);
  EXPECT_FALSE(monitors.SetVcpValue(id, 0x10, 99));
  EXPECT_EQ(monitors.LastError(), L"SetVCPValue failed:" + GetParam().valueError);
  EXPECT_FALSE(monitors.SetVcpStringValue(id, 0x10, "A"));
  EXPECT_EQ(monitors.LastError(), L"SetVcpStringValueApi failed:" + GetParam().textError);
  for (const Placed& p : placed) EXPECT_EQ(FeatureOf(IdOf(p.n)), p.n) << p.n;
}

// Seventeen AMD outputs: the library's adapters searched are the first sixteen.
const std::vector<Adapter> kNineAmdCards(9, kAmd);

const std::wstring kIntelWriteFails = L"ctlI2CAccess for I2C write returned failure code: 0x";
const std::wstring kIntelTextWriteFails = L"I2CAUXSetVcpStringValue for I2C write returned failure code: 0x";
const std::wstring kAmdWriteFails = L"vSetVcpCommand WriteI2c failed with error code: -1";

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, UnsentSet,
    ::testing::Values(
        Unsent{"IntelWriteUnanswered", {kIntel}, "", R"([{"at": "ddcci.write"}])", kIntelWriteFails + L"40000000",
               kIntelTextWriteFails + L"40000000"},
        Unsent{"IntelAccessFails", {kIntel}, "", R"([{"at": "igcl.ctlI2CAccess", "effect": "0x40000005"}])",
               kIntelWriteFails + L"40000005", kIntelTextWriteFails + L"40000005"},
        Unsent{"IntelOutputWithoutAttachedMonitor", {kIntel}, R"(, "attached": false)", "[]",
               L"Display 0 is not attached, skipping the call for this display",
               L"Display 0 is not attached, skipping the call for this display"},
        Unsent{"IntelOutputPropertiesFail", {kIntel}, "", R"([{"at": "igcl.ctlGetDisplayProperties"}])",
               L"ctlGetDisplayProperties returned failure code: 0x40000000",
               L"ctlGetDisplayProperties returned failure code: 0x40000000"},
        Unsent{"IntelAdapterPropertiesFail", {kIntel}, "", R"([{"at": "igcl.ctlGetDeviceProperties"}])",
               L"ctlGetDeviceProperties returned failure code: 0x40000000",
               L"ctlGetDeviceProperties returned failure code: 0x40000000"},
        // Without the display configuration the position counts on over
        // identical cards, past the outputs of each.
        Unsent{"IntelWithoutTheDisplayConfigurationNoOutputAtTheIndex", {kArc, kArc}, "",
               R"([{"at": "display.query_config"}])", L"Display 2 not found, skipping the call for this display",
               L"Display 2 not found, skipping the call for this display", 3},
        Unsent{"NvidiaWithoutADisplay", {kNvidia}, "", R"([{"at": "nvapi.EnumNvidiaDisplayHandle", "effect": "-7"}])",
               L"", L""},
        Unsent{"AmdWithoutAMappedDisplay", {kAmd}, R"(, "logical_adapter": 5)", "[]",
               L"No mapped display for Adapter Index: 0", L"No mapped display for Adapter Index: 0"},
        Unsent{"AmdWriteFails", {kAmd}, "", R"([{"at": "amd.ddc"}])", kAmdWriteFails, kAmdWriteFails},
        Unsent{"AmdDisplayNotFound", kNineAmdCards, "", "[]", L"Display not found: \\\\.\\DISPLAY17",
               L"Display not found: \\\\.\\DISPLAY17", 17}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
