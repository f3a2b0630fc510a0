// The exports with the simulated IspEngine and SignCheck: IspFront is
// installed into a scratch folder with the libraries beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>

#include "ispfront/ispfront.h"
#include "platform/testing/export_table.h"
#include "sim/isp_libraries.h"
#include "sim/world.h"
#include "test_support.h"
#include "vendor/isp_records.h"

namespace {

using ispfront_test::Capture;
using ispfront_test::Scratch;
using sim::IspLibraries;

// Opaque pointer values, used only to compare with what the simulated engine recorded.
void* const kDevice = reinterpret_cast<void*>(0xDE0001);
void* const kFreshDevice = reinterpret_cast<void*>(0xDE0002);
void* const kUi1 = reinterpret_cast<void*>(0x0101);
void* const kUi2 = reinterpret_cast<void*>(0x0202);

// State of the re-acquire callback: the device it hands back next and how often it ran.
// Reacquiring resets both before each test.
void* g_reacquireAnswer = nullptr;
int g_reacquireCalls = 0;
// Passed only through RunIspCommandEx; its address is then expected as the third pointer given to
// SetUIFunction.
void* Reacquire() {
  ++g_reacquireCalls;
  return g_reacquireAnswer;
}

struct Outcome {
  int result = 0;
  std::string out;
};

// Rebuilds a record from the captured bytes. A size mismatch fails the expectation, and only the
// smaller size is copied, so the copy stays within both buffers.
template <typename Record>
Record RecordOf(const sim::IspLibraryCall& call) {
  Record record;
  EXPECT_EQ(call.record.size(), sizeof record) << call.name;
  std::memcpy(&record, call.record.data(), std::min(call.record.size(), sizeof record));
  return record;
}

// Takes the bare export name, such as "SetIDev", unlike Sequence(), which prefixes the library
// name. The calls stay in their recorded order.
std::vector<sim::IspLibraryCall> CallsNamed(const std::string& name) {
  std::vector<sim::IspLibraryCall> out;
  for (auto& call : IspLibraries::Get().Calls())
    if (call.name == name) out.push_back(std::move(call));
  return out;
}

class Exports : public ::testing::Test {
 protected:
  // Each test starts with an empty call log and a new scratch folder, so neither installed modules
  // nor written files carry over.
  void SetUp() override {
    IspLibraries::Get().Reset();
    folder_ = std::make_unique<Scratch>();
  }
  void TearDown() override {
    // Tests that never call Install leave module_ null, and nothing is freed.
    if (module_) FreeLibrary(module_);
  }

  // The source is relative to the test program's folder and the target to the scratch folder.
  // Target parents such as PlugIn are created first.
  void Copy(const std::wstring& from, const std::wstring& to) {
    const auto target = platform::HostPath(*folder_ / to);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\" + from), target);
  }
  // IspFront with the engine and SignCheck given ("" leaves one out).
  void Install(const std::wstring& engine = L"PlugIn\\IspEngine.dll",
               const std::wstring& signCheck = L"SignCheck.dll") {
    // IspFront sits at the folder root, the engine under PlugIn and SignCheck beside IspFront.
    Copy(L"IspFront.dll", L"IspFront.dll");
    if (!engine.empty()) Copy(engine, L"PlugIn\\IspEngine.dll");
    if (!signCheck.empty()) Copy(signCheck, L"SignCheck.dll");
    // Loaded by its full scratch path, so IspFront's own folder is the scratch folder. The
    // expectations below resolve relative names such as a.bin against it.
    module_ = LoadLibraryW((*folder_ / L"IspFront.dll").c_str());
    ASSERT_NE(module_, nullptr);
    run_ = reinterpret_cast<ispfront::RunIspCommandFn>(GetProcAddress(module_, "RunIspCommand"));
    runEx_ = reinterpret_cast<ispfront::RunIspCommandExFn>(GetProcAddress(module_, "RunIspCommandEx"));
    ASSERT_NE(run_, nullptr);
    ASSERT_NE(runEx_, nullptr);
  }

  Outcome Call(const wchar_t* line, bool withCallback = false, void* device = kDevice) {
    Outcome run;
    // Capture collects stdout for the call; the export's result is stored from inside the lambda.
    run.out = Capture([&] {
                run.result =
                    withCallback ? runEx_(line, device, kUi1, kUi2, &Reacquire) : run_(line, device, kUi1, kUi2);
              }).out;
    return run;
  }
  // Always passes kDevice.
  Outcome Call(const std::wstring& line, bool withCallback = false) { return Call(line.c_str(), withCallback); }

  // Ends with a backslash, so expected paths are written as Folder() + name.
  std::wstring Folder() const { return folder_->Path() + L"\\"; }
  const Scratch& Files() const { return *folder_; }

  std::unique_ptr<Scratch> folder_;
  HMODULE module_ = nullptr;
  ispfront::RunIspCommandFn run_ = nullptr;
  ispfront::RunIspCommandExFn runEx_ = nullptr;
};

TEST_F(Exports, TheModuleExportsItsTwoEntriesOnly) {
  Install();
  EXPECT_EQ(platform::testing::ExportedNames(Folder() + L"IspFront.dll"),
            (std::vector<std::string>{"RunIspCommand", "RunIspCommandEx"}));
}

TEST_F(Exports, EmptyOrMissingCommandLinePrintsAndLoadsNothing) {
  Install();
  // All three lines give -1 with no output, and no library is touched.
  for (const wchar_t* line : {L"", static_cast<const wchar_t*>(nullptr), reinterpret_cast<const wchar_t*>(101)}) {
    const Outcome run = Call(line);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(IspLibraries::Get().Calls().empty());
}

TEST_F(Exports, MalformedLinesAreRefusedSilently) {
  Install();
  std::wstring forty = L"tool";
  // "tool" plus 39 "x" makes forty words, so adding " --isp" makes forty-one.
  for (int i = 1; i < 40; ++i) forty += L" x";
  for (const std::wstring& line :
       {std::wstring(L"tool --fw \"a.bin --isp"), std::wstring(L"tool \"\" --isp"), forty + L" --isp"}) {
    const Outcome run = Call(line);
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.out, "");
  }
  // Exactly forty words are taken.
  EXPECT_EQ(Call(forty.substr(0, forty.size() - 2) + L" --erase").result, 0);
}

TEST_F(Exports, RefusedLinePrintsItsReasonAndNoFinalLine) {
  Install();
  // Validation refuses --isp without --fw: the reason is printed, but no Success or Fail line, and
  // no library is loaded.
  const Outcome run = Call(L"tool --isp");
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.out, "Program fw bin path should not be empty!\n");
  EXPECT_TRUE(IspLibraries::Get().Calls().empty());
}

struct ActionCase {
  const char* name;
  const wchar_t* line;
  const char* engineExport;  // nullptr: the action runs nothing
  std::vector<std::int64_t> numbers;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class Actions : public Exports, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(Actions, LoadTheEngineCallTheirExportAndFreeIt) {
  Install();
  // The flashing rows need an existing firmware file; 70000 bytes is the size that gives the two
  // banks checked in later tests.
  Files().WriteSized(L"a.bin", 70000);
  const Outcome run = Call(GetParam().line);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "Success!\n");
  // Every row loads the engine, gives it the device and the UI pointers, and unloads it. Only the
  // export called in between differs.
  std::vector<std::string> expected = {"IspEngine.load", "IspEngine.SetIDev", "IspEngine.SetUIFunction"};
  if (GetParam().engineExport) expected.push_back(std::string("IspEngine.") + GetParam().engineExport);
  expected.push_back("IspEngine.unload");
  EXPECT_EQ(IspLibraries::Get().Sequence(), expected);

  const auto setIDev = CallsNamed("SetIDev");
  ASSERT_EQ(setIDev.size(), 1u);
  EXPECT_EQ(setIDev[0].pointers, (std::vector<const void*>{kDevice}));
  const auto ui = CallsNamed("SetUIFunction");
  ASSERT_EQ(ui.size(), 1u);
  // Through RunIspCommand, with no callback, the third UI pointer is null.
  EXPECT_EQ(ui[0].pointers, (std::vector<const void*>{kUi1, kUi2, nullptr}));
  if (GetParam().engineExport) {
    const auto calls = CallsNamed(GetParam().engineExport);
    ASSERT_EQ(calls.size(), 1u);
    // numbers holds the scalar arguments the simulation captured for that export.
    EXPECT_EQ(calls[0].numbers, GetParam().numbers);
  }
}

// Most rows expect no scalar arguments. The merge read passes 0, and the bank erase passes index 3
// and, for count 0x10002, 2. The last two rows call no engine export, yet still load and unload
// the engine.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, Actions,
    ::testing::Values(ActionCase{"Erase", L"tool --erase", "ChipEraseFlash", {}},
                      ActionCase{"Isp", L"tool --isp --fw a.bin", "IspFlash", {}},
                      ActionCase{"IspUser", L"tool --ispuser --fw a.bin", "IspFlash", {}},
                      ActionCase{"FactoryIsp", L"tool --factoryisp --fw a.bin", "IspFlash", {}},
                      ActionCase{"BgUpdate", L"tool --bgupdatefw --fw a.bin", "IspFlash", {}},
                      ActionCase{"ExtFlash", L"tool --ispextflash --fw a.bin", "IspFlash", {}},
                      ActionCase{"RecordVersion", L"tool --recordver", "RecordFWVersion", {}},
                      ActionCase{"ResetMcu", L"tool --resetmcu", "ResetMCUExport", {}},
                      ActionCase{"Dump", L"tool --dumpflash --dumplen 4", "DumpFlash", {}},
                      ActionCase{"Status", L"tool --getstatus", "GetFWInfo", {}},
                      ActionCase{"UserDefinedInfo", L"tool --userdefinedinfo", "GetUserDefinedInfoFromDDCCI", {}},
                      ActionCase{"Eeprom", L"tool --edpisp", "IspEeprom", {}},
                      ActionCase{"EnterIsp", L"tool --enterispmode", "EnterISPModeExport", {}},
                      ActionCase{"MergeRead", L"tool --mergefwinfo", "GetMergeFwInfo", {0}},
                      ActionCase{"MergeWrite", L"tool --mergefwinfo --write 1.2", "SetMergeFwInfo", {}},
                      ActionCase{"SendUdi", L"tool --sendudi", "SendUserDefinedInfo", {}},
                      ActionCase{"I2CWrite", L"tool --i2cwrite --writedata 1,2,3", "I2CWriteExport", {}},
                      ActionCase{"ScalerType", L"tool --getscalertype", "GetScalerType", {}},
                      ActionCase{"BankErase",
                                 L"tool --bankerase --bankeraseindex 3 --bankerasecount 0x10002",
                                 "BankEraseFlash",
                                 {3, 2}},
                      ActionCase{"ProgramSetup", L"tool --getprogramsetupinfo", "GetProgramSetupInfo", {}},
                      ActionCase{"VerifyCopy", L"tool --getverifycopyresult", "GetVerifyCopyResult", {}},
                      ActionCase{"StatusRegister", L"tool --srstatus", nullptr, {}},
                      ActionCase{"WriteSafeguard", L"tool --writesafeguard", nullptr, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exports, EngineReceivesACopyOfTheRecord) {
  Install();
  Files().WriteSized(L"a.bin", 70000);
  // --isp is expected to reach the engine as action 4. The record carries the comm type and slave
  // address from the line, two bank entries, and absolute paths in IspFront's folder.
  ASSERT_EQ(Call(L"tool --isp --fw a.bin --bank 2 --comm 3 --slave 0x6E").result, 0);
  const auto flash = CallsNamed("IspFlash");
  ASSERT_EQ(flash.size(), 1u);
  const auto record = RecordOf<vendor::IspParamRecord>(flash[0]);
  EXPECT_EQ(record.action, 4);
  EXPECT_EQ(record.commType, 3);
  EXPECT_EQ(record.slaveAddress, 0x6E);
  ASSERT_EQ(record.banks.count, 2);
  EXPECT_EQ(record.banks.bankNumbers[1], 3);
  EXPECT_EQ(std::wstring(record.banks.entries[0].path), Folder() + L"a.bin");
  // Without a setting file on the line, the record names IspSetting.ini beside IspFront.
  EXPECT_EQ(std::wstring(record.settingFile), Folder() + L"IspSetting.ini");
}

// "€" is 0x80 in code page 1252: IspFront's narrow paths are in the ANSI
// code page and must still name its folder and the files in it.
TEST_F(Exports, FindsItsFilesInAFolderNamedOutsideAscii) {
  // Replaces the scratch folder made in SetUp before Install, so the module itself lives in the
  // non-ASCII folder.
  folder_ = std::make_unique<Scratch>(L"\\f\u20AC");
  Install();
  Files().WriteSized(L"a.bin", 70000);
  Files().Write(L"a.sig", "x");
  ASSERT_EQ(Call(L"tool --isp --fw a.bin").result, 0);
  const auto flash = CallsNamed("IspFlash");
  ASSERT_EQ(flash.size(), 1u);
  const auto record = RecordOf<vendor::IspParamRecord>(flash[0]);
  ASSERT_EQ(record.banks.count, 2);
  EXPECT_EQ(std::wstring(record.banks.entries[0].path), Folder() + L"a.bin");
  // The signature path through SignCheck must resolve the same folder too.
  EXPECT_EQ(Call(L"tool --verify --sw --fw a.bin --signfile a.sig").out, "Success!\n");
}

TEST_F(Exports, NonOptionWordsComeBeforeTheFinalLine) {
  Install();
  // Stray words do not refuse the command; each is printed followed by a space, before the final
  // line.
  EXPECT_EQ(Call(L"tool --erase extra").out, "non-option ARGV-elements: extra \nSuccess!\n");
}

TEST_F(Exports, EngineResultIsPassedOn) {
  Install();
  // A nonzero engine result becomes both the return value and the hex number in the failure line.
  IspLibraries::Get().SetResult("ChipEraseFlash", 0x1234);
  const Outcome run = Call(L"tool --erase");
  EXPECT_EQ(run.result, 0x1234);
  EXPECT_EQ(run.out, "Fail, Error code:0x1234!!\n");
  // The engine is unloaded even after a failing action.
  EXPECT_EQ(IspLibraries::Get().Sequence().back(), "IspEngine.unload");
}

struct FailureCase {
  const char* name;
  const wchar_t* engine;
  const wchar_t* signCheck;
  const wchar_t* line;
  int result;
  const char* out;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public Exports, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndWithTheirCode) {
  Install(GetParam().engine, GetParam().signCheck);
  // One-byte files are enough here: no row below counts banks.
  Files().Write(L"a.bin", "x");
  Files().Write(L"a.sig", "x");
  const Outcome run = Call(GetParam().line);
  EXPECT_EQ(run.result, GetParam().result);
  EXPECT_EQ(run.out, GetParam().out);
  // An engine that was loaded is freed again.
  const auto sequence = IspLibraries::Get().Sequence();
  // Unloads must match loads, and both are zero when the engine was never found.
  const auto loads = std::count(sequence.begin(), sequence.end(), "IspEngine.load");
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "IspEngine.unload"), loads);
}

// A missing engine or a missing required export gives 0xD67 even for erase. A missing optional
// export fails only the action that uses it. A missing SignCheck, or a missing export of it, gives
// 0x4004.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, Failures,
    ::testing::Values(
        FailureCase{"NoEngine", L"", L"SignCheck.dll", L"tool --erase", 0xD67, "Fail, Error code:0xD67!!\n"},
        FailureCase{"RequiredExportMissing", L"variants\\IspEngineNoDumpFlash.dll", L"SignCheck.dll", L"tool --erase",
                    0xD67, "Fail, Error code:0xD67!!\n"},
        FailureCase{"OptionalExportMissing", L"variants\\IspEngineRequiredOnly.dll", L"SignCheck.dll",
                    L"tool --getscalertype", 6, "Fail, Error code:0x6!!\n"},
        FailureCase{"RequiredOnlyEngineStillFlashes", L"variants\\IspEngineRequiredOnly.dll", L"SignCheck.dll",
                    L"tool --isp --fw a.bin", 0, "Success!\n"},
        FailureCase{"NoSignCheckForVerify", L"PlugIn\\IspEngine.dll", L"",
                    L"tool --verify --sw --fw a.bin --signfile a.sig", 0x4004, "Fail, Error code:0x4004!!\n"},
        FailureCase{"SignCheckWithoutSign", L"PlugIn\\IspEngine.dll", L"variants\\SignCheckNoSign.dll",
                    L"tool --sign --sw --fw a.bin", 0x4004, "Fail, Error code:0x4004!!\n"},
        FailureCase{"NoSignCheckBeforeProgramming", L"PlugIn\\IspEngine.dll", L"",
                    L"tool --isp --sw --fw a.bin --signfile a.sig", 0x4004, "Fail, Error code:0x4004!!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exports, VerifyLoadsSignCheckInIspFrontsFolderAndKeepsIt) {
  Install();
  Files().Write(L"a.bin", "x");
  Files().Write(L"a.sig", "x");
  // The current folder is changed around SignCheck's load and must be the same afterwards.
  const auto before = std::filesystem::current_path();
  const Outcome run = Call(L"tool --verify --sw --fw a.bin --signfile a.sig");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "Success!\n");
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(IspLibraries::Get().Sequence(),
            (std::vector<std::string>{"SignCheck.load", "SignCheck.VerifySignatureExport"}));
  const auto calls = IspLibraries::Get().Calls();
  // The simulation records the current directory at load time; a backslash is added when it lacks
  // one, so it compares with Folder().
  std::wstring loadedIn = calls[0].currentDirectory;
  if (!loadedIn.ends_with(L'\\')) loadedIn += L'\\';
  EXPECT_EQ(loadedIn, Folder());
  // A software verify without a key from flash passes no key.
  EXPECT_FALSE(calls[1].key.has_value());
  const auto sign = RecordOf<vendor::SignParamRecord>(calls[1]);
  // 2 is the verify action, and the signature file arrives as an absolute narrow path.
  EXPECT_EQ(sign.signAction, 2);
  EXPECT_EQ(std::string(sign.sigFile), Files().Folder() + "a.sig");
  // Never unloaded.
  EXPECT_NE(GetModuleHandleW(L"SignCheck.dll"), nullptr);
}

// The caller's current folder is put back after SignCheck's load, also one
// longer than 260 characters.
TEST_F(Exports, ALongCurrentFolderIsPutBack) {
  Install();
  Files().Write(L"a.bin", "x");
  Files().Write(L"a.sig", "x");
  std::wstring deep;
  while ((Folder() + deep).size() <= 300) deep += L"a-folder-of-the-caller\\";
  Files().MakeFolder(deep);
  const auto currentFolder = [] {
    // Asked with size 0, GetCurrentDirectoryW returns the length including the terminator. The
    // second call returns it without the terminator, so resize drops that character.
    std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
    path.resize(GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
    return path;
  };
  const std::wstring before = currentFolder();
  ASSERT_TRUE(SetCurrentDirectoryW((Folder() + deep).c_str()));
  const std::wstring caller = currentFolder();
  const Outcome run = Call(L"tool --verify --sw --fw a.bin --signfile a.sig");
  const std::wstring after = currentFolder();
  // The folder is restored before the checks, so a failed expectation does not leave the process
  // in the deep folder.
  ASSERT_TRUE(SetCurrentDirectoryW(before.c_str()));
  EXPECT_GT(caller.size(), 260u);
  EXPECT_EQ(run.out, "Success!\n");
  EXPECT_EQ(after, caller);
  std::wstring loadedIn = IspLibraries::Get().Calls().at(0).currentDirectory;
  if (!loadedIn.ends_with(L'\\')) loadedIn += L'\\';
  EXPECT_EQ(loadedIn, Folder());
}

TEST_F(Exports, SignatureResultsBecomeCodes) {
  Install();
  Files().Write(L"a.bin", "x");
  Files().Write(L"a.sig", "x");
  // A result of 0 from either export counts as refused; any other value, such as 7 below, counts
  // as success.
  IspLibraries::Get().SetResult("VerifySignatureExport", 0);
  IspLibraries::Get().SetResult("SignFwExport", 0);
  EXPECT_EQ(Call(L"tool --verify --sw --fw a.bin --signfile a.sig").out, "Fail, Error code:0x4003!!\n");
  EXPECT_EQ(Call(L"tool --sign --sw --fw a.bin").out, "Fail, Error code:0x4002!!\n");
  IspLibraries::Get().SetResult("SignFwExport", 7);
  EXPECT_EQ(Call(L"tool --sign --sw --fw a.bin").result, 0);
  // One load of the module: later loads only count up.
  const auto sequence = IspLibraries::Get().Sequence();
  // Three calls, but SignCheck is loaded once and never unloaded.
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "SignCheck.load"), 1);
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "SignCheck.unload"), 0);
}

// Without --sw or --hw the signature record goes to SignCheck as it was
// made, without files or action; SignCheck's answer is the result.
TEST_F(Exports, SignAndVerifyWithoutASignatureTypeLeaveTheVerdictToSignCheck) {
  Install();
  Files().Write(L"a.bin", "x");
  IspLibraries::Get().SetResult("SignFwExport", 0);
  IspLibraries::Get().SetResult("VerifySignatureExport", 1);
  // No type means no file checks: a.sig is never written, the record keeps action 0 and empty
  // paths, and SignCheck is still called.
  EXPECT_EQ(Call(L"tool --sign --fw a.bin").out, "Fail, Error code:0x4002!!\n");
  EXPECT_EQ(Call(L"tool --verify --fw a.bin --signfile a.sig").out, "Success!\n");
  const auto sign = CallsNamed("SignFwExport");
  const auto verify = CallsNamed("VerifySignatureExport");
  ASSERT_EQ(sign.size(), 1u);
  ASSERT_EQ(verify.size(), 1u);
  for (const auto& call : {sign[0], verify[0]}) {
    const auto record = RecordOf<vendor::SignParamRecord>(call);
    EXPECT_EQ(record.signType, 0) << call.name;
    EXPECT_EQ(record.signAction, 0) << call.name;
    EXPECT_STREQ(record.fwFile, "") << call.name;
    EXPECT_STREQ(record.sigFile, "") << call.name;
  }
}

TEST_F(Exports, KeyFromFlashIsVerifiedBeforeProgramming) {
  Install();
  Files().WriteSized(L"a.bin", 70000);
  Files().Write(L"a.sig", "x");
  std::vector<std::uint8_t> key = {1, 2, 3, 0xFE};
  IspLibraries::Get().SetFlashKey(key);
  // --dsmode 4 reads the verify key from the device instead of a file.
  const Outcome run = Call(L"tool --isp --sw --dsmode 4 --fw a.bin --signfile a.sig");
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.out, "Get Key From Flash ...\nSuccess!\n");
  // SignCheck loads after the engine is set up. The key is read, the signature verified, and only
  // then is the firmware flashed.
  EXPECT_EQ(IspLibraries::Get().Sequence(),
            (std::vector<std::string>{"IspEngine.load", "IspEngine.SetIDev", "IspEngine.SetUIFunction",
                                      "SignCheck.load", "IspEngine.GetKeyFromFlash", "SignCheck.VerifySignatureExport",
                                      "IspEngine.IspFlash", "IspEngine.unload"}));
  // The key read gets a record without banks, and the flash gets the two banks of the 70000-byte
  // file.
  EXPECT_EQ(RecordOf<vendor::IspParamRecord>(CallsNamed("GetKeyFromFlash")[0]).banks.count, 0);
  EXPECT_EQ(RecordOf<vendor::IspParamRecord>(CallsNamed("IspFlash")[0]).banks.count, 2);
  const auto verify = CallsNamed("VerifySignatureExport");
  ASSERT_TRUE(verify[0].key.has_value());
  // The key reaches SignCheck zero-padded to kIspKeyBytes: 1, 2, 3, 0xFE, then zeros.
  key.resize(vendor::kIspKeyBytes);
  EXPECT_EQ(*verify[0].key, key);
}

TEST_F(Exports, KeyReadFailureSkipsTheAction) {
  Install();
  Files().WriteSized(L"a.bin", 10);
  Files().Write(L"a.sig", "x");
  // The key-read code is returned, and neither the verify nor the flash runs.
  IspLibraries::Get().SetResult("GetKeyFromFlash", 0x55);
  const Outcome run = Call(L"tool --isp --sw --dsmode 4 --fw a.bin --signfile a.sig");
  EXPECT_EQ(run.result, 0x55);
  EXPECT_TRUE(CallsNamed("IspFlash").empty());
  EXPECT_TRUE(CallsNamed("VerifySignatureExport").empty());
  EXPECT_EQ(IspLibraries::Get().Sequence().back(), "IspEngine.unload");
}

TEST_F(Exports, InvalidSignatureSkipsProgramming) {
  Install();
  Files().WriteSized(L"a.bin", 10);
  Files().Write(L"a.sig", "x");
  IspLibraries::Get().SetResult("VerifySignatureExport", 0);
  const Outcome run = Call(L"tool --isp --sw --fw a.bin --signfile a.sig");
  EXPECT_EQ(run.out, "Fail, Error code:0x4003!!\n");
  EXPECT_TRUE(CallsNamed("IspFlash").empty());
  // Without --dsmode 4 the verify gets no key.
  EXPECT_FALSE(CallsNamed("VerifySignatureExport")[0].key.has_value());
}

class Reacquiring : public Exports {
 protected:
  void SetUp() override {
    Exports::SetUp();
    Install();
    Files().WriteSized(L"a.bin", 10);
    Files().WriteSized(L"b.bin", 10);
    Files().Write(L"a.sig", "x");
    g_reacquireCalls = 0;
    // Unless a test changes it, the callback hands back kFreshDevice.
    g_reacquireAnswer = kFreshDevice;
  }
  std::vector<const void*> Devices() {
    std::vector<const void*> out;
    for (const auto& call : CallsNamed("SetIDev")) out.push_back(call.pointers.at(0));
    return out;
  }
  // Communication type 6 is the one with which the tests below expect re-acquiring.
  const wchar_t* kSignedLine = L"tool --isp --sw --comm 6 --fw a.bin --signfile a.sig";
};

TEST_F(Reacquiring, FreshDeviceAfterTheSignatureCheck) {
  EXPECT_EQ(Call(kSignedLine, true).result, 0);
  EXPECT_EQ(g_reacquireCalls, 1);
  // SetIDev runs twice: once with the caller's device, then with the fresh one.
  EXPECT_EQ(Devices(), (std::vector<const void*>{kDevice, kFreshDevice}));
  EXPECT_EQ(CallsNamed("SetUIFunction")[0].pointers.at(2), reinterpret_cast<const void*>(&Reacquire));
}

TEST_F(Reacquiring, NoDeviceEndsTheCommandBeforeTheAction) {
  g_reacquireAnswer = nullptr;
  // After the signature check, and after the boot code (its IspFlash the only one).
  const std::pair<const wchar_t*, std::size_t> cases[] = {
      {kSignedLine, 0}, {L"tool --isp --sw --factory --newboot --boot b.bin --fw a.bin --comm 6", 1}};
  for (const auto& [line, flashes] : cases) {
    IspLibraries::Get().Reset();
    const Outcome run = Call(line, true);
    // A null device from the callback ends the command with 0x2B0D, and the engine is still
    // unloaded.
    EXPECT_EQ(run.result, 0x2B0D) << line;
    EXPECT_EQ(run.out, "Fail, Error code:0x2B0D!!\n") << line;
    EXPECT_EQ(CallsNamed("IspFlash").size(), flashes) << line;
    EXPECT_EQ(IspLibraries::Get().Sequence().back(), "IspEngine.unload") << line;
  }
  // One callback per case.
  EXPECT_EQ(g_reacquireCalls, 2);
}

TEST_F(Reacquiring, NotWithoutTheCallbackADeviceOrCommunicationType6) {
  EXPECT_EQ(Call(kSignedLine, false).result, 0);
  EXPECT_EQ(Call(L"tool --isp --sw --comm 5 --fw a.bin --signfile a.sig", true).result, 0);
  EXPECT_EQ(Call(kSignedLine, true, nullptr).result, 0);
  EXPECT_EQ(g_reacquireCalls, 0);
  // The third call passes a null device, and the engine receives it as null.
  EXPECT_EQ(Devices(), (std::vector<const void*>{kDevice, kDevice, nullptr}));
  EXPECT_EQ(CallsNamed("IspFlash").size(), 3u);
}

TEST_F(Reacquiring, BootCodeIsProgrammedFirstOnADefaultRecord) {
  const Outcome run = Call(L"tool --isp --sw --factory --newboot --boot b.bin --fw a.bin --comm 6", true);
  EXPECT_EQ(run.result, 0);
  const auto flashes = CallsNamed("IspFlash");
  ASSERT_EQ(flashes.size(), 2u);
  const auto boot = RecordOf<vendor::IspParamRecord>(flashes[0]);
  // The boot file goes in a record of its own: action 4, comm 0, slaveDefault -1 and one bank. The
  // line's --comm 6 applies only to the second flash.
  EXPECT_EQ(boot.action, 4);
  EXPECT_EQ(boot.commType, 0);
  EXPECT_EQ(boot.slaveDefault, -1);
  ASSERT_EQ(boot.banks.count, 1);
  EXPECT_EQ(std::wstring(boot.banks.entries[0].path), Folder() + L"b.bin");
  const auto own = RecordOf<vendor::IspParamRecord>(flashes[1]);
  EXPECT_EQ(own.commType, 6);
  EXPECT_EQ(std::wstring(own.banks.entries[0].path), Folder() + L"a.bin");
  // Factory mode: no signature check; the device is re-acquired after the boot code.
  EXPECT_TRUE(CallsNamed("VerifySignatureExport").empty());
  EXPECT_EQ(Devices(), (std::vector<const void*>{kDevice, kFreshDevice}));
}

TEST_F(Reacquiring, UnreadableBootFileIsNotProgrammedAsNothing) {
  // Called without the callback. A boot file that cannot be opened gives 0xDA1, and the message
  // names its absolute narrow path.
  const Outcome run = Call(L"tool --isp --sw --factory --newboot --boot none.bin --fw a.bin");
  EXPECT_EQ(run.result, 0xDA1);
  EXPECT_EQ(run.out, "File open fail! " + Files().Folder() + "none.bin\nFail, Error code:0xDA1!!\n");
  EXPECT_TRUE(CallsNamed("IspFlash").empty());
}

TEST_F(Reacquiring, BootFileOfMoreThan512Banks) {
  // 513 times 65536 bytes exceeds 512 banks; the command ends with 0xDA0 before any flash.
  std::filesystem::resize_file(platform::HostPath(Files() / L"b.bin"), 513ull * 65536);
  const Outcome run = Call(L"tool --isp --hw --factory --newboot --boot b.bin --fw a.bin");
  EXPECT_EQ(run.result, 0xDA0);
  EXPECT_TRUE(CallsNamed("IspFlash").empty());
}

TEST_F(Exports, MachineDescriptionSetsTheResults) {
  // LoadText returns "" on success. The JSON sets an export's result and the flash key, given as
  // hex bytes.
  ASSERT_EQ(
      sim::World::Get().LoadText(R"({"isp_libraries": {"results": {"ChipEraseFlash": 9}, "flash_key": "01 02"}})"), "");
  EXPECT_EQ(IspLibraries::Get().FlashKey(), (std::vector<std::uint8_t>{1, 2}));
  Install();
  EXPECT_EQ(Call(L"tool --erase").out, "Fail, Error code:0x9!!\n");
  // A result that is not a whole number is refused, and the message names the file and the field
  // path.
  EXPECT_EQ(sim::World::Get().LoadText(R"({"isp_libraries": {"results": {"IspFlash": "x"}}})", "m.json"),
            "m.json: isp_libraries.results.IspFlash: expected a whole number");
}

}  // namespace
