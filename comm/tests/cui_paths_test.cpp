// DpcdLink's transfers through the CUI object, one path each: the replies
// the object gives (deferred, incomplete, failed) under the retry switches,
// what goes to the object, the pauses on the virtual clock and every line of
// the log beside this host, which runs from a folder of its own, its tests
// one at a time. The CUI object is registered in the simulated PC only
// (Linux).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "sim/world.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Strings = std::vector<std::string>;
using Waits = std::vector<sim::Clock::Duration>;
using Transfer = std::function<DWORD(test::Plugin&)>;

// The CUI SDK, a delay of 7 ms and one attempt of the frame for each transfer.
const std::string kCui = "[DpcdLink]\nAUX_bAutoDetectIntelSDK=0\nAUX_IntelSDKType=1\nAUX_DelayTime=7\n";
const std::string kNoFrameRetries = "AUX_NeedRetry=0\n";
const std::string kResends = "AUX_NeedRetry=1\nAUX_RetryLimit=3\n";
// The switch on, and again one attempt of the frame.
const std::string kRetriesOnce = "AUX_NeedRetry=1\nAUX_RetryLimit=1\n";

std::string Machine() {
  return test::Machine({test::IntelAdapter({test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))})});
}

// The data of the writes: 1, 2, 3, ...
Transfer Write(WORD length) {
  return [length](test::Plugin& plugin) {
    auto data = test::Counting(length, 1);
    return plugin.I2CWrite(0x94, 0x10, length, data.data());
  };
}
Transfer WordWrite(WORD length) {
  return [length](test::Plugin& plugin) {
    auto data = test::Counting(length, 1);
    return plugin.I2CWordWrite(0x96, 0x1234, length, data.data());
  };
}
Transfer Read(WORD length) {
  return [length](test::Plugin& plugin) {
    std::vector<BYTE> buffer(length);
    return plugin.I2CRead(0x94, 0x10, length, buffer.data());
  };
}
Transfer WordRead(WORD length) {
  return [length](test::Plugin& plugin) {
    std::vector<BYTE> buffer(length);
    return plugin.I2CWordRead(0x96, 0x1234, length, buffer.data());
  };
}
Transfer CurrentRead(WORD length) {
  return [length](test::Plugin& plugin) {
    std::vector<BYTE> buffer(length);
    return plugin.I2CCurrentRead(0x94, length, buffer.data());
  };
}
DWORD NativeWrite(test::Plugin& plugin) {
  BYTE data[2] = {0xAA, 0xBB};
  return plugin.NativeWrite(0x100, 2, data);
}
DWORD NativeRead(test::Plugin& plugin) {
  BYTE data[3] = {};
  return plugin.NativeRead(0x400, 3, data);
}

// Replies of the object's requests: `times` of them (0: all) after the
// first `after`.
json Replies(const char* at, const char* effect, int after = 0, int times = 0) {
  return {{{"at", at}, {"effect", effect}, {"after", after}, {"times", times}}};
}
json Sets(const char* effect, int after = 0, int times = 0) {
  return Replies("cui.SetDeviceData", effect, after, times);
}
json Gets(const char* effect) { return Replies("cui.GetDeviceData", effect); }

// "0x1,0x2,...," for the data bytes 1 to n, as the write's reply line lists them.
std::string DataList(int n) {
  std::string list;
  for (int i = 1; i <= n; ++i) {
    char item[8];
    std::snprintf(item, sizeof item, "0x%x,", i);
    list += item;
  }
  return list;
}

struct PathCase {
  const char* name;
  std::string settings;
  json faults;
  Transfer transfer;
  DWORD result;
  Strings requests;  // what reached the object, "set" or "get" with operation and size
  Waits pauses;
  Strings lines;  // the log's messages, as the backend words them
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

const PathCase kCases[] = {
    // The byte-address write: a piece answered incomplete is resent after 500 ms,
    // 300 ms after each resend that fails; after the resends of a middle or a
    // full-size last piece the write pauses DelayTime and goes on.
    {"MiddlePieceResentThenTheNextPiece", kResends, Sets("72", 1, 2), Write(32), COMM_OK,
     {"set op 4 size 16", "set op 4 size 16", "set op 4 size 16", "set op 4 size 16", "set op 0 size 1"},
     {500ms, 300ms, 500ms, 7ms},
     {"WB - SetDeviceData ErrorCode: 0x48, WriteLength: 0x20, Data: " + DataList(32),
      "WB:IGFX_AUX_INCOMPLETE_WRITE!\n", "WB - Retry IGFX_AUX_INCOMPLETE_WRITE success, nRetry:1!\n"}},
    {"FullSizeLastPieceResent", kResends, Sets("72", 0, 1), Write(15), COMM_OK,
     {"set op 0 size 16", "set op 0 size 16"},
     {500ms, 7ms},
     {"WB - SetDeviceData ErrorCode: 0x48, WriteLength: 0xf, Data: " + DataList(15),
      "WB:IGFX_AUX_INCOMPLETE_WRITE!\n", "WB - Retry IGFX_AUX_INCOMPLETE_WRITE success, nRetry:0!\n"}},
    {"ShortLastPieceResentEndsTheWrite", kResends, Sets("72", 0, 1), Write(2), COMM_OK,
     {"set op 0 size 3", "set op 0 size 3"},
     {500ms},
     {"WB - SetDeviceData ErrorCode: 0x48, WriteLength: 0x2 " + DataList(2), "WB:IGFX_AUX_INCOMPLETE_WRITE!\n",
      "WB - Retry IGFX_AUX_INCOMPLETE_WRITE success, nRetry:0!\n"}},
    // No resends allowed: the piece is sent once more after DelayTime, as a
    // deferred one is, and counts only when that gets through.
    {"MiddlePieceWithARetryLimitOfZero", "AUX_NeedRetry=1\nAUX_RetryLimit=0\n", Sets("72", 0, 1), Write(20), COMM_OK,
     {"set op 4 size 16", "set op 4 size 16", "set op 0 size 5"},
     {7ms},
     {"WB - SetDeviceData ErrorCode: 0x48, WriteLength: 0x14, Data: " + DataList(20),
      "WB:IGFX_AUX_INCOMPLETE_WRITE!\n"}},
    {"WriteReturnsOnIncompleteWrite", kRetriesOnce + "AUX_ReturnOnIncompleteWrite=1\n", Sets("72"),
     Write(2), ERR_AUX_WRITE,
     {"set op 0 size 3"},
     {},
     {"WB - SetDeviceData ErrorCode: 0x48, WriteLength: 0x2 " + DataList(2),
      "WB - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!"}},
    {"WriteWithoutIncompleteWriteRetries", kRetriesOnce + "AUX_IncompleteWriteNeedRetry=0\n", Sets("72"),
     Write(20), ERR_AUX_WRITE,
     {"set op 4 size 16"},
     {},
     {"WB - SetDeviceData ErrorCode: 0x48, WriteLength: 0x14, Data: " + DataList(20),
      "WB:IGFX_AUX_INCOMPLETE_WRITE!\n", "WB - Aux Incomplete write in write byte addr, not need retry return fail!"}},
    // A deferred piece counts only once it is resent (docs/plugins.md, Hardening).
    {"WriteDeferredIsSentAgainAfterDelayTime", kNoFrameRetries, Sets("70", 0, 1), Write(2), COMM_OK,
     {"set op 0 size 3", "set op 0 size 3"},
     {7ms},
     {"WB - SetDeviceData ErrorCode: 0x46, WriteLength: 0x2 " + DataList(2)}},
    {"WriteFailsOnAFullPiece", kNoFrameRetries, Sets("71"), Write(20), ERR_AUX_WRITE,
     {"set op 4 size 16"},
     {},
     {"WB - SetDeviceData error. dwError : 0x47"}},
    {"WriteFailsOnAShortLastPiece", kNoFrameRetries, Sets("71"), Write(2), ERR_AUX_WRITE,
     {"set op 0 size 3"},
     {},
     {"WB - SetDeviceData error, dwError : 0x47"}},
    {"WriteRequestFailsOnAShortLastPiece", kNoFrameRetries, Sets("fail"), Write(2), ERR_AUX_WRITE,
     {"set op 0 size 3"},
     {},
     {"WB - SetDeviceData HRESULT error!"}},
    {"WriteRequestFailsOnAFullPiece", kNoFrameRetries, Sets("fail"), Write(20), ERR_AUX_WRITE,
     {"set op 4 size 16"},
     {},
     {}},

    // The byte-address read: its sub-address request, then the read pieces.
    {"ReadReturnsOnIncompleteWrite", kNoFrameRetries + "AUX_ReturnOnIncompleteWrite=1\n", Sets("72"), Read(2),
     ERR_AUX_READ,
     {"set op 0 size 1"},
     {},
     {"RB - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!"}},
    {"ReadAfterAnIncompleteSubAddress", kNoFrameRetries, Sets("72"), Read(2), COMM_OK,
     {"set op 0 size 1", "get op 1 size 2"},
     {7ms},
     {"RB - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE!"}},
    {"ReadAfterADeferredSubAddress", kNoFrameRetries, Sets("70"), Read(20), COMM_OK,
     {"set op 0 size 1", "get op 5 size 16", "get op 1 size 4"},
     {7ms},
     {"RB - SetDeviceData IGFX_AUX_DEFER!"}},
    {"ReadSubAddressRequestFails", kNoFrameRetries, Sets("fail"), Read(2), ERR_AUX_READ,
     {"set op 0 size 1"},
     {},
     {"RB - SetDeviceData fail! dwError : 0x0"}},
    {"ReadPieceFails", kNoFrameRetries, Gets("71"), Read(2), ERR_AUX_READ,
     {"set op 0 size 1", "get op 1 size 2"},
     {},
     {"RB - GetDeviceData fail! dwError : 0x47"}},

    // The word write: a tolerated reply pauses DelayTime, or fails without the switch.
    {"WordWriteReturnsOnIncompleteWrite", kNoFrameRetries + "AUX_ReturnOnIncompleteWrite=1\n", Sets("72"),
     WordWrite(14), ERR_AUX_WRITE,
     {"set op 0 size 16"},
     {},
     {"WW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!"}},
    {"WordWriteIncompleteFullPieceWithoutRetries", kNoFrameRetries + "AUX_IncompleteWriteNeedRetry=0\n", Sets("72"),
     WordWrite(14), ERR_AUX_WRITE,
     {"set op 0 size 16"},
     {},
     {"WW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE!", "WW - IGFX_AUX_INCOMPLETE_WRITE, not need retry return fail!"}},
    // A shorter last piece answered incomplete has no line of its own, even
    // where it returns on an incomplete write.
    {"WordWriteIncompleteShortPieceWithoutRetries",
     kNoFrameRetries + "AUX_IncompleteWriteNeedRetry=0\nAUX_ReturnOnIncompleteWrite=1\n", Sets("72"), WordWrite(2),
     ERR_AUX_WRITE,
     {"set op 0 size 4"},
     {},
     {"WW - Aux Incomplete write in write word addr, not need retry return fail!"}},
    {"WordWriteDeferredFirstPieceGoesOn", kNoFrameRetries, Sets("70", 0, 1), WordWrite(20), COMM_OK,
     {"set op 4 size 16", "set op 4 size 16", "set op 0 size 6"},
     {7ms},
     {"WW - SetDeviceData IGFX_AUX_DEFER!"}},
    {"WordWriteDeferredWithoutRetries", kNoFrameRetries + "AUX_IncompleteWriteNeedRetry=0\n", Sets("70"), WordWrite(20),
     ERR_AUX_WRITE,
     {"set op 4 size 16"},
     {},
     {"WW - SetDeviceData IGFX_AUX_DEFER!", "WW - IGFX_AUX_INCOMPLETE_WRITE, not need retry return fail!"}},

    // The word read.
    {"WordReadAfterADeferredSubAddress", kNoFrameRetries, Sets("70"), WordRead(2), COMM_OK,
     {"set op 0 size 2", "get op 1 size 2"},
     {7ms},
     {"RW - SetDeviceData IGFX_AUX_DEFER!"}},
    {"WordReadReturnsOnIncompleteWrite", kNoFrameRetries + "AUX_ReturnOnIncompleteWrite=1\n", Sets("72"), WordRead(2),
     ERR_AUX_READ,
     {"set op 0 size 2"},
     {},
     {"RW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE! Return error!"}},
    {"WordReadIncompleteWithoutRetries", kNoFrameRetries + "AUX_IncompleteWriteNeedRetry=0\n", Sets("72"),
     WordRead(2), ERR_AUX_READ,
     {"set op 0 size 2"},
     {},
     {"RW - SetDeviceData IGFX_AUX_INCOMPLETE_WRITE!", "RW - IGFX_AUX_INCOMPLETE_WRITE, not need retry return fail!"}},
    {"WordReadPieceFails", kNoFrameRetries, Gets("71"), WordRead(2), ERR_AUX_READ,
     {"set op 0 size 2", "get op 1 size 2"},
     {},
     {"RW - GetDeviceData fail! dwError : 0x47"}},
    {"CurrentReadPieceFails", kNoFrameRetries, Gets("71"), CurrentRead(2), ERR_AUX_READ,
     {"get op 1 size 2"},
     {},
     {"CR - GetDeviceData fail! dwError : 0x47"}},

    // Native DPCD access: a line for each reply the transfers tell apart.
    {"NativeWriteDone", kNoFrameRetries, json::array(), NativeWrite, COMM_OK, {"set op 8 size 2"}, {},
     {"Native AUX CH Write OK!\n"}},
    {"NativeWriteInvalidDevice", kNoFrameRetries, Sets("67"), NativeWrite, ERR_AUX_NATIVE_WRITE, {"set op 8 size 2"},
     {}, {"Invalid AUX device!\n"}},
    {"NativeWriteInvalidAddress", kNoFrameRetries, Sets("68"), NativeWrite, ERR_AUX_NATIVE_WRITE, {"set op 8 size 2"},
     {}, {"Invalid AUX address!\n"}},
    {"NativeWriteInvalidSize", kNoFrameRetries, Sets("69"), NativeWrite, ERR_AUX_NATIVE_WRITE, {"set op 8 size 2"},
     {}, {"Invalid AUX data size!\n"}},
    {"NativeWriteDeferred", kNoFrameRetries, Sets("70"), NativeWrite, ERR_AUX_NATIVE_WRITE, {"set op 8 size 2"}, {},
     {"Native AUX transaction defer!\n"}},
    {"NativeWriteTimedOut", kNoFrameRetries, Sets("71"), NativeWrite, ERR_AUX_NATIVE_WRITE, {"set op 8 size 2"}, {},
     {"AUX Transaction timer out!\n"}},
    {"NativeWriteOtherReply", kNoFrameRetries, Sets("300"), NativeWrite, ERR_AUX_NATIVE_WRITE, {"set op 8 size 2"},
     {}, {"Failed! value is 0x12C\n"}},
    {"NativeReadTimedOut", kNoFrameRetries, Gets("71"), NativeRead, ERR_AUX_NATIVE_READ, {"get op 9 size 3"}, {},
     {"AUX Transaction timer out!\n"}},
};

// "aux uid 0x100 op 4 size 16 address 0x94 data ..." as "set op 4 size 16".
Strings Requests() {
  Strings out;
  for (const sim::DeviceCall& call : sim::World::Get().TheRecorder().CallsOf("cui")) {
    if (call.call != "SetDeviceData" && call.call != "GetDeviceData") continue;
    const auto op = call.detail.find("op ");
    const auto end = call.detail.find(" address");
    out.push_back((call.call == "SetDeviceData" ? "set " : "get ") + call.detail.substr(op, end - op));
  }
  return out;
}

class CuiPath : public test::LoggedCases<PathCase> {};

TEST_P(CuiPath, RequestsPausesAndLogLines) {
  const PathCase& c = GetParam();
  test::LoadMachine(Machine());
  settings_.Write(kCui + c.settings);
  test::Plugin dpcd(L"DpcdLink.dll");
  dpcd.SetSettingFilePath(settings_.Path().c_str());
  ASSERT_EQ(dpcd.InitialDev(), COMM_OK);
  ASSERT_EQ(sim::World::Get().LoadText(test::WithFaults(Machine(), c.faults), "faults"), "");
  ForgetLog();
  test::ForgetRecorded();
  sim::World::Get().TheClock().ClearSleeps();

  EXPECT_EQ(c.transfer(dpcd), c.result);
  EXPECT_EQ(Requests(), c.requests);
  EXPECT_EQ(sim::World::Get().TheClock().Sleeps(), c.pauses);
  Strings expected;
  for (const std::string& line : c.lines) expected.push_back(test::AsLogged(line));
  EXPECT_EQ(test::LogMessages(log_), expected);
}

INSTANTIATE_TEST_SUITE_P(DpcdLink, CuiPath, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
