// VCP features and the capabilities string through both families against one
// simulated machine: a monitor of the brand on NVIDIA, one without the brand
// on AMD, two cloned monitors of the brand on Intel and one switched off. The
// graphics drivers reach each monitor's maker frame, Windows' monitor
// configuration its standard side, and both the same features.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "monitors.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "win32/layer_testing.h"

namespace {

using ::testing::HasSubstr;

// Replaces each "QLM" in the machine text with TEST_BRAND_ID, resuming three characters past each
// hit.
std::string Branded(std::string text) {
  for (auto at = text.find("QLM"); at != std::string::npos; at = text.find("QLM", at + 3))
    text.replace(at, 3, TEST_BRAND_ID);
  return text;
}

// The wide form keeps only the first three characters of TEST_BRAND_ID, widened one by one. Every
// id built or compared in this file goes through it.
std::wstring BrandedId(const std::wstring& id) {
  std::wstring text = id;
  const std::wstring brand(TEST_BRAND_ID, TEST_BRAND_ID + 3);
  for (auto at = text.find(L"QLM"); at != std::wstring::npos; at = text.find(L"QLM", at + 3)) text.replace(at, 3, brand);
  return text;
}

// Blanks at both ends, which a trim would lose.
constexpr char kCapabilities[] = " (prot(monitor)type(lcd)model(QLM27)vcp(10 12 F0)) ";

// One monitor as JSON: 0x10 at 50 with maximum 100, 0x12 at 7, "31 32 33" under 0xF0, and
// kCapabilities. The keys in more come after capabilities, so a repeated key there wins, as the
// right Intel monitor's "(vcp(10))" shows in the tests.
std::string Monitor(const std::string& id, const std::string& name, const std::string& more = "") {
  return R"({"device_id": "MONITOR\\)" + id + R"(\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\1", "name": ")" + name +
         R"(", "vcp": [{"code": "0x10", "value": 50, "max": 100}, {"code": "0x12", "value": 7}],
         "vcp_texts": [{"code": "0xF0", "bytes": "31 32 33"}], "capabilities": ")" + kCapabilities + "\"" + more + "}";
}

// Adapter 0 is the brand monitor on NVIDIA, 1 the plain one on AMD, 2 Intel with two brand
// monitors cloned on one output, and 3 an inactive brand monitor on NVIDIA. The branding runs once
// over the assembled text.
const std::string kMachine = Branded(R"({"displays": {"adapters": [
  {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [)" + Monitor("QLM2701", "QLM 27 Pro") + R"(]}]},
  {"description": "AMD Radeon RX 7600", "outputs": [{"monitors": [)" + Monitor("ABC3201", "Office") + R"(]}]},
  {"description": "Intel(R) UHD Graphics 770", "outputs": [{"monitors": [)" +
  Monitor("QLM2401", "QLM 24 Left") + ", " + Monitor("QLM2402", "QLM 24 Right", R"x(, "capabilities": "(vcp(10))")x") +
  R"(]}]},
  {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [)" +
  Monitor("QLM2703", "QLM 27 Off", R"(, "active": false)") + R"(]}]}]}})");

std::wstring Id(const std::wstring& model) {
  return BrandedId(L"MONITOR\\" + model + L"\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\1");
}

const std::wstring kBrand = Id(L"QLM2701");
const std::wstring kPlain = Id(L"ABC3201");
const std::wstring kLeft = Id(L"QLM2401");
const std::wstring kRight = Id(L"QLM2402");
const std::wstring kOff = Id(L"QLM2703");

// The code the Win32 layer reports for a monitor that does not answer.
const std::wstring kNoReplyCode = std::to_wstring(0xC0262583u);

// Each test gets the machine without faults from SetUp and a QLMMonitors with no monitor list. A
// test may reload the machine with faults.
class VcpFeatures : public ::testing::Test {
 protected:
  // Inserts the faults key just after the opening brace, so "{"displays": ..." becomes "{"faults":
  // [...], "displays": ...". With no faults the machine loads unchanged.
  void Load(const std::string& faults = "") {
    std::string machine = kMachine;
    if (!faults.empty()) machine.insert(1, R"("faults": )" + faults + ", ");
    ASSERT_EQ(sim::World::Get().LoadText(machine), "");
  }
  void SetUp() override { Load(); }
  // Whatever happened, no physical monitor stays open.
  void TearDown() override { EXPECT_EQ(winapi::OpenPhysicalMonitors(), 0u); }

  // Walks the simulated tree, branding each narrow device id the same way as the ids here. It
  // records a failure and returns null when nothing matches.
  sim::DdcMonitor* MonitorOf(const std::wstring& id) {
    for (const auto& adapter : sim::Displays::Get().Adapters())
      for (const auto& output : adapter.outputs)
        for (const auto& monitor : output.monitors)
          if (BrandedId(std::wstring(monitor.deviceId.begin(), monitor.deviceId.end())) == id)
            return monitor.link->Monitor();
    ADD_FAILURE() << "no monitor";
    return nullptr;
  }
  // Reads the value stored in the simulated monitor, bypassing both families, to show what a write
  // reached.
  std::uint16_t FeatureOf(const std::wstring& id, std::uint8_t code) { return MonitorOf(id)->Features()[code].value; }
  // The text stored for a code, as raw bytes, so the machine's "31 32 33" reads as "123".
  std::string TextOf(const std::wstring& id, std::uint8_t code) {
    const auto& bytes = MonitorOf(id)->Texts()[code];
    return std::string(bytes.begin(), bytes.end());
  }

  QLMMonitors monitors_;
};

// Before GetMonitors the driver family fails with the empty-list text. The Windows family reads
// the value and leaves the error empty.
TEST_F(VcpFeatures, DriverFamilyNeedsAMonitorListWhileWindowsFamilyDoesNot) {
  EXPECT_EQ(monitors_.GetVcpValue(kBrand, 0x10), -1);
  EXPECT_EQ(monitors_.LastError(), L"Monitor list is empty. ");
  EXPECT_EQ(monitors_.GetAbility(kBrand), "");
  EXPECT_EQ(monitors_.LastError(), L"Monitor list is empty. ");
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kBrand, 0x10), 50);
  EXPECT_EQ(monitors_.LastError(), L"");
}

// On NVIDIA, and on Intel after two other adapters.
TEST_F(VcpFeatures, DriverFamilyReadsAndWritesAMonitorOfTheBrand) {
  monitors_.GetMonitors();
  for (const std::wstring& id : {kBrand, kLeft}) {
    EXPECT_EQ(monitors_.GetVcpValue(id, 0x10), 50);
    EXPECT_EQ(monitors_.GetVcpStringValue(id, 0xF0), "31 32 33");
    // The driver's text keeps the string's closing zero byte.
    EXPECT_EQ(monitors_.GetAbility(id), std::string(kCapabilities) + '\0');
    // The write is checked on the simulated device itself, then read back through the family.
    EXPECT_TRUE(monitors_.SetVcpValue(id, 0x12, 9));
    EXPECT_EQ(FeatureOf(id, 0x12), 9);
    // Writing "ABC" reads back as its byte codes in hex, "41 42 43".
    EXPECT_TRUE(monitors_.SetVcpStringValue(id, 0xF0, "ABC"));
    EXPECT_EQ(monitors_.GetVcpStringValue(id, 0xF0), "41 42 43");
    EXPECT_EQ(monitors_.GetVcpValue(id, 0x12), 9);
    EXPECT_EQ(monitors_.LastError(), L"");
  }
}

// Every driver-family call on the plain monitor fails with the same refusal, before any ddcci
// traffic is recorded.
TEST_F(VcpFeatures, AMonitorWithoutTheBrandIsRefusedByTheDriversAndServedByWindows) {
  monitors_.GetMonitors();
  const std::wstring refused = L"Monitor ID is not QLM: " + kPlain;
  EXPECT_EQ(monitors_.GetVcpValue(kPlain, 0x10), -1);
  EXPECT_EQ(monitors_.LastError(), refused);
  EXPECT_FALSE(monitors_.SetVcpValue(kPlain, 0x10, 1));
  EXPECT_EQ(monitors_.LastError(), refused);
  EXPECT_EQ(monitors_.GetAbility(kPlain), "");
  EXPECT_EQ(monitors_.GetVcpStringValue(kPlain, 0xF0), "");
  EXPECT_FALSE(monitors_.SetVcpStringValue(kPlain, 0xF0, "A"));
  EXPECT_EQ(monitors_.LastError(), refused);
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("ddcci").empty());

  // The Windows family serves the same monitor and clears the error.
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kPlain, 0x10), 50);
  EXPECT_TRUE(monitors_.SetVCPWindowsValue(kPlain, 0x10, 61));
  EXPECT_EQ(FeatureOf(kPlain, 0x10), 61);
  EXPECT_EQ(monitors_.GetWinAbility(kPlain), kCapabilities);  // byte for byte, nothing trimmed
  EXPECT_EQ(monitors_.LastError(), L"");
}

TEST_F(VcpFeatures, AValueWrittenThroughOneFamilyIsReadThroughTheOther) {
  monitors_.GetMonitors();
  // A write through the drivers is seen by Windows, and a write through Windows is seen by the
  // drivers.
  ASSERT_TRUE(monitors_.SetVcpValue(kBrand, 0x10, 70));
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kBrand, 0x10), 70);
  // Only the low 8 bits of the code reach Windows: 0x110 is feature 0x10.
  ASSERT_TRUE(monitors_.SetVCPWindowsValue(kBrand, 0x110, 33));
  EXPECT_EQ(monitors_.GetVcpValue(kBrand, 0x10), 33);
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kBrand, 0x110), 33);
}

// The monitor stays in the list but is no longer active. Both driver calls fail and leave the
// error empty.
TEST_F(VcpFeatures, AMonitorUnpluggedAfterTheListFailsWithoutAText) {
  monitors_.GetMonitors();
  auto adapters = sim::Displays::Get().Adapters();
  adapters[0].outputs[0].monitors[0].active = false;
  sim::Displays::Get().Set(adapters);
  EXPECT_EQ(monitors_.GetVcpValue(kBrand, 0x10), -1);
  EXPECT_EQ(monitors_.LastError(), L"");
  EXPECT_FALSE(monitors_.SetVcpValue(kBrand, 0x10, 1));
  EXPECT_EQ(monitors_.LastError(), L"");
}

// 124 bytes is the NVIDIA limit, so 125 is refused.
TEST_F(VcpFeatures, ATextLongerThanThePathsFrameCarriesNeverGoesOut) {
  monitors_.GetMonitors();
  EXPECT_TRUE(monitors_.SetVcpStringValue(kBrand, 0xF0, std::string(124, 'x')));
  // Cleared so that the check below shows that the refused texts sent nothing at all.
  sim::World::Get().TheRecorder().Clear();
  EXPECT_FALSE(monitors_.SetVcpStringValue(kBrand, 0xF0, std::string(125, 'x')));
  EXPECT_EQ(monitors_.LastError(), L"SetVcpStringValueApi failed:VCP text longer than 124 bytes");
  // Intel's record holds one byte less.
  EXPECT_FALSE(monitors_.SetVcpStringValue(kLeft, 0xF0, std::string(124, 'x')));
  EXPECT_EQ(monitors_.LastError(), L"SetVcpStringValueApi failed:VCP text longer than 123 bytes");
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("ddcci").empty());
  // The refused texts left the stored ones as they were: NVIDIA keeps the accepted 124 bytes, and
  // Intel its original "123".
  EXPECT_EQ(TextOf(kBrand, 0xF0), std::string(124, 'x'));
  EXPECT_EQ(TextOf(kLeft, 0xF0), "123");
  EXPECT_TRUE(monitors_.SetVcpStringValue(kLeft, 0xF0, std::string(123, 'x')));
  EXPECT_EQ(TextOf(kLeft, 0xF0), std::string(123, 'x'));
}

// The inactive monitor gets no display monitor from Windows. Each Windows-family call fails with
// its own prefix followed by the id.
TEST_F(VcpFeatures, AMonitorThatIsSwitchedOffHasNoDisplayMonitor) {
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kOff, 0x10), -1);
  EXPECT_EQ(monitors_.LastError(), L"GetVCPWindowsValue get monitor from display device failed:" + kOff);
  EXPECT_FALSE(monitors_.SetVCPWindowsValue(kOff, 0x10, 1));
  EXPECT_EQ(monitors_.LastError(), L"SetVCPWindowsValue get monitor from display device failed:" + kOff);
  EXPECT_EQ(monitors_.GetWinAbility(kOff), "");
  EXPECT_EQ(monitors_.LastError(), L"GetVCPCode get monitor from display device failed:" + kOff);
}

// kLeft and kRight share one output and so one display monitor. Setting only the second physical
// monitor to 80 shows that a read returns the last one's value. A write reaches both, and
// capabilities come from the first that answers.
TEST_F(VcpFeatures, WindowsFamilyReadsTheLastAndWritesEveryPhysicalMonitor) {
  auto adapters = sim::Displays::Get().Adapters();
  adapters[2].outputs[0].monitors[1].link->Monitor()->Features()[0x10].value = 80;
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kLeft, 0x10), 80);
  EXPECT_TRUE(monitors_.SetVCPWindowsValue(kRight, 0x10, 12));
  EXPECT_EQ(FeatureOf(kLeft, 0x10), 12);
  EXPECT_EQ(FeatureOf(kRight, 0x10), 12);
  EXPECT_EQ(monitors_.GetWinAbility(kRight), kCapabilities);  // the first that answers
}

// An unknown code gives -1 and the not-supported text rather than an error code.
TEST_F(VcpFeatures, AFeatureTheMonitorDoesNotKnowIsNotSupported) {
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kBrand, 0x99), -1);
  EXPECT_EQ(monitors_.LastError(), L"GetVCPForMonitor get vcp feature and vcp featrure reply not supported");
}

// One Windows-family fault case: its name, the faults JSON, and the errors expected after the
// read, the write and the capabilities request.
struct WindowsFault {
  const char* name;
  const char* faults;
  std::wstring getError;
  std::wstring setError;
  std::wstring abilityError;
};

void PrintTo(const WindowsFault& f, std::ostream* os) { *os << f.name; }

// Takes VcpFeatures' Load and TearDown together with a WindowsFault parameter.
class WindowsFaults : public VcpFeatures, public ::testing::WithParamInterface<WindowsFault> {};

// Nothing that fails on the way ends in a reported success, and every
// physical monitor obtained is released again (the fixture checks).
TEST_P(WindowsFaults, NeverEndInASuccess) {
  // Reloads over the SetUp machine with this case's faults.
  Load(GetParam().faults);
  EXPECT_EQ(monitors_.GetVCPWindowsValue(kBrand, 0x10), -1);
  EXPECT_EQ(monitors_.LastError(), GetParam().getError);
  EXPECT_FALSE(monitors_.SetVCPWindowsValue(kBrand, 0x10, 1));
  EXPECT_EQ(monitors_.LastError(), GetParam().setError);
  EXPECT_EQ(monitors_.GetWinAbility(kBrand), "");
  EXPECT_EQ(monitors_.LastError(), GetParam().abilityError);
}

// The read error for a monitor that does not answer, ending in kNoReplyCode written in decimal.
const std::wstring kNoReplyRead = L"GetVCPForMonitor get vcp feature and vcp featrure reply failed, error code: " + kNoReplyCode;

// The cases put faults on counting the physical monitors, on obtaining them, and on the three
// requests. In none of them does the write's message carry a code.
INSTANTIATE_TEST_SUITE_P(
    VcpFeatures, WindowsFaults,
    ::testing::Values(
        // Windows may answer a display monitor with no physical monitor.
        WindowsFault{"NoPhysicalMonitor", R"([{"at": "dxva2.GetNumberOfPhysicalMonitorsFromHMONITOR", "effect": "zero"}])",
                     L"GetVCPForMonitor get physical monitor failed", L"SetVCPForMonitor get physical monitor failed",
                     L"GetVCPCode get physical monitor failed"},
        WindowsFault{"CountFails", R"([{"at": "dxva2.GetNumberOfPhysicalMonitorsFromHMONITOR"}])",
                     L"GetVCPForMonitor get physical monitor failed", L"SetVCPForMonitor get physical monitor failed",
                     L"GetVCPCode get physical monitor failed"},
        WindowsFault{"MonitorsNotObtained", R"([{"at": "dxva2.GetPhysicalMonitorsFromHMONITOR"}])",
                     L"GetVCPForMonitor get physical monitor failed", L"SetVCPForMonitor get physical monitor failed",
                     L"GetVCPCode get physical monitor failed"},
        WindowsFault{"NoReply", R"([{"at": "mccs.get_vcp"}, {"at": "mccs.set_vcp"}, {"at": "mccs.capabilities"}])",
                     kNoReplyRead, L"SetVCPForMonitor set vcp feature failed",
                     L"GetVCPCode capabilities request failed:" + kNoReplyCode},
        WindowsFault{"BadChecksum",
                     R"([{"at": "mccs.get_vcp", "effect": "bad_checksum"}, {"at": "mccs.set_vcp", "effect": "bad_checksum"},
                         {"at": "mccs.capabilities", "effect": "bad_checksum"}])",
                     L"GetVCPForMonitor get vcp feature and vcp featrure reply failed, error code: 3223725451",
                     L"SetVCPForMonitor set vcp feature failed", L"GetVCPCode capabilities request failed:3223725451"},
        WindowsFault{"InvalidFunction",
                     R"([{"at": "dxva2.GetVCPFeatureAndVCPFeatureReply", "effect": "1"}, {"at": "dxva2.SetVCPFeature"},
                         {"at": "dxva2.CapabilitiesRequestAndCapabilitiesReply", "effect": "1"}])",
                     L"GetVCPForMonitor get vcp feature and vcp featrure reply failed, monitor may not support this feature",
                     L"SetVCPForMonitor set vcp feature failed", L"GetVCPCode capabilities request failed:1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each fault fires once, so it hits only the first of the two cloned monitors. Capabilities come
// from the second while the error stays set, and the write is reported as failed though the second
// monitor took the value.
TEST_F(VcpFeatures, WhenOneOfTwoPhysicalMonitorsFailsTheOtherStillServes) {
  Load(R"([{"at": "mccs.capabilities", "times": 1}, {"at": "mccs.set_vcp", "times": 1}])");
  EXPECT_EQ(monitors_.GetWinAbility(kLeft), "(vcp(10))");
  EXPECT_EQ(monitors_.LastError(), L"GetVCPCode capabilities request failed:" + kNoReplyCode);
  EXPECT_FALSE(monitors_.SetVCPWindowsValue(kLeft, 0x10, 44));
  EXPECT_EQ(monitors_.LastError(), L"SetVCPForMonitor set vcp feature failed");
  EXPECT_EQ(FeatureOf(kLeft, 0x10), 50);
  EXPECT_EQ(FeatureOf(kRight, 0x10), 44);
}

// A monitor that does not answer fails every driver request, on NVIDIA and
// on Intel. (A reply that comes is taken: a value reply as it comes, its
// checksum unchecked.)
TEST_F(VcpFeatures, AMonitorThatDoesNotAnswerTheDriverIsNoSuccess) {
  Load(R"([{"at": "ddcci.read"}])");
  monitors_.GetMonitors();
  for (const std::wstring& id : {kBrand, kLeft}) {
    EXPECT_EQ(monitors_.GetVcpValue(id, 0x10), -1);
    EXPECT_THAT(monitors_.LastError(), HasSubstr(L"GetVCPValue failed:"));
    // The text read fails with the capabilities-read prefix, as GetAbility does below.
    EXPECT_EQ(monitors_.GetVcpStringValue(id, 0xF0), "");
    EXPECT_THAT(monitors_.LastError(), HasSubstr(L"GetVCPCode ReadCapabilityApi failed:"));
    EXPECT_EQ(monitors_.GetAbility(id), "");
    EXPECT_THAT(monitors_.LastError(), HasSubstr(L"GetVCPCode ReadCapabilityApi failed:"));
  }
}

// With writes failing on the driver link, both sets fail, and the stored value and text stay as
// loaded.
TEST_F(VcpFeatures, AFailedDriverWriteIsNoSuccess) {
  Load(R"([{"at": "ddcci.write"}])");
  monitors_.GetMonitors();
  for (const std::wstring& id : {kBrand, kLeft}) {
    EXPECT_FALSE(monitors_.SetVcpValue(id, 0x10, 5));
    EXPECT_THAT(monitors_.LastError(), HasSubstr(L"SetVCPValue failed:"));
    EXPECT_FALSE(monitors_.SetVcpStringValue(id, 0xF0, "A"));
    EXPECT_THAT(monitors_.LastError(), HasSubstr(L"SetVcpStringValueApi failed:"));
    EXPECT_EQ(FeatureOf(id, 0x10), 50);
    EXPECT_EQ(TextOf(id, 0xF0), "123");
  }
}

}  // namespace
