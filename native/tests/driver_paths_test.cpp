// The three driver paths against one simulated machine: a monitor on an
// Intel, an NVIDIA and an AMD output. What each request writes to the
// monitor, the waits on the virtual clock, and what comes back from good and
// spoiled replies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "edid_fixture.h"
#include "log_capture.h"
#include "monitor_api.h"
#include "sim/world.h"

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using Waits = std::vector<sim::Clock::Duration>;

// 40 bytes: a first chunk of 32 and a second of 9, its last the zero.
constexpr char kCapabilities[] = "(prot(monitor)type(lcd)model(Q7)vcp(10))";
// The 40 characters plus the closing zero: at offsets 0 and 0x20 the capability reads take a full
// chunk of 32 bytes and then the last 9, which is why the expected frames and waits below change
// if this text changes.
static_assert(sizeof kCapabilities == 41);

// What the monitors hold.
struct Content {
  std::string capabilities = kCapabilities;
  // Both texts go through DescriptorText: "SN-0042 A" is 9 bytes plus a line feed plus 3 blanks,
  // and "QLM 27 Pro" is 10 plus a line feed plus 2 blanks, giving the 13-byte strings the EDID
  // test expects back.
  std::vector<std::uint8_t> edid = test::EdidBlock("QLM 27 Pro", "SN-0042 A");
  // HexText writes these as "31 32 33", the text the text-read test expects.
  std::vector<std::uint8_t> text = {0x31, 0x32, 0x33};  // the text of VCP 0xF0
};

// The value 306 is 0x0132, so the reply carries 0x01 and 0x32, and 400 is 0x0190; the write test
// sends 0x0132 back.
std::string Monitor(const std::string& id, const Content& content) {
  return R"({"device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\)" + id + R"(", "name": "QLM 27 Pro",
      "vcp": [{"code": "0x10", "value": 306, "max": 400}], "vcp_texts": [{"code": "0xF0", "bytes": ")" + test::HexText(content.text) + R"("}],
      "capabilities": ")" + content.capabilities + R"(", "edid": ")" + test::HexText(content.edid) + "\"}";
}

// Each adapter carries one monitor, ids 0001 to 0003 in Intel, NVIDIA, AMD order. `more` is
// spliced in after the displays object and before the last brace, so it has to begin with a comma.
std::string Machine(const std::string& more = "", const Content& content = {}) {
  return R"({"displays": {"adapters": [
      {"description": "Intel(R) UHD Graphics 770", "outputs": [{"monitors": [)" + Monitor("0001", content) + R"(]}]},
      {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [)" + Monitor("0002", content) + R"(]}]},
      {"description": "AMD Radeon RX 7600", "outputs": [{"monitors": [)" + Monitor("0003", content) + R"(]}]}]})" +
         more + "}";
}

// A request's address on one adapter: adapterName and monitorIndex follow the adapter order in
// Machine, DISPLAY1 to DISPLAY3 and indexes 0 to 2.
struct Path {
  const char* name;
  const wchar_t* gpu;
  const char* adapterName;
  int monitorIndex;
  const char* link;
};

void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

const Path kIntel{"Intel", L"intel", "\\\\.\\DISPLAY1", 0, "intel/0/0"};
const Path kNvidia{"Nvidia", L"nvidia", "\\\\.\\DISPLAY2", 1, "nvidia/0/0"};
const Path kAmd{"Amd", L"amd", "\\\\.\\DISPLAY3", 2, "amd/0/0"};

std::string Hex(std::vector<std::uint8_t> bytes) { return test::HexText(bytes); }

// A frame as the monitor receives it, with the XOR of 0x6E and all before.
std::string Frame(std::vector<std::uint8_t> bytes) {
  // Worked for kGetFrame: 0x6E ^ 51 ^ 85 ^ 55 ^ 01 ^ 10 ^ 00 ^ 00 = 0xFE, so the frame reads "51
  // 85 55 01 10 00 00 FE".
  std::uint8_t sum = 0x6E;
  for (auto b : bytes) sum ^= b;
  bytes.push_back(sum);
  return Hex(bytes);
}

// The same running XOR, but seeded with 0x50; for kValueReply it comes to 0x06, the byte appended
// last.
std::string Reply(std::vector<std::uint8_t> bytes) {
  std::uint8_t sum = 0x50;
  for (auto b : bytes) sum ^= b;
  bytes.push_back(sum);
  return Hex(bytes);
}

class DriverPath : public ::testing::TestWithParam<Path> {
 protected:
  void Load(const std::string& more = "", const Content& content = {}) {
    // ASSERT here only leaves the helper, so a test calling Load goes on after a failed load.
    ASSERT_EQ(sim::World::Get().LoadText(Machine(more, content)), "");
    // Log capture is installed for every DriverPath test, so each test can read the lines its
    // request logged.
    test::LogCapture::Install();
  }
  // The code defaults to 0xFFFFFFFF for requests that carry no VCP code, as the capability and
  // EDID tests send.
  MonitorApi Request(MonitorRequestType type, std::uint32_t code = 0xFFFFFFFF) const {
    MonitorApi request;
    request.adapterName = GetParam().adapterName;
    request.gpuType = GetParam().gpu;
    request.monitorIndex = GetParam().monitorIndex;
    request.requestType = type;
    request.vcpCode = code;
    return request;
  }
  int Send(MonitorApi& request) {
    // The recorder and the sleep list are both cleared first, so Bus() and Sleeps() show only this
    // request and not the load or an earlier request.
    sim::World::Get().TheRecorder().Clear();
    sim::World::Get().TheClock().ClearSleeps();
    return request.SendRequest();
  }
  // What went over the bus to the monitor: "W <bytes>" and "R <bytes>".
  static Strings Bus() {
    Strings out;
    for (const auto& c : sim::World::Get().TheRecorder().CallsOf("ddcci"))
      out.push_back((c.call == "write" ? "W" : "R") + c.detail.substr(c.detail.find(' ')));
    return out;
  }
  static Waits Sleeps() { return sim::World::Get().TheClock().Sleeps(); }
  // Paths are told apart by their name strings alone.
  bool Is(const Path& path) const { return std::string(GetParam().name) == path.name; }
  // Intel reads by writing the register byte 0x51 first.
  Strings ReadOf(const std::string& reply) const {
    return Is(kIntel) ? Strings{"W 51", "R " + reply} : Strings{"R " + reply};
  }
};

const std::string kGetFrame = Frame({0x51, 0x85, 0x55, 0x01, 0x10, 0x00, 0x00});
// Bytes 6 and 7 (0x01 0x90) give 400, the maximum; bytes 8 and 9 (0x01 0x32) give 306, the value
// the read must return.
const std::string kValueReply = Reply({0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x01, 0x90, 0x01, 0x32});

TEST_P(DriverPath, VcpReadWritesTheGetFrameAndWidensTheValue) {
  Load();
  MonitorApi request = Request(RequestGetVcp, 0x110);  // only the low byte reaches the monitor
  EXPECT_EQ(Send(request), 0);
  EXPECT_EQ(request.vcpValue, 306);
  Strings expected{"W " + kGetFrame};
  for (auto& s : ReadOf(kValueReply)) expected.push_back(s);
  EXPECT_EQ(Bus(), expected);
  // AMD waits once on the virtual clock, the others twice, each wait 100 ms.
  EXPECT_EQ(Sleeps(), Is(kAmd) ? Waits{100ms} : (Waits{100ms, 100ms}));
}

TEST_P(DriverPath, VcpTextReadGivesTheTextAsHex) {
  Load();
  MonitorApi request = Request(RequestGetVcpString, 0xF0);
  EXPECT_EQ(Send(request), 0);
  EXPECT_EQ(request.vcpText, "31 32 33");
  EXPECT_EQ(Bus().front(), "W " + Frame({0x51, 0x85, 0x55, 0x01, 0xF0, 0x00, 0x00}));
}

TEST_P(DriverPath, VcpWriteSendsTheHighByteOnlyOverAmd) {
  Load();
  MonitorApi request = Request(RequestSetVcp, 0x10);
  // High byte 0x01 and low byte 0x32. Only AMD's frame carries 0x01; the others write 0x00 in its
  // place, and 0x32 goes out on every path.
  request.vcpValue = 0x0132;
  EXPECT_EQ(Send(request), 0);
  const std::uint8_t high = Is(kAmd) ? 0x01 : 0x00;
  EXPECT_EQ(Bus(), Strings{"W " + Frame({0x51, 0x85, 0x55, 0x03, 0x10, high, 0x32})});
  EXPECT_EQ(Sleeps(), Waits{100ms});
}

TEST_P(DriverPath, VcpTextWriteSendsTheTextBytes) {
  Load();
  MonitorApi request = Request(RequestSetVcpString, 0x10);
  request.vcpText = "AB";
  EXPECT_EQ(Send(request), 0);
  // "AB" goes out as 0x41 0x42 where a value's two bytes would be, in the same set frame.
  EXPECT_EQ(Bus(), Strings{"W " + Frame({0x51, 0x85, 0x55, 0x03, 0x10, 0x41, 0x42})});
  EXPECT_EQ(Sleeps(), Waits{100ms});
}

TEST_P(DriverPath, ATextTheFrameCannotCarryNeverReachesTheMonitor) {
  Load();
  MonitorApi request = Request(RequestSetVcpString, 0x10);
  request.vcpText = std::string(Is(kIntel) ? 124 : 125, 'x');  // Intel's record holds 123
  const int result = Send(request);
  EXPECT_TRUE(Bus().empty());
  // Intel returns 0 for its 124 bytes, NVIDIA returns -13 and AMD -1 for 125. No path puts
  // anything on the bus.
  EXPECT_EQ(result, Is(kNvidia) ? -13 : Is(kAmd) ? -1 : 0);
  // Intel has no refusal line to check, so its case ends here.
  if (Is(kIntel)) return;
  // The refusal is logged as one, not as a driver call that never ran.
  const std::string refusal = std::string(Is(kNvidia) ? "SetStrCapability" : "vSetVcpStringCommand") +
                              " refused a VCP text of 125 bytes, longer than a frame carries (124)";
  // The line must match exactly, the "ERROR " level included. The next check makes sure no line
  // names either driver write call.
  EXPECT_THAT(test::LogCapture::Lines(), ::testing::Contains("ERROR " + refusal));
  EXPECT_THAT(test::LogCapture::Lines(),
              ::testing::Not(::testing::Contains(::testing::AnyOf(::testing::HasSubstr("NvAPI_I2CWrite"),
                                                                  ::testing::HasSubstr("WriteI2c")))));
  // Only AMD copies the refusal into errorText, widened byte by byte.
  if (Is(kAmd)) {
    EXPECT_EQ(request.errorText, std::wstring(refusal.begin(), refusal.end()));
  }
}

// The longest text a reply's length byte can give (0xFF - 0x85): more than
// Intel's 128-byte read holds after the reply's first 7 bytes.
TEST_P(DriverPath, AVcpTextOf122BytesIsRefusedByTheIntelReadAlone) {
  Content longText;
  // 122 bytes of 0x41. After the reply's first 7 bytes, Intel's 128-byte read holds only 121, so
  // only Intel refuses this text.
  longText.text.assign(122, 0x41);
  Load("", longText);
  MonitorApi request = Request(RequestGetVcpString, 0xF0);
  request.vcpText = "before";
  EXPECT_EQ(Send(request), 0);
  const auto lengthRefused = ::testing::Contains("ERROR GetStrCapablitiy invalid response length: 122");
  if (Is(kIntel)) {
    // A refused read leaves the previous text in place and still returns 0.
    EXPECT_EQ(request.vcpText, "before");
    EXPECT_THAT(test::LogCapture::Lines(), lengthRefused);
  } else {
    EXPECT_EQ(request.vcpText, test::HexText(longText.text));
    EXPECT_THAT(test::LogCapture::Lines(), ::testing::Not(lengthRefused));
  }
}

TEST_P(DriverPath, CapabilitiesComeInThirtyTwoByteChunks) {
  Load();
  MonitorApi request = Request(RequestCapabilities);
  EXPECT_EQ(Send(request), 0);
  // The closing zero comes back as part of the text, so the expected string is the 40 characters
  // plus '\0'.
  EXPECT_EQ(request.capabilities, std::string(kCapabilities) + '\0');
  Strings writes;
  for (const auto& s : Bus())
    if (s.starts_with("W 51 8")) writes.push_back(s);
  // The second offset is 0x20, one 32-byte chunk on from the first.
  EXPECT_EQ(writes, (Strings{"W " + Frame({0x51, 0x84, 0x55, 0x30, 0x00, 0x00}),
                             "W " + Frame({0x51, 0x84, 0x55, 0x30, 0x00, 0x20})}));
  // AMD waits 200 ms for each of the two chunks. The others wait 100 ms three times.
  EXPECT_EQ(Sleeps(), Is(kAmd) ? (Waits{200ms, 200ms}) : (Waits{100ms, 100ms, 100ms}));
}

TEST_P(DriverPath, EdidFillsTheRecordWithoutTouchingTheBus) {
  Load();
  MonitorApi request = Request(RequestEdid);
  EXPECT_EQ(Send(request), 0);
  EXPECT_TRUE(Bus().empty());
  // 13 bytes each: the descriptor text, a line feed, then blanks, handed back as stored.
  EXPECT_EQ(request.GetModel(), "QLM 27 Pro\n  ");
  EXPECT_EQ(request.GetSerial(), "SN-0042 A\n   ");
  EXPECT_EQ(request.imageWidthCm, 60);
  EXPECT_EQ(request.imageHeightCm, 34);
  EXPECT_EQ(request.preferredWidth, 1920);
  EXPECT_EQ(request.preferredHeight, 1080);
  // 148.5 MHz over a total of 2200 x 1125 pixels gives exactly 60 Hz.
  EXPECT_EQ(request.refreshRate, 60);
  EXPECT_TRUE(Sleeps().empty());
}

TEST_P(DriverPath, CapabilitiesWithoutAnEndAreEmptiedAfterNinePages) {
  Content endless;
  // 2304 bytes with no closing zero: 72 chunks of 32 bytes take in the whole text before the read
  // gives up.
  endless.capabilities = std::string(9 * 256, 'x');
  Load("", endless);
  MonitorApi request = Request(RequestCapabilities);
  request.capabilities = "before";
  EXPECT_EQ(Send(request), 0);
  // Intel leaves the record as it was; the others empty it.
  EXPECT_EQ(request.capabilities, Is(kIntel) ? "before" : "");
  // One chunk is a frame write and a read, 144 calls in all. Intel adds its register write to
  // each, 216.
  EXPECT_EQ(Bus().size(), Is(kIntel) ? 3u * 72 : 2u * 72);
  EXPECT_EQ(Sleeps(), Waits(72, Is(kAmd) ? 200ms : 100ms));
  const char* line = Is(kIntel) ? "ERROR intel ReadCapability failed, invalid response after 8 tests"
                     : Is(kNvidia) ? "ERROR nv ReadCapability failed, invalid response after 8 tests"
                                   : "ERROR Amd ReadCapability failed, invalid response after 8 tests";
  EXPECT_THAT(test::LogCapture::Lines(), ::testing::Contains(line));
}

// A 256-byte EDID with the monitor name only in its second block, and a
// serial descriptor past the 256 bytes a driver hands out at once.
TEST_P(DriverPath, EdidIsSearchedOnlyInTheBytesTheDriverHandsOut) {
  Content longEdid;
  longEdid.edid = test::EdidBlock("", "");
  // Offsets 75 and 93 are the tag bytes of the base block's serial and name descriptors. 0x10
  // makes them neither, so the base block names nothing.
  longEdid.edid[75] = longEdid.edid[93] = 0x10;  // the base block's serial and name descriptors are dummies
  longEdid.edid.resize(384, 0x01);
  // The second block's descriptor at 144 is tagged as a name (0xFC). The one at 270 lies past byte
  // 256 and is tagged as a serial (0xFF).
  for (std::size_t at : {144, 270}) std::fill_n(longEdid.edid.begin() + at, 18, 0);
  longEdid.edid[144 + 3] = 0xFC;
  longEdid.edid[270 + 3] = 0xFF;
  for (std::size_t at : {144 + 5, 270 + 5}) {
    const auto text = test::DescriptorText("Second");
    std::copy(text.begin(), text.end(), longEdid.edid.begin() + static_cast<std::ptrdiff_t>(at));
  }
  Load("", longEdid);
  MonitorApi request = Request(RequestEdid);
  EXPECT_EQ(Send(request), 0);
  // NVIDIA and AMD hand out 256 bytes, Intel the base block.
  EXPECT_EQ(request.GetModel(), Is(kIntel) ? "" : "Second\n      ");
  // No path finds the serial, since it sits past every driver's 256 bytes.
  EXPECT_EQ(request.GetSerial(), "");
}

TEST_P(DriverPath, AnEdidShorterThanItsBaseBlockIsRefused) {
  Content shortEdid;
  // The base block cut to 127 bytes.
  shortEdid.edid.resize(127);
  Load("", shortEdid);
  MonitorApi request = Request(RequestEdid);
  // Each path has its own result for a block that is too short. The record stays unfilled on all
  // three.
  EXPECT_EQ(Send(request), Is(kNvidia) ? -10 : Is(kAmd) ? -1 : 0x4000000B);
  EXPECT_EQ(request.GetModel(), "");
  EXPECT_EQ(request.preferredWidth, 0);
  if (Is(kNvidia)) EXPECT_THAT(test::LogCapture::Lines(), ::testing::Contains("ERROR EDID data is empty for display: 1"));
  if (Is(kAmd))
    EXPECT_THAT(test::LogCapture::Lines(), ::testing::Contains("ERROR EDID data size is less than 128 bytes, size: 127"));
}

// One spoiled reply: the effect injected at ddcci.read, the request it spoils, and the result
// expected on each path.
struct Spoiled {
  const char* name;
  const char* fault;
  MonitorRequestType type;
  std::uint32_t code;
  int intel, nvidia, amd;  // results
  int value;               // vcpValue after a value read
  const char* text;        // vcpText after a text read
};

void PrintTo(const Spoiled& s, std::ostream* os) { *os << s.name; }

// The table's rows run on every path.
const Spoiled kSpoiled[] = {
    // A value reply is bytes 8 and 9 whatever the others hold.
    {"ValueDespiteABadChecksum", "bad_checksum", RequestGetVcp, 0x10, 0, 0, 0, 306, ""},
    {"ValueFromTheWrongSource", "bad_source", RequestGetVcp, 0x10, 0, 0, 0, 306, ""},
    {"ValueDespiteAZeroLengthByte", "zero_length", RequestGetVcp, 0x10, 0, 0, 0, 306, ""},
    {"ValueOfAReplyEndingAfterIt", "short:10", RequestGetVcp, 0x10, 0, 0, 0, 306, ""},
    {"ShortValueReplyIsReadFromZeros", "short:4", RequestGetVcp, 0x10, 0, 0, 0, 0, ""},
    {"NoReply", "no_reply", RequestGetVcp, 0x10, 0x40000000, -7, -1, -1, ""},
    {"TextFromTheWrongSource", "bad_source", RequestGetVcpString, 0xF0, 0, -12, -1, -1, "before"},
    {"ShortTextReplyIsReadFromZeros", "short:8", RequestGetVcpString, 0xF0, 0, 0, 0, -1, "31 00 00"},
    {"CapabilitiesOfTheWrongKind", "bad_opcode", RequestCapabilities, 0xFFFFFFFF, 0, -6, -1, -1, ""},
    // Only AMD looks at the length byte of a full chunk.
    {"CapabilitiesWithAZeroLengthByte", "zero_length", RequestCapabilities, 0xFFFFFFFF, 0, 0, -1, -1, ""},
};

class SpoiledReply : public ::testing::TestWithParam<std::tuple<Path, Spoiled>> {};

TEST_P(SpoiledReply, IsDecodedAsThePathDecodesIt) {
  const auto& [path, spoiled] = GetParam();
  ASSERT_EQ(sim::World::Get().LoadText(
                Machine(std::string(R"(, "faults": [{"at": "ddcci.read", "effect": ")") + spoiled.fault + "\"}]")),
            "");
  MonitorApi request;
  request.adapterName = path.adapterName;
  request.gpuType = path.gpu;
  request.monitorIndex = path.monitorIndex;
  request.requestType = spoiled.type;
  request.vcpCode = spoiled.code;
  // "before" lets the text rows see whether a refused read left the old text alone.
  request.vcpText = "before";
  const int result = request.SendRequest();
  const std::string name = path.name;
  EXPECT_EQ(result, name == "Intel" ? spoiled.intel : name == "Nvidia" ? spoiled.nvidia : spoiled.amd);
  // Whenever the result is not 0, a value read must leave vcpValue at -1.
  if (spoiled.type == RequestGetVcp) EXPECT_EQ(request.vcpValue, result == 0 ? spoiled.value : -1);
  // Rows with an empty text skip this check.
  if (spoiled.type == RequestGetVcpString && *spoiled.text) EXPECT_EQ(request.vcpText, spoiled.text);
  if (spoiled.type == RequestCapabilities)
    EXPECT_EQ(request.capabilities, result == 0 && spoiled.fault == std::string("zero_length") ? kCapabilities + std::string(1, '\0') : "");
}

INSTANTIATE_TEST_SUITE_P(Paths, DriverPath, ::testing::Values(kIntel, kNvidia, kAmd),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Paths, SpoiledReply, ::testing::Combine(::testing::Values(kIntel, kNvidia, kAmd),
                                                                 ::testing::ValuesIn(kSpoiled)),
                         [](const auto& info) {
                           // Names join the path and the row, as in "IntelNoReply".
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
