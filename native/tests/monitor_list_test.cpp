// The monitor list through the C exports, against simulated machines.
#include <gtest/gtest.h>

#include "displaykit_module.h"
#include "edid_fixture.h"
#include "sim/world.h"

namespace {

// Third segment of every monitor id built by MonitorId below; the expected lists spell it out
// literally rather than through this constant.
constexpr char kGuid[] = "{4d36e96e-e325-11ce-bfc1-08002be10318}";

// One case of the list test: a name that both labels the generated test and is what PrintTo shows,
// the JSON text of the simulated machine's displays section, and the list GetMonitors must return,
// compared as exact text so key order, spacing and escaping all matter.
struct Machine {
  const char* name;
  std::string displays;  // the "displays" section
  std::string list;      // the exact monitor list
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const Machine& m, std::ostream* os) { *os << m.name; }

// The backslashes are doubled because the result is spliced into JSON text, where each pair reads
// back as one; MonitorId("QLM2701", "0001") therefore parses to MONITOR\QLM2701\{...}\0001, which
// is how the expected lists show the id after one more level of JSON escaping.
std::string MonitorId(const std::string& pnp, const std::string& instance) {
  return "MONITOR\\\\" + pnp + "\\\\" + kGuid + "\\\\" + instance;
}

// Adapter, Output, Monitor and Displays only join text: callers put the commas between several
// items themselves, and descriptions and names go in unescaped, so they must already be valid
// inside a JSON string (the non-ASCII case passes raw UTF-8).
std::string Adapter(const std::string& description, const std::string& outputs) {
  return R"({"description": ")" + description + R"(", "outputs": [)" + outputs + "]}";
}

// Outputs count as attached unless told otherwise; the OnlyDetachedAdapters case shows that a
// machine whose only output is detached lists as null, the same as a machine with no adapter.
std::string Output(const std::string& monitors, bool attached = true) {
  return std::string(R"({"attached": )") + (attached ? "true" : "false") + R"(, "monitors": [)" + monitors + "]}";
}

// `more` is appended right after the closing quote of the name, so it must begin with a comma, as
// every extra key passed here (signal, active, target_mode, edid) does.
std::string Monitor(const std::string& id, const std::string& name, const std::string& more = "") {
  return R"({"device_id": ")" + id + R"(", "name": ")" + name + "\"" + more + "}";
}

// Root of the displays section; an empty `adapters` gives the NoAdapter machine.
std::string Displays(const std::string& adapters) { return R"({"adapters": [)" + adapters + "]}"; }

// A brand monitor with an explicit signal; its 2560x1440 at 144 Hz reappears as resolution and
// refreshrate in every expected entry built from it.
const std::string kBrandMonitor = Monitor(MonitorId("QLM2701", "0001"), "QLM 27 Pro",
                                          R"(, "signal": {"width": 2560, "height": 1440, "refresh": 144})");

class MonitorList : public ::testing::TestWithParam<Machine> {};

// The simulated machine is loaded before the module object is created, and the test requires
// LoadText to answer an empty string before going on; the same Branded transform is applied to
// both the machine text and the expected list so the two stay comparable.
TEST_P(MonitorList, IsTheExactJsonText) {
  ASSERT_EQ(sim::World::Get().LoadText(test::Branded(R"({"displays": )" + GetParam().displays + "}")), "");
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_EQ(displayKit.GetMonitors(), test::Branded(GetParam().list));
}

// Read against the expected lists: model is the id's second backslash segment (A\B gives B, an id
// without backslashes is used whole), sn is the last segment left-padded with zeros to eight
// characters or cut to its last eight (ABCDEFGHIJ gives CDEFGHIJ), refresh rates round to the
// nearest hertz (59940/1000 = 59.94 gives 60), a monitor with no signal lists as 1920x1080 at 60,
// and the lambda names each generated test after its case.
INSTANTIATE_TEST_SUITE_P(
    DisplayKit, MonitorList,
    ::testing::Values(
        Machine{"NoAdapter", Displays(""), "null"},
        Machine{"OnlyDetachedAdapters", Displays(Adapter("NVIDIA GeForce RTX 3060", Output(kBrandMonitor, false))),
                "null"},
        Machine{"OneBrandMonitor", Displays(Adapter("NVIDIA GeForce RTX 3060", Output(kBrandMonitor))),
                R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 3060","id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":1,"model":"QLM2701","refreshrate":144,"resolution":"2560x1440","sensitive":0,"sn":"00000001","specifications":"QLM 27 Pro"}])"},
        Machine{"AdapterWithoutActiveMonitor",
                Displays(Adapter("Intel(R) UHD Graphics 770",
                                 Output(Monitor(MonitorId("ABC1234", "0001"), "Office", R"(, "active": false)")))),
                R"([{"active_refreshrate":0,"active_resolution":"0x0","gpu":"Intel","gputype":"Intel(R) UHD Graphics 770",)"
                R"("height":0,"id":"","isqlm":0,"model":"","refreshrate":0,)"
                R"("resolution":"0x0","sensitive":0,"sn":"00000001","specifications":"Intel(R) UHD Graphics 770","width":0}])"},
        // The walk skips detached adapters, takes the first active monitor of
        // each attached one, and lists adapters in enumeration order.
        Machine{"SeveralAdapters",
                Displays(Adapter("Intel(R) UHD Graphics 770",
                                 Output(Monitor(MonitorId("ABC0000", "0000"), "Dark"), false) + "," +
                                     Output(Monitor(MonitorId("ABC0001", "0001"), "Off", R"(, "active": false)") + "," +
                                            Monitor(MonitorId("DEF5678", "0002"), "Desk",
                                                    R"(, "signal": {"width": 1280, "height": 1024, "vsync": {"numerator": 59940, "denominator": 1000}})"))) +
                         "," + Adapter("AMD Radeon RX 6600", Output(kBrandMonitor))),
                R"([{"active_refreshrate":0,"active_resolution":"0x0","gpu":"Intel","gputype":"Intel(R) UHD Graphics 770","height":0,)"
                R"("id":"MONITOR\\DEF5678\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002",)"
                R"("isqlm":0,"model":"DEF5678","refreshrate":60,"resolution":"1280x1024","sensitive":0,"sn":"00000002","specifications":"Desk","width":0},)"
                R"({"gpu":"AMD","gputype":"AMD Radeon RX 6600","id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":1,"model":"QLM2701","refreshrate":144,"resolution":"2560x1440","sensitive":0,"sn":"00000001","specifications":"QLM 27 Pro"}])"},
        // The brand id in the id's model segment marks a monitor whose name
        // lacks it; in the last segment it does not.
        Machine{"BrandFoundByItsIdSegment",
                Displays(Adapter("NVIDIA GeForce GTX 1650",
                                 Output(Monitor(MonitorId("QLM3201", "0004"), "Generic PnP Monitor"))) +
                         "," + Adapter("NVIDIA GeForce GTX 1650",
                                       Output(Monitor(MonitorId("ABC1234", "QLM1"), "Generic PnP Monitor")))),
                R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce GTX 1650","id":"MONITOR\\QLM3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004",)"
                R"("isqlm":1,"model":"QLM3201","refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"00000004","specifications":"Generic PnP Monitor"},)"
                R"({"gpu":"NVIDIA","gputype":"NVIDIA GeForce GTX 1650","id":"MONITOR\\ABC1234\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\QLM1",)"
                R"("isqlm":0,"model":"ABC1234","refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"0000QLM1","specifications":"Generic PnP Monitor"}])"},
        // The GPU kind goes by the first of "intel", "amd", "nvidia" that the
        // description holds, in any case. An Intel request whose monitor index
        // (adapter index + monitor index) names no output of the adapter
        // counts as carried out: its entry gets the EDID keys with zeros.
        Machine{"MixedGpuDescriptions",
                Displays(Adapter("AMD/NVIDIA Hybrid", Output(Monitor("A\\\\B", "One"))) + "," +
                         Adapter("Microsoft Basic Display Adapter", Output(Monitor("NOBACKSLASH", "Two"))) + "," +
                         Adapter("nvidia quadro intel bridge", Output(Monitor("X\\\\Y\\\\ABCDEFGHIJ", "Three")))),
                R"([{"gpu":"AMD","gputype":"AMD/NVIDIA Hybrid","id":"A\\B","isqlm":0,"model":"B","refreshrate":60,)"
                R"("resolution":"1920x1080","sensitive":0,"sn":"0000000B","specifications":"One"},)"
                R"({"gpu":"Unknown","gputype":"Microsoft Basic Display Adapter","id":"NOBACKSLASH","isqlm":0,"model":"NOBACKSLASH",)"
                R"("refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"00000001","specifications":"Two"},)"
                // The Intel monitor has no EDID: its request reaches it and fails.
                R"({"gpu":"Intel","gputype":"nvidia quadro intel bridge",)"
                R"("id":"X\\Y\\ABCDEFGHIJ","isqlm":0,"model":"Y",)"
                R"("refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"CDEFGHIJ","specifications":"Three"}])"},
        // A monitor without a listed target mode does not end the search for
        // the signal: the next path of the same output gives it.
        Machine{"SignalFromTheNextPath",
                Displays(Adapter("NVIDIA GeForce RTX 4070",
                                 Output(Monitor(MonitorId("QLM2701", "0001"), "First", R"(, "target_mode": false)") +
                                        "," +
                                        Monitor(MonitorId("ABC0002", "0002"), "Second",
                                                R"(, "signal": {"width": 3840, "height": 2160, "vsync": {"numerator": 119880, "denominator": 1000}})")))),
                R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 4070","id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":1,"model":"QLM2701","refreshrate":120,"resolution":"3840x2160","sensitive":0,"sn":"00000001","specifications":"First"}])"},
        // A refresh fraction without a denominator gives 0 Hz, and the size stays.
        Machine{"RefreshWithoutDenominator",
                Displays(Adapter("NVIDIA GeForce RTX 4070",
                                 Output(Monitor(MonitorId("ABC0001", "0001"), "M",
                                                R"(, "signal": {"width": 800, "height": 600, "vsync": {"numerator": 60, "denominator": 0}})")))),
                R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 4070","id":"MONITOR\\ABC0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":0,"model":"ABC0001","refreshrate":0,"resolution":"800x600","sensitive":0,"sn":"00000001","specifications":"M"}])"},
        // 4294967295 / 2 rounds to 2^31, one more than an int holds: held at
        // INT_MAX.
        Machine{"RefreshHeldAtTheLargestInt",
                Displays(Adapter("NVIDIA GeForce RTX 4070",
                                 Output(Monitor(MonitorId("ABC0001", "0001"), "M",
                                                R"(, "signal": {"width": 800, "height": 600, "vsync": {"numerator": 4294967295, "denominator": 2}})")))),
                R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 4070","id":"MONITOR\\ABC0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":0,"model":"ABC0001","refreshrate":2147483647,"resolution":"800x600","sensitive":0,"sn":"00000001","specifications":"M"}])"},
        // Texts beyond ASCII are UTF-8 in the list, not escaped.
        Machine{"NonAsciiDescriptions",
                Displays(Adapter("Graphics \u00e9\u00e8", Output(Monitor(MonitorId("ABC0001", "0001"), "\u663e\u793a\u5668 \U0001F5A5")))),
                "[{\"gpu\":\"Unknown\",\"gputype\":\"Graphics \u00e9\u00e8\",\"id\":\"MONITOR\\\\ABC0001\\\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\\\0001\","
                "\"isqlm\":0,\"model\":\"ABC0001\",\"refreshrate\":60,\"resolution\":\"1920x1080\",\"sensitive\":0,\"sn\":\"00000001\","
                "\"specifications\":\"\u663e\u793a\u5668 \U0001F5A5\"}]"},
        // The same monitor on two adapters is listed twice.
        Machine{"SameMonitorOnTwoAdapters",
                Displays(Adapter("NVIDIA A", Output(Monitor(MonitorId("QLM2701", "0001"), "M"))) + "," +
                         Adapter("NVIDIA B", Output(Monitor(MonitorId("QLM2701", "0001"), "M")))),
                R"([{"gpu":"NVIDIA","gputype":"NVIDIA A","id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":1,"model":"QLM2701","refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"00000001","specifications":"M"},)"
                R"({"gpu":"NVIDIA","gputype":"NVIDIA B","id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                R"("isqlm":1,"model":"QLM2701","refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"00000001","specifications":"M"}])"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hex text of the EDID block under the edid key, with a leading comma so it can follow a signal
// inside Monitor's `more`, as the AMD monitor below shows.
std::string WithEdid(const std::vector<std::uint8_t>& edid) { return R"(, "edid": ")" + test::HexText(edid) + "\""; }

// 2560 x 1440 at 144 Hz: 580.07 MHz over 2720 x 1481.
constexpr test::Timing kQhd144{2560, 1440, 160, 41, 58007};

// A monitor on each GPU kind, each read through its own driver, and one
// whose driver finds no EDID.
TEST(MonitorListEdid, EachEntryCarriesWhatItsDriverReadsFromTheEdid) {
  // Four adapters with one monitor each: the Intel, NVIDIA and AMD monitors carry EDID blocks, and
  // the last NVIDIA one has none, so its entry falls back to the id-derived model and sn and lacks
  // the active and size keys that the other three get.
  const std::string displays = Displays(
      Adapter("Intel(R) UHD Graphics 770",
              Output(Monitor(MonitorId("QLM2701", "0001"), "QLM 27 Pro", WithEdid(test::EdidBlock("Studio 27", "SN-0042 A"))))) +
      "," +
      Adapter("NVIDIA GeForce RTX 3060",
              Output(Monitor(MonitorId("ABC3201", "0002"), "Office",
                             WithEdid(test::EdidBlock("\xE9t\xE9", " -/ ", 0, 0, test::kFullHd60))))) +
      "," +
      Adapter("AMD Radeon RX 7600",
              Output(Monitor(MonitorId("QLM2702", "0003"), "QLM 27 Max",
                             R"(, "signal": {"width": 2560, "height": 1440, "refresh": 144})" +
                                 WithEdid(test::EdidBlock("Studio 27 Max", "77AB", 70, 39, kQhd144))))) +
      "," + Adapter("NVIDIA GeForce RTX 4070", Output(Monitor(MonitorId("ABC0004", "0004"), "No EDID"))));
  // Width and height in the entries come from the block's size arguments (70 and 39 for the AMD
  // monitor, 0 and 0 for the NVIDIA one), and the AMD monitor's active_refreshrate of 144 comes
  // from the kQhd144 timing: 580.07 MHz over 2720 x 1481 pixels is 580070000 / 4028320, about
  // 144.0.
  ASSERT_EQ(sim::World::Get().LoadText(test::Branded(R"({"displays": )" + displays + "}")), "");
  // The model keeps the name field's padding, so "Studio 27", nine characters, lists with a
  // newline and three spaces after it to fill thirteen, while "Studio 27 Max" fills the field and
  // lists bare; the serial loses its dash and blank, so "SN-0042 A" lists as SN0042A.
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  // The name of the second monitor is no UTF-8: its bytes become U+FFFD; its
  // serial of blanks and punctuation keeps no character.
  EXPECT_EQ(displayKit.GetMonitors(),
            test::Branded(
                R"([{"active_refreshrate":60,"active_resolution":"1920x1080","gpu":"Intel","gputype":"Intel(R) UHD Graphics 770",)"
                R"("height":34,"id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001","isqlm":1,"model":"Studio 27\n   ",)"
                R"("refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"SN0042A","specifications":"QLM 27 Pro","width":60},)"
                R"({"active_refreshrate":60,"active_resolution":"1920x1080","gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 3060",)"
                R"("height":0,"id":"MONITOR\\ABC3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0002","isqlm":0,)"
                "\"model\":\"\uFFFDt\uFFFD\\n         \","
                R"("refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"","specifications":"Office","width":0},)"
                R"({"active_refreshrate":144,"active_resolution":"2560x1440","gpu":"AMD","gputype":"AMD Radeon RX 7600",)"
                R"("height":39,"id":"MONITOR\\QLM2702\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003","isqlm":1,"model":"Studio 27 Max",)"
                R"("refreshrate":144,"resolution":"2560x1440","sensitive":0,"sn":"77AB","specifications":"QLM 27 Max","width":70},)"
                R"({"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 4070","id":"MONITOR\\ABC0004\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0004",)"
                R"("isqlm":0,"model":"ABC0004","refreshrate":60,"resolution":"1920x1080","sensitive":0,"sn":"00000004","specifications":"No EDID"}])"));
}

// A fault injected at display.query_config removes only the signal: refreshrate drops to 0 and
// resolution to 0x0 even though the monitor declares 2560x1440 at 144, while the id, model, sn,
// GPU and name still come from the display walk.
TEST(MonitorListFailure, FailedDisplayConfigurationGivesNoSignal) {
  ASSERT_EQ(sim::World::Get().LoadText(test::Branded(
                R"({"faults": [{"at": "display.query_config"}], "displays": )" +
                Displays(Adapter("NVIDIA GeForce RTX 3060", Output(kBrandMonitor))) + "}")),
            "");
  // No machine is loaded into the simulation here, so the module sees whatever machine is current
  // in sim::World when it is created, with the fault still in place for the query.
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  // Unlike the no-signal cases above, where the default 1920x1080 at 60 appears, a failed query
  // yields zeros rather than the defaults.
  EXPECT_EQ(displayKit.GetMonitors(),
            test::Branded(R"([{"gpu":"NVIDIA","gputype":"NVIDIA GeForce RTX 3060","id":"MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",)"
                          R"("isqlm":1,"model":"QLM2701","refreshrate":0,"resolution":"0x0","sensitive":0,"sn":"00000001","specifications":"QLM 27 Pro"}])"));
}

// Runs against whichever machine is current in sim::World when it starts, which the comments below
// take to be the default one; Init answers true on both calls, and the list must not be the "null"
// text that a machine without attached monitors gives.
TEST(CExports, InitBeforeTheListAndFreeingNothing) {
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_TRUE(displayKit.Init());  // reads the file again
  EXPECT_NE(displayKit.GetMonitors(), "null");  // the default machine has a monitor
  // The test only requires that freeing a null pointer returns; nothing was handed out to be
  // freed.
  displayKit.FreeString(nullptr);
}

// HasDriver must answer true for the default machine, and every name in the list must resolve to
// an export of the module.
TEST(CExports, TheDriverProbeAndTheControlLibraryFunctions) {
  test::DisplayKit displayKit;
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.HasDriver());  // the default machine's NVIDIA driver
  // Only presence is checked: each name must be exported with a non-null address, none of these
  // functions is called, and a missing one is reported by its name through the streamed message.
  for (const char* name : {"ctlInit", "ctlClose", "ctlEnumerateDevices", "ctlGetDeviceProperties",
                           "ctlEnumerateDisplayOutputs", "ctlGetDisplayProperties", "ctlAUXAccess", "ctlI2CAccess",
                           "ctlPanelDescriptorAccess"})
    EXPECT_NE(displayKit.Export(name), nullptr) << name;
}

}  // namespace
