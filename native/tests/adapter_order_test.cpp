// Where driver requests go. They reach the monitor that the id names
// whatever the order of the adapters: each monitor of adapters of every
// kind, after adapters of another kind or beside another Intel adapter (an
// identical one too, one the Control Library lists in another order), gets
// its own EDID details in the monitor list, its own capabilities, and its
// own value read and written, no other monitor's. Where Windows cannot say
// which adapter drives a display, one Intel adapter is still reached and two
// are not reached at all. And a set that reaches no monitor is no success,
// and says why.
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
  int igclIndex = -1;         // its place in the Control Library's list; -1: the tree's order
  const char* gpu = nullptr;  // the GPU kind, when not the one the description names
};

struct Order {
  const char* name;
  std::vector<Adapter> adapters;
  std::string faults = "[]";
  // The monitors whose requests are refused: Windows cannot say which of
  // the Intel adapters drives them.
  std::set<int> unplaced;
};

void PrintTo(const Order& o, std::ostream* os) { *os << o.name; }

const Adapter kNvidia{"NVIDIA GeForce RTX 3060"};
const Adapter kIntel{"Intel(R) UHD Graphics 770"};
const Adapter kAmd{"AMD Radeon RX 7600"};
const Adapter kArc{"Intel(R) Arc A770 Graphics"};

// One monitor of the brand behind each output; its number n tells its id,
// EDID name, capabilities, value and the output's GDI name.
struct Placed {
  int n;
  bool onDesktop;
};

std::string EdidName(int n) { return "Monitor " + std::to_string(n); }
std::string Capabilities(int n) { return "(vcp(10)model(M" + std::to_string(n) + "))"; }
std::wstring GdiName(int n) { return L"\\\\.\\DISPLAY" + std::to_wstring(n); }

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
std::string Machine(const std::vector<Adapter>& order, std::vector<Placed>& placed, const std::string& faults,
                    const std::string& first = "") {
  std::string adapters;
  for (const Adapter& adapter : order) {
    std::string outputs;
    for (int o = 0; o < adapter.outputs; ++o) {
      const int n = static_cast<int>(placed.size()) + 1;
      const bool onDesktop = !(o == 0 && adapter.firstOutputDetached);
      placed.push_back({n, onDesktop});
      outputs += std::string(o ? ", " : "") + R"({"attached": )" + (onDesktop ? "true" : "false") +
                 R"(, "monitors": [{"device_id": ")" + JsonText(IdOf(n)) + R"(", "name": "Monitor", "vcp": [{"code": 16, "value": )" +
                 std::to_string(n) + R"(}], "capabilities": ")" + Capabilities(n) + R"(", "edid": ")" +
                 test::HexText(test::EdidBlock(EdidName(n), "")) + "\"" +
                 (n == 1 ? first : "") + "}]}";
    }
    const std::string luid = adapter.luid ? R"(, "luid": )" + std::to_string(adapter.luid) + R"(, "luid_high": )" +
                                                std::to_string(adapter.luidHigh)
                                          : "";
    const std::string igcl = adapter.igclIndex >= 0 ? R"(, "igcl_index": )" + std::to_string(adapter.igclIndex) : "";
    const std::string gpu = adapter.gpu ? R"(, "gpu": ")" + std::string(adapter.gpu) + "\"" : "";
    adapters += std::string(adapters.empty() ? "" : ", ") + R"({"description": ")" + adapter.description + "\"" +
                luid + igcl + gpu + R"(, "outputs": [)" + outputs + "]}";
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

TEST_P(AdapterOrder, EveryRequestReachesTheMonitorItsIdNamesOrNone) {
  std::vector<Placed> placed;
  ASSERT_EQ(sim::World::Get().LoadText(Machine(GetParam().adapters, placed, GetParam().faults)), "");
  const auto placedKnown = [&](int n) { return !GetParam().unplaced.contains(n); };
  QLMMonitors monitors;
  const auto list = nlohmann::json::parse(WStringToUtf8(monitors.GetMonitors()));
  std::vector<Placed> listed;
  for (const Placed& p : placed)
    if (p.onDesktop) listed.push_back(p);
  ASSERT_EQ(list.size(), listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const int n = listed[i].n;
    const auto descriptor = test::DescriptorText(EdidName(n));
    EXPECT_EQ(list[i]["id"], WStringToUtf8(IdOf(n)));
    // Without its EDID details an entry keeps the model its id gives.
    EXPECT_EQ(list[i]["model"], placedKnown(n) ? std::string(descriptor.begin(), descriptor.end())
                                               : std::string(TEST_BRAND_ID) + "2701")
        << n;
    EXPECT_EQ(monitors.GetAbility(IdOf(n)), placedKnown(n) ? Capabilities(n) + '\0' : "") << n;  // with its zero
    EXPECT_EQ(monitors.GetVcpValue(IdOf(n), 0x10), placedKnown(n) ? n : -1) << n;
  }
  // After each set every monitor holds its own value: the one set so far, or
  // the one it had, read back through its own request too.
  std::set<int> set;
  for (const Placed& p : listed) {
    if (placedKnown(p.n)) {
      EXPECT_TRUE(monitors.SetVcpValue(IdOf(p.n), 0x10, 100 + p.n)) << p.n;
      EXPECT_EQ(monitors.LastError(), L"");
      set.insert(p.n);
    } else {
      EXPECT_FALSE(monitors.SetVcpValue(IdOf(p.n), 0x10, 100 + p.n)) << p.n;
      EXPECT_EQ(monitors.LastError(), L"SetVCPValue failed:Intel adapter unknown for display: " + GdiName(p.n));
    }
    for (const Placed& q : placed) {
      const int expected = set.contains(q.n) ? 100 + q.n : q.n;
      EXPECT_EQ(FeatureOf(IdOf(q.n)), expected) << "monitor " << q.n << " after the set of " << p.n;
      if (q.onDesktop)
        EXPECT_EQ(monitors.GetVcpValue(IdOf(q.n), 0x10), placedKnown(q.n) ? expected : -1) << q.n << " after " << p.n;
    }
  }
}

std::string NameOf(const ::testing::TestParamInfo<Order>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, AdapterOrder,
    ::testing::Values(Order{"IntelAfterNvidia", {kNvidia, kIntel}}, Order{"IntelAfterAmd", {kAmd, kIntel}},
                      Order{"NvidiaAfterIntel", {kIntel, kNvidia}}, Order{"AmdAfterIntel", {kIntel, kAmd}},
                      Order{"AmdAfterNvidia", {kNvidia, kAmd}}, Order{"NvidiaAfterAmd", {kAmd, kNvidia}},
                      Order{"IntelBetweenTheOthers", {kNvidia, kIntel, kAmd}},
                      Order{"TwoNvidiaCards", {kNvidia, kNvidia}}, Order{"TwoAmdCards", {kAmd, kAmd}},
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
                             Adapter{kArc.description, false, 2, 0x5000, 1}}},
                      // The Control Library's n-th adapter is not the tree's.
                      Order{"IntegratedAndDiscreteIntelListedTheOtherWayRound",
                            {Adapter{.description = kIntel.description, .igclIndex = 1},
                             Adapter{.description = kArc.description, .igclIndex = 0}}},
                      Order{"TwoIdenticalIntelCardsListedTheOtherWayRound",
                            {Adapter{.description = kArc.description, .igclIndex = 1},
                             Adapter{.description = kArc.description, .igclIndex = 0}}},
                      // The only Intel adapter is the monitor's.
                      Order{"OneIntelAdapterWhoseIdentityCannotBeRead",
                            {kNvidia, kIntel, kAmd},
                            R"([{"at": "igcl.ctlGetDeviceProperties"}])"},
                      // Another adapter's source without a name leaves the others their places.
                      Order{"IntelAdaptersAroundNvidiaWhoseSourceHasNoName",
                            {kIntel, kNvidia, kArc},
                            R"([{"at": "display.device_info.\\\\.\\DISPLAY3"}])"},
                      // A source without a name leaves its adapter's earlier devices their
                      // places, not the later ones: it may stand before them.
                      Order{"IntegratedAndDiscreteIntelWhereTheDiscreteOnesSourceHasNoName",
                            {kIntel, kArc},
                            R"([{"at": "display.device_info.\\\\.\\DISPLAY4"}])",
                            {4}},
                      Order{"IntegratedAndDiscreteIntelWhereTheDiscreteOnesFirstSourceHasNoName",
                            {kIntel, kArc},
                            R"([{"at": "display.device_info.\\\\.\\DISPLAY3"}])",
                            {3, 4}},
                      Order{"TwoIdenticalIntelCardsWhereTheFirstOnesFirstSourceHasNoName",
                            {kArc, kArc},
                            R"([{"at": "display.device_info.\\\\.\\DISPLAY1"}])",
                            {1, 2}},
                      Order{"TwoIdenticalIntelCardsWhereTheFirstOnesLastSourceHasNoName",
                            {kArc, kArc},
                            R"([{"at": "display.device_info.\\\\.\\DISPLAY2"}])",
                            {2}},
                      Order{"TwoIdenticalIntelCardsListedTheOtherWayRoundWhereTheSecondOnesLastSourceHasNoName",
                            {Adapter{.description = kArc.description, .igclIndex = 1},
                             Adapter{.description = kArc.description, .igclIndex = 0}},
                            R"([{"at": "display.device_info.\\\\.\\DISPLAY4"}])",
                            {4}}),
    NameOf);

// Windows cannot say which adapter drives a display: the display
// configuration cannot be read, or names no source.
const std::string kNoPaths = R"([{"at": "display.query_config"}])";
const std::string kNoBufferSizes = R"([{"at": "display.buffer_sizes"}])";
const std::string kNoSourceNames = R"([{"at": "display.device_info"}])";

INSTANTIATE_TEST_SUITE_P(
    Fallback, AdapterOrder,
    ::testing::Values(Order{"IntegratedAndDiscreteIntelWithoutPaths", {kIntel, kArc}, kNoPaths, {1, 2, 3, 4}},
                      Order{"IntegratedAndDiscreteIntelWithoutBufferSizes", {kIntel, kArc}, kNoBufferSizes,
                            {1, 2, 3, 4}},
                      Order{"IntegratedAndDiscreteIntelWithoutSourceNames", {kIntel, kArc}, kNoSourceNames,
                            {1, 2, 3, 4}},
                      Order{"TwoIdenticalIntelCardsWithoutPaths", {kArc, kArc}, kNoPaths, {1, 2, 3, 4}},
                      Order{"IntegratedIntelNvidiaAndDiscreteIntelWithoutSourceNames", {kIntel, kNvidia, kArc},
                            kNoSourceNames, {1, 2, 5, 6}},
                      Order{"OneIntelAdapterBetweenTheOthersWithoutPaths", {kNvidia, kIntel, kAmd}, kNoPaths},
                      Order{"OneIntelAdapterBetweenTheOthersWithoutSourceNames", {kNvidia, kIntel, kAmd},
                            kNoSourceNames},
                      Order{"OneIntelAdapterWithADetachedOutputWithoutBufferSizes",
                            {kAmd, Adapter{"Intel(R) Arc A380", true}}, kNoBufferSizes}),
    NameOf);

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
  ASSERT_EQ(sim::World::Get().LoadText(Machine(GetParam().adapters, placed, GetParam().faults, GetParam().first)), "");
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
        Unsent{"IntelAdaptersWhosePropertiesFail", {kIntel, kArc}, "", R"([{"at": "igcl.ctlGetDeviceProperties"}])",
               L"ctlGetDeviceProperties returned failure code: 0x40000000",
               L"ctlGetDeviceProperties returned failure code: 0x40000000"},
        // The display configuration names an adapter the library does not list.
        Unsent{"IntelAdapterTheControlLibraryDoesNotList", {Adapter{.description = kIntel.description, .gpu = "none"}, kArc},
               "", "[]", L"Intel adapter not found for display: \\\\.\\DISPLAY1",
               L"Intel adapter not found for display: \\\\.\\DISPLAY1"},
        // Without the display configuration the position would count on over
        // identical cards, past the outputs of each.
        Unsent{"IntelWithoutTheDisplayConfigurationBesideAnother", {kArc, kArc}, "", R"([{"at": "display.query_config"}])",
               L"Intel adapter unknown for display: \\\\.\\DISPLAY3",
               L"Intel adapter unknown for display: \\\\.\\DISPLAY3", 3},
        Unsent{"NvidiaWithoutADisplay", {kNvidia}, "", R"([{"at": "nvapi.EnumNvidiaDisplayHandle", "effect": "-7"}])",
               L"", L""},
        Unsent{"AmdWithoutAMappedDisplay", {kAmd}, R"(, "logical_adapter": 5)", "[]",
               L"No mapped display for Adapter Index: 0", L"No mapped display for Adapter Index: 0"},
        Unsent{"AmdWriteFails", {kAmd}, "", R"([{"at": "amd.ddc"}])", kAmdWriteFails, kAmdWriteFails},
        Unsent{"AmdDisplayNotFound", kNineAmdCards, "", "[]", L"Display not found: \\\\.\\DISPLAY17",
               L"Display not found: \\\\.\\DISPLAY17", 17}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
