// The EDID list against simulated machines: which devices it takes, which
// properties each carries, and the failures of the device list and keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "edid_fixture.h"
#include "log_capture.h"
#include "monitors.h"
#include "sim/world.h"

namespace {

using ::testing::ElementsAre;

// Builds one JSON monitor object. `more` is pasted right after the closing quote of device_id, so
// it must be empty or start with a comma. For example, Monitor("X", R"(, "attached": false)")
// gives {"device_id": "X", "attached": false}.
std::string Monitor(const std::string& id, const std::string& more) {
  return R"({"device_id": ")" + id + "\"" + more + "}";
}

// Puts every monitor on the single output of one adapter. `faults` goes in front of "displays"
// inside the outer object, so when given it must end with a comma, as in the NoDeviceList case.
std::string EdidListMachine(const std::string& monitors, const std::string& faults = "") {
  return R"({)" + faults + R"("displays": {"adapters": [{"description": "NVIDIA RTX", "outputs": [{"monitors": [)" +
         monitors + "]}]}]}}";
}

// The wide characters the 512-byte property buffer holds.
constexpr std::size_t kPropertyUnits = 512 / sizeof(wchar_t);

// Makes the `more` fragment that gives a monitor an EDID: a block built by test::EdidBlock with
// the given name and serial "S1", written as hex text. The expected lists take their name and
// serial from here.
std::string Edid(const std::string& name) {
  return R"(, "edid": ")" + test::HexText(test::EdidBlock(name, "S1")) + "\"";
}

// `machine` is the JSON the simulated world loads. `list` is the exact wide string
// GetMonitorsEDIDInfo must return, and `log` holds the lines it must log, in order.
struct Case {
  const char* name;
  std::string machine;
  std::wstring list;
  std::vector<std::string> log;
};

// gtest prints a parameter through this, so a failing case shows its name rather than the whole
// machine text.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EdidList : public ::testing::TestWithParam<Case> {};

TEST_P(EdidList, ListsThePresentDevicesWithAnEdid) {
  // LoadText returns an empty string on success, so any text here is the loader's error message.
  ASSERT_EQ(sim::World::Get().LoadText(GetParam().machine), "");
  test::LogCapture::Install();
  // Captures stdout and throws it away, so that anything the call prints stays out of the test
  // output.
  testing::internal::CaptureStdout();
  EXPECT_EQ(QLMMonitors::GetMonitorsEDIDInfo(), GetParam().list);
  testing::internal::GetCapturedStdout();
  // The log is compared as a whole, so a stray extra line fails the case as surely as a missing
  // one.
  EXPECT_EQ(test::LogCapture::Lines(), GetParam().log);
}

// The result is "null" when no device qualifies and an empty string when the device list cannot be
// had. Keys come in sorted order, and driver and id are left out when driver_key is empty. A
// detached device is skipped even with an EDID. In the buffer cases, with a 2-byte wchar_t
// kPropertyUnits is 256: "MONITOR\" (8) plus 246 A's is 254 units, plus two NULs gives exactly
// 256. One more A leaves hardware_id out and strips it from id.
INSTANTIATE_TEST_SUITE_P(
    Monitors, EdidList,
    ::testing::Values(
        Case{"NoDeviceHasAnEdid", EdidListMachine(Monitor(R"(MONITOR\\AAA0001\\{g}\\1)", "")), L"null", {}},
        Case{"OnlyConnectedDevicesWithAnEdid",
             EdidListMachine(Monitor(R"(MONITOR\\AAA0001\\{g}\\1)", "") + "," +
                     Monitor(R"(MONITOR\\BBB0002\\{g}\\2)", Edid("Gone") + R"(, "attached": false)") + "," +
                     Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", Edid("Desk") + R"(, "friendly_name": "Left")")),
             LR"([{"driver":"{g}\\3","friendly_name":"Left","hardware_id":"MONITOR\\CCC0003","id":"MONITOR\\CCC0003\\{g}\\3",)"
             LR"("manufacturer_id":"@@@","name":"Desk","product_code":0,"serial":"S1"}])",
             {}},
        Case{"NoDriverKeyNoId", EdidListMachine(Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", Edid("Desk") + R"(, "driver_key": "")")),
             LR"([{"hardware_id":"MONITOR\\CCC0003","manufacturer_id":"@@@","name":"Desk","product_code":0,"serial":"S1"}])",
             {}},
        Case{"AShortEdidGivesEmptyFields", EdidListMachine(Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", R"(, "edid": "00 FF FF")")),
             LR"([{"driver":"{g}\\3","hardware_id":"MONITOR\\CCC0003","id":"MONITOR\\CCC0003\\{g}\\3",)"
             LR"("manufacturer_id":"","name":"","product_code":0,"serial":""}])",
             {}},
        Case{"AnEdidLongerThanTheBufferIsLeftOut",
             EdidListMachine(Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", R"(, "edid": ")" + test::HexText(std::vector<std::uint8_t>(1025)) + "\"")),
             L"null", {}},
        Case{"AnEdidOfAnotherTypeIsLeftOut",
             EdidListMachine(Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", Edid("Desk") + R"(, "edid_value_type": 1)")),
             L"null", {}},
        // A property whose text with its NUL (two for the hardware id, a list)
        // fills the 512 bytes is read; one longer counts as not read.
        Case{"PropertiesUpToTheBuffer",
             EdidListMachine(Monitor(R"(MONITOR\\)" + std::string(kPropertyUnits - 10, 'A') + R"(\\{g}\\3)",
                                     Edid("Desk") + R"(, "friendly_name": ")" + std::string(kPropertyUnits - 1, 'F') + "\"")),
             LR"([{"driver":"{g}\\3","friendly_name":")" + std::wstring(kPropertyUnits - 1, L'F') +
                 LR"(","hardware_id":"MONITOR\\)" + std::wstring(kPropertyUnits - 10, L'A') + LR"(",)"
                 LR"("id":"MONITOR\\)" + std::wstring(kPropertyUnits - 10, L'A') + LR"(\\{g}\\3",)"
                 LR"("manufacturer_id":"@@@","name":"Desk","product_code":0,"serial":"S1"}])",
             {}},
        Case{"PropertiesBeyondTheBuffer",
             EdidListMachine(Monitor(R"(MONITOR\\)" + std::string(kPropertyUnits - 9, 'A') + R"(\\{g}\\3)",
                                     Edid("Desk") + R"(, "friendly_name": ")" + std::string(kPropertyUnits, 'F') + "\"")),
             LR"([{"driver":"{g}\\3","id":"\\{g}\\3","manufacturer_id":"@@@","name":"Desk","product_code":0,"serial":"S1"}])",
             {}},
        Case{"NotUtf8NamesAreReplaced",
             EdidListMachine(Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", Edid("Desk\xFF"))),
             LR"([{"driver":"{g}\\3","hardware_id":"MONITOR\\CCC0003","id":"MONITOR\\CCC0003\\{g}\\3",)"
             L"\"manufacturer_id\":\"@@@\",\"name\":\"Desk\uFFFD\",\"product_code\":0,\"serial\":\"S1\"}]",
             {}},
        Case{"AKeyThatDoesNotOpen",
             EdidListMachine(Monitor(R"(MONITOR\\BBB0002\\{g}\\2)", Edid("One")) + "," + Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", Edid("Two")),
                     R"("faults": [{"at": "setupapi.open_key", "times": 1}], )"),
             LR"([{"driver":"{g}\\3","hardware_id":"MONITOR\\CCC0003","id":"MONITOR\\CCC0003\\{g}\\3",)"
             LR"("manufacturer_id":"@@@","name":"Two","product_code":0,"serial":"S1"}])",
             {"ERROR GetEDIDInfos SetupDiOpenDevRegKey failed."}},
        Case{"NoDeviceList",
             EdidListMachine(Monitor(R"(MONITOR\\CCC0003\\{g}\\3)", Edid("Desk")), R"("faults": [{"at": "setupapi.class_devs"}], )"),
             L"", {"ERROR GetEDIDInfos SetupDiGetClassDevs failed."}}));

}  // namespace
