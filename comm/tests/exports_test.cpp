// Every export of both plug-ins as a host sees it: the names each exports,
// the fixed answers, and the argument checks, which answer the plug-in's
// code and never write outside the host's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "platform/testing/export_table.h"

namespace {

// One plug-in under test: a label for test names, the DLL to load, and whether it is DpcdLink,
// which picks the expected codes and values.
struct PluginCase {
  const char* name;
  const wchar_t* file;
  bool dpcd;
};

// Lets gtest print the parameter by its label instead of as raw bytes.
void PrintTo(const PluginCase& c, std::ostream* os) { *os << c.name; }

const PluginCase kDpcdLink{"DpcdLink", L"DpcdLink.dll", true};
const PluginCase kDdcLink{"DdcLink", L"DdcLink.dll", false};

// 29 exports that both plug-ins share; with the 30 stubs below they make DdcLink's 59, and the 3
// DpcdLink-only ones bring DpcdLink to 62.
const char* const kSharedExports[] = {
    "InitialDev", "ReleaseDev", "GetCommID", "GetCommName", "GetI2CPageLength", "GetNativePageLength", "I2CWrite",
    "I2CRead", "I2CWriteByte", "I2CCurrentRead", "I2CWordWrite", "I2C2SubWrite", "I2CWordRead", "I2C2SubRead",
    "NativeWrite", "NativeRead", "AdjustOption", "SetI2CSpeed", "GetI2CSpeed", "GetWaitingMode", "SetSettingFilePath",
    "SetCmdLine", "GetDeviceCount", "NeedSetMcuDefault", "CompleteIspFlowInISPBoard", "GetDeviceHandler",
    "GetSMBUSDataType", "SetFTDIGetAck", "GetFTDIGetAckStatus"};
// Exports that only answer the plug-in's unsupported code: ERR_AUX_UNSUPPORTED in DpcdLink,
// ERR_GFX_UNSUPPORTED in DdcLink.
const char* const kUnsupportedStubs[] = {
    "AuxSnifferStart", "BankErase", "ConfigProgramFlash", "DebugMessageEnd", "DebugMessageEventFinish",
    "DebugMessageEventStart", "DebugMessageGetString", "DebugMessageGetValue", "DebugMessageStart",
    "GetAuxSnifferConfigPara", "GetUsbDevicePath", "I2CReadSegment", "I2CWriteSegment", "IspEnable", "ReadAuxSniffer",
    "ReadFlashData", "RemoveDevice", "ResetFirmware", "SectorErase", "SelectUsbByDevicePath", "SelectUsbByIndex",
    "SetAuxMode", "SetNewKorvaneUSBMode", "SetSMBUSDataType", "SetWaitingMode", "TypeCUsbReadReg",
    "TypeCUsbReadSysDevice", "TypeCUsbWriteReg", "TypeCUsbWriteSysDevice", "WriteFlashData"};
const char* const kDpcdLinkOnly[] = {"SetI2CPageLength", "GetDisplayCount", "SelectDisplayByIndex"};

class Exports : public ::testing::TestWithParam<PluginCase> {
 protected:
  // No InitialDev here: these exports are checked on a freshly loaded plug-in, and the
  // settings-path test calls InitialDev itself.
  void SetUp() override {
    const nlohmann::json display = test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"));
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {display})}));
    ASSERT_NE(plugin_.Module(), nullptr);
    plugin_.SetSettingFilePath(settings_.Path().c_str());
  }
  // Picks the expected value for the plug-in under test, e.g. Code(ERR_AUX_UNSUPPORTED,
  // ERR_GFX_UNSUPPORTED).
  DWORD Code(DWORD dpcd, DWORD ddc) const { return GetParam().dpcd ? dpcd : ddc; }

  test::Settings settings_;
  test::Plugin plugin_{GetParam().file};
};

TEST_P(Exports, ExportsItsNamesAndOnlyThose) {
  std::vector<std::string> expected(std::begin(kSharedExports), std::end(kSharedExports));
  expected.insert(expected.end(), std::begin(kUnsupportedStubs), std::end(kUnsupportedStubs));
  if (GetParam().dpcd) expected.insert(expected.end(), std::begin(kDpcdLinkOnly), std::end(kDpcdLinkOnly));
  // Guards the lists themselves: an entry added to or dropped from any of them fails here, before
  // the table comparison.
  ASSERT_EQ(expected.size(), GetParam().dpcd ? 62u : 59u);

  wchar_t path[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameW(plugin_.Module(), path, MAX_PATH), 0u);
  // Compares the export table of the DLL actually loaded, found by its module path, against the
  // list, reporting missing and unexpected names apart.
  const auto difference = platform::testing::CompareExportTable(path, expected);
  EXPECT_EQ(difference.missing, std::vector<std::string>{});
  EXPECT_EQ(difference.unexpected, std::vector<std::string>{});
  // Each listed name must also resolve at run time in the loaded module.
  for (const std::string& name : expected) EXPECT_NE(plugin_.Export(name.c_str()), nullptr) << name;
}

TEST_P(Exports, StubsAndFixedExportsAnswerTheirValues) {
  using CodeStub = DWORD (*)(int, void*, int);
  for (const char* name : kUnsupportedStubs)
    EXPECT_EQ(reinterpret_cast<CodeStub>(plugin_.Export(name))(1, nullptr, 2), Code(ERR_AUX_UNSUPPORTED, ERR_GFX_UNSUPPORTED))
        << name;
  // The FTDI acknowledge exports answer ERR_GFX_UNSUPPORTED in both plug-ins, DpcdLink included.
  for (const char* name : {"SetFTDIGetAck", "GetFTDIGetAckStatus"})
    EXPECT_EQ(reinterpret_cast<CodeStub>(plugin_.Export(name))(1, nullptr, 2), ERR_GFX_UNSUPPORTED) << name;
  for (const char* name : {"CompleteIspFlowInISPBoard", "GetDeviceHandler", "GetSMBUSDataType"})
    EXPECT_EQ(reinterpret_cast<CodeStub>(plugin_.Export(name))(1, nullptr, 2), 0u) << name;
  EXPECT_EQ(plugin_.GetCommID(), GetParam().dpcd ? 1 : 5);
  EXPECT_EQ(plugin_.GetNativePageLength(), GetParam().dpcd ? 16 : 0);
  EXPECT_EQ(plugin_.NeedSetMcuDefault(), GetParam().dpcd ? 0 : 1);
  EXPECT_EQ(plugin_.GetWaitingMode(), 0);
  // SetCmdLine must take a null pointer and a string alike; nothing is checked but that both calls
  // return.
  plugin_.SetCmdLine(nullptr);
  plugin_.SetCmdLine(L"-x");
  EXPECT_EQ(plugin_.GetI2CSpeed(), 0);
  // SetI2CSpeed reports unsupported yet keeps the value: GetI2CSpeed moves from 0 to 100.
  EXPECT_EQ(plugin_.SetI2CSpeed(100), Code(ERR_AUX_UNSUPPORTED, ERR_GFX_UNSUPPORTED));
  EXPECT_EQ(plugin_.GetI2CSpeed(), 100);
}

TEST_P(Exports, CommNameFitsTheCallersBuffer) {
  const std::wstring name = GetParam().dpcd ? L"AUX" : L"GFXI2C";
  // length counts characters including the terminator, so the name is cut to length - 1: length 2
  // gives "A" for AUX and "G" for GFXI2C, and length 10 gives either whole name.
  for (WORD length : {1, 2, 3, 4, 7, 10}) {
    std::vector<wchar_t> buffer(12, L'#');
    ASSERT_EQ(plugin_.GetCommName(buffer.data(), length), COMM_OK);
    const std::size_t kept = std::min<std::size_t>(name.size(), length - 1u);
    EXPECT_EQ(std::wstring(buffer.data()), name.substr(0, kept)) << length;
    // Nothing past the terminator may change: the rest of the 12-character buffer keeps its fill.
    EXPECT_TRUE(std::all_of(buffer.begin() + kept + 1, buffer.end(), [](wchar_t c) { return c == L'#'; })) << length;
  }
  wchar_t untouched = L'#';
  // A length of 0 writes nothing, not even a terminator; a null buffer is answered OK as well.
  EXPECT_EQ(plugin_.GetCommName(&untouched, 0), COMM_OK);
  EXPECT_EQ(untouched, L'#');
  EXPECT_EQ(plugin_.GetCommName(nullptr, 4), COMM_OK);
}

TEST_P(Exports, SettingsPathThatIsMissingOrTooLongKeepsTheOneInForce) {
  // Neither a null path nor one of 300 characters replaces the fixture's path: after InitialDev
  // the fixture's settings file must exist.
  EXPECT_EQ(plugin_.SetSettingFilePath(nullptr), COMM_OK);
  const std::wstring tooLong(300, L'x');
  EXPECT_EQ(plugin_.SetSettingFilePath(tooLong.c_str()), COMM_OK);
  ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
  EXPECT_TRUE(settings_.Exists());
}

// One call of an export with a buffer of the host's: the code it answers and
// how many bytes at the start of the buffer it may fill.
struct BadArguments {
  const char* name;
  std::function<DWORD(test::Plugin&, BYTE*)> call;
  // Expected codes for DpcdLink and DdcLink.
  DWORD dpcd;
  DWORD ddc;
  // Leading bytes each plug-in may write into the buffer; 0, the default, means the buffer must
  // stay untouched.
  std::size_t dpcdFills = 0;
  std::size_t ddcFills = 0;
  int pageLength = 0;  // of both plug-ins; 0: each one's default
};

void PrintTo(const BadArguments& b, std::ostream* os) { *os << b.name; }

// Runs every row of kBadArguments against both plug-ins, each on a freshly initialised plug-in.
class ArgumentChecks : public ::testing::TestWithParam<std::tuple<PluginCase, BadArguments>> {
 protected:
  void SetUp() override {
    const nlohmann::json display = test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"));
    test::LoadMachine(test::Machine({test::AmdAdapter(0, {display})}));
    ASSERT_NE(plugin_.Module(), nullptr);
    plugin_.SetSettingFilePath(settings_.Path().c_str());
    // A row's page length goes into both plug-ins' sections before InitialDev reads it; rows
    // without one leave the settings file alone.
    if (const int page = std::get<1>(GetParam()).pageLength)
      settings_.Write("[DpcdLink]\nAUX_I2CPageLen=" + std::to_string(page) + "\n[DdcLink]\nGFX_I2CPageLen=" +
                      std::to_string(page) + "\n");
    ASSERT_EQ(plugin_.InitialDev(), COMM_OK);
  }
  test::Settings settings_;
  test::Plugin plugin_{std::get<0>(GetParam()).file};
};

TEST_P(ArgumentChecks, AnswerThePluginsCodeAndStayInsideTheBuffer) {
  const auto& [plugin, bad] = GetParam();
  // 0xCC marks every byte the call leaves alone; 300 exceeds every length the rows pass, the
  // largest being 200.
  std::vector<BYTE> buffer(300, 0xCC);
  EXPECT_EQ(bad.call(plugin_, buffer.data()), plugin.dpcd ? bad.dpcd : bad.ddc);
  const std::size_t fills = plugin.dpcd ? bad.dpcdFills : bad.ddcFills;
  // Only the first fills bytes may change; any byte written beyond them fails the test.
  EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(fills), buffer.end(), [](BYTE b) { return b == 0xCC; }));
}

// Page lengths: 32 in DpcdLink, 128 in DdcLink, unless the row sets one.
const BadArguments kBadArguments[] = {
    {"ReadOfNothing", [](test::Plugin& p, BYTE* b) { return p.I2CRead(0x94, 0, 0, b); }, ERR_AUX_BAD_ARG, ERR_GFX_BAD_BUFFER},
    {"ReadIntoNoBuffer", [](test::Plugin& p, BYTE*) { return p.I2CRead(0x94, 0, 4, nullptr); }, ERR_AUX_BAD_ARG,
     ERR_GFX_BAD_BUFFER},
    {"ReadAbovePageLength", [](test::Plugin& p, BYTE* b) { return p.I2CRead(0x94, 0, 129, b); }, ERR_AUX_TOO_LONG,
     ERR_GFX_TOO_LONG},
    {"ReadOfDpcdLinkPagePlusOne", [](test::Plugin& p, BYTE* b) { return p.I2CRead(0x94, 0, 33, b); }, ERR_AUX_TOO_LONG,
     COMM_OK, 0, 33},
    {"ReadOfAPage", [](test::Plugin& p, BYTE* b) { return p.I2CRead(0x94, 0, 32, b); }, COMM_OK, COMM_OK, 32, 32},
    {"WriteFromNoBuffer", [](test::Plugin& p, BYTE*) { return p.I2CWrite(0x94, 0, 4, nullptr); }, ERR_AUX_BAD_ARG,
     ERR_GFX_BAD_BUFFER},
    {"WriteOfNothingWithoutBufferReachesTheScaler", [](test::Plugin& p, BYTE*) { return p.I2CWrite(0x94, 0, 0, nullptr); },
     COMM_OK, COMM_OK},
    {"WriteAbovePageLength", [](test::Plugin& p, BYTE* b) { return p.I2CWrite(0x94, 0, 129, b); }, ERR_AUX_TOO_LONG,
     ERR_GFX_TOO_LONG},
    {"WriteOfAPage", [](test::Plugin& p, BYTE* b) { return p.I2CWrite(0x94, 0, 32, b); }, COMM_OK, COMM_OK},
    {"WriteOfAPageOf32PlusOne", [](test::Plugin& p, BYTE* b) { return p.I2CWrite(0x94, 0, 33, b); }, ERR_AUX_TOO_LONG,
     ERR_GFX_TOO_LONG, 0, 0, 32},
    {"CurrentReadOfNothing", [](test::Plugin& p, BYTE* b) { return p.I2CCurrentRead(0x94, 0, b); }, ERR_AUX_BAD_ARG,
     ERR_GFX_BAD_BUFFER},
    {"CurrentReadIntoNoBuffer", [](test::Plugin& p, BYTE*) { return p.I2CCurrentRead(0x94, 1, nullptr); },
     ERR_AUX_BAD_ARG, ERR_GFX_BAD_BUFFER},
    {"CurrentReadAbovePageLength", [](test::Plugin& p, BYTE* b) { return p.I2CCurrentRead(0x94, 200, b); },
     ERR_AUX_TOO_LONG, ERR_GFX_TOO_LONG},
    {"CurrentReadOfAPage", [](test::Plugin& p, BYTE* b) { return p.I2CCurrentRead(0x94, 32, b); }, COMM_OK, COMM_OK,
     32, 32},
    {"WordReadOfAPage", [](test::Plugin& p, BYTE* b) { return p.I2CWordRead(0x96, 0x100, 32, b); }, COMM_OK, COMM_OK,
     32, 32},
    {"WordReadOfDpcdLinkPagePlusOne", [](test::Plugin& p, BYTE* b) { return p.I2CWordRead(0x96, 0x100, 33, b); },
     ERR_AUX_TOO_LONG, COMM_OK, 0, 33},
    {"WordReadOfNothing", [](test::Plugin& p, BYTE* b) { return p.I2CWordRead(0x96, 0x100, 0, b); }, ERR_AUX_BAD_ARG,
     ERR_GFX_BAD_BUFFER},
    {"TwoSubReadIntoNoBuffer", [](test::Plugin& p, BYTE*) { return p.I2C2SubRead(0x96, 1, 0, 2, nullptr); },
     ERR_AUX_BAD_ARG, ERR_GFX_BAD_BUFFER},
    {"WordWriteOfAPage", [](test::Plugin& p, BYTE* b) { return p.I2CWordWrite(0x96, 0x100, 32, b); }, COMM_OK, COMM_OK},
    {"WordWriteOfDpcdLinkPagePlusOne", [](test::Plugin& p, BYTE* b) { return p.I2CWordWrite(0x96, 0x100, 33, b); },
     ERR_AUX_TOO_LONG, COMM_OK},
    {"WordWriteFromNoBuffer", [](test::Plugin& p, BYTE*) { return p.I2CWordWrite(0x96, 0x100, 2, nullptr); },
     ERR_AUX_BAD_ARG, ERR_GFX_BAD_BUFFER},
    {"TwoSubWriteAbovePageLength", [](test::Plugin& p, BYTE* b) { return p.I2C2SubWrite(0x96, 1, 0, 129, b); },
     ERR_AUX_TOO_LONG, ERR_GFX_TOO_LONG},
    {"NativeReadOfNothing", [](test::Plugin& p, BYTE* b) { return p.NativeRead(0x400, 0, b); }, ERR_AUX_BAD_ARG,
     ERR_GFX_UNSUPPORTED},
    {"NativeReadIntoNoBuffer", [](test::Plugin& p, BYTE*) { return p.NativeRead(0x400, 3, nullptr); }, ERR_AUX_BAD_ARG,
     ERR_GFX_UNSUPPORTED},
    {"NativeReadBeyondSixteen", [](test::Plugin& p, BYTE* b) { return p.NativeRead(0x400, 17, b); },
     ERR_AUX_NATIVE_TOO_LONG, ERR_GFX_UNSUPPORTED},
    {"NativeReadOfSixteen", [](test::Plugin& p, BYTE* b) { return p.NativeRead(0x400, 16, b); }, COMM_OK,
     ERR_GFX_UNSUPPORTED, 16, 0},
    {"NativeWriteFromNoBuffer", [](test::Plugin& p, BYTE*) { return p.NativeWrite(0x100, 1, nullptr); },
     ERR_AUX_BAD_ARG, ERR_GFX_UNSUPPORTED},
    {"NativeWriteBeyondSixteen", [](test::Plugin& p, BYTE* b) { return p.NativeWrite(0x100, 17, b); },
     ERR_AUX_NATIVE_TOO_LONG, ERR_GFX_UNSUPPORTED},
    {"ByteWriteIsNeverTooLong", [](test::Plugin& p, BYTE*) { return p.I2CWriteByte(0x94, 0, 1); }, COMM_OK, COMM_OK},
    {"ReadFromAnAbsentSlave", [](test::Plugin& p, BYTE* b) { return p.I2CRead(0x50, 0, 4, b); }, ERR_AUX_READ,
     ERR_GFX_READ},
    {"WriteToAnAbsentSlave", [](test::Plugin& p, BYTE* b) { return p.I2CWrite(0x50, 0, 4, b); }, ERR_AUX_WRITE,
     ERR_GFX_WRITE},
};

// Tests are named by plug-in, e.g. Comm/Exports.ExportsItsNamesAndOnlyThose/DpcdLink.
INSTANTIATE_TEST_SUITE_P(Comm, Exports, ::testing::Values(kDpcdLink, kDdcLink),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Comm, ArgumentChecks,
                         ::testing::Combine(::testing::Values(kDpcdLink, kDdcLink), ::testing::ValuesIn(kBadArguments)),
                         [](const auto& info) {
                           // Names join plug-in and row, e.g. DdcLink_ReadOfDpcdLinkPagePlusOne,
                           // which expects COMM_OK and 33 bytes filled since 33 lies within
                           // DdcLink's 128.
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Lengths the page length admits but the backend's own buffers cannot hold
// are refused by the backend, not cut or overrun.
TEST(LongPages, DpcdLinkCarriesTheLongestPageAndRefusesOnlyAWriteWhoseMessageWouldNotFit) {
  // No InitialDev: the first transfer sets the plug-in up from the settings file with its page
  // length of 255.
  test::LoadMachine(test::Machine({test::AmdAdapter(0, {test::WithWordAddressedSlave(test::ScalerDisplay("KVN Q27"))})}));
  test::Settings settings;
  settings.Write("[DpcdLink]\nAUX_I2CPageLen=255\n");
  test::Plugin plugin(L"DpcdLink.dll");
  plugin.SetSettingFilePath(settings.Path().c_str());
  std::vector<BYTE> data(256);
  // data counts 1, 2, ... 255 and wraps to 0 in its last byte; page is its first 255 bytes.
  std::iota(data.begin(), data.end(), BYTE{1});
  const std::vector<BYTE> page(data.begin(), data.begin() + 255);
  const auto untouchedAfter = [](const std::vector<BYTE>& buffer, std::size_t n) {
    return std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), [](BYTE b) { return b == 0xCC; });
  };

  // 254 data bytes are within the page length of 255, yet the write is refused with ERR_AUX_WRITE,
  // not ERR_AUX_TOO_LONG; 253 still fit.
  EXPECT_EQ(plugin.I2CWrite(0x94, 0, 254, data.data()), ERR_AUX_WRITE);
  EXPECT_EQ(plugin.I2CWrite(0x94, 0, 253, data.data()), COMM_OK);
  std::vector<BYTE> buffer(300, 0xCC);
  // A read of the full 255 must fill exactly 255 bytes and nothing after.
  EXPECT_EQ(plugin.I2CRead(0x94, 0, 255, buffer.data()), COMM_OK);
  EXPECT_TRUE(untouchedAfter(buffer, 255));

  // The word transfers and the current read carry a whole page of 255 bytes.
  EXPECT_EQ(plugin.I2CWordWrite(0x96, 0x1000, 255, data.data()), COMM_OK);
  buffer.assign(300, 0xCC);
  EXPECT_EQ(plugin.I2CWordRead(0x96, 0x1000, 255, buffer.data()), COMM_OK);
  EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + 255), page);
  EXPECT_TRUE(untouchedAfter(buffer, 255));
  // One past the page length is refused by the length check, with ERR_AUX_TOO_LONG, for word read
  // and word write alike.
  EXPECT_EQ(plugin.I2CWordRead(0x96, 0x1000, 256, buffer.data()), ERR_AUX_TOO_LONG);
  EXPECT_EQ(plugin.I2CWordWrite(0x96, 0x1000, 256, data.data()), ERR_AUX_TOO_LONG);
  // Rewrites 1 at 0x1000 with a two-sub write, leaving the slave's pointer at 0x1001 for the
  // current read.
  EXPECT_EQ(plugin.I2C2SubWrite(0x96, 0x10, 0x00, 1, data.data()), COMM_OK);
  buffer.assign(300, 0xCC);
  EXPECT_EQ(plugin.I2CCurrentRead(0x96, 255, buffer.data()), COMM_OK);  // from 0x1001 on
  // The first 254 bytes read are those stored at 0x1001..0x10FE, i.e. page[1..254]; the 255th
  // comes from 0x10FF, beyond the word write, and is not compared.
  EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + 254), std::vector<BYTE>(page.begin() + 1, page.end()));
  EXPECT_TRUE(untouchedAfter(buffer, 255));
}

TEST(LongPages, DdcLinkRefusesWhatItsBuffersCannotHoldAfterAnUncheckedPageLength) {
  test::LoadMachine(test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Q27")})}));
  test::Settings settings;
  settings.Write("[DdcLink]\nGFX_I2CPageLen=200\n");
  test::Plugin plugin(L"DdcLink.dll");
  plugin.SetSettingFilePath(settings.Path().c_str());
  ASSERT_EQ(plugin.InitialDev(), COMM_OK);  // the loader made it 128, and so did the save
  // Writes 200 again over the 128 that InitialDev saved.
  settings.Write("[DdcLink]\nGFX_I2CPageLen=200\n");
  ASSERT_EQ(plugin.GetI2CPageLength(), 200);  // read again without the loader's range
  std::vector<BYTE> buffer(300, 0xCC);
  // With 200 admitted the backend's buffers set the limits: a read of 131 fails with ERR_GFX_READ,
  // while 130 succeeds and fills only 130 bytes.
  EXPECT_EQ(plugin.I2CRead(0x94, 0, 131, buffer.data()), ERR_GFX_READ);
  EXPECT_EQ(plugin.I2CRead(0x94, 0, 130, buffer.data()), COMM_OK);
  EXPECT_TRUE(std::all_of(buffer.begin() + 130, buffer.end(), [](BYTE b) { return b == 0xCC; }));
  // A write holds one byte less: 130 fails, 129 passes; a word write of 129 fails, its sub-address
  // taking one byte more.
  EXPECT_EQ(plugin.I2CWrite(0x94, 0, 130, buffer.data()), ERR_GFX_WRITE);
  EXPECT_EQ(plugin.I2CWrite(0x94, 0, 129, buffer.data()), COMM_OK);
  EXPECT_EQ(plugin.I2CWordWrite(0x94, 0, 129, buffer.data()), ERR_GFX_WRITE);
}

}  // namespace
