// LumoBridge run as a process beside a scripted fake Writer: whole event
// lines, byte for byte, and the exit status.
#include <windows.h>

#include <gtest/gtest.h>

#include "bridge_folder.h"

namespace bridge_test {
namespace {

using platform::testing::ExitStatusOf;

// The "completed" line of a failure before a target is matched: default
// options, no match, no device list.
std::string EarlyFailureLine(int code, const std::string& codeName, const std::string& message) {
  // Builds the exact bytes of the only line such a run prints: every option member at its default
  // and progress 0, with no resolvedIndex, deviceName, matchStrategy, deviceCount or deviceList,
  // since nothing was matched. Code, codeName and message go in unescaped, so a row's message must
  // hold no quote or backslash. For example, (2001, "WRITER_ERR_FILE_NOT_FOUND", m) gives a line
  // ending in "code":2001,"codeName":"WRITER_ERR_FILE_NOT_FOUND","message":"m"} and then a
  // newline.
  return R"~({"kind":"completed","success":false,"monitorId":"","sourceName":"","requestedIndex":0,"requestedName":"","progress":0,"code":)~" +
         std::to_string(code) + R"~(,"codeName":")~" + codeName + R"~(","message":")~" + message + "\"}\n";
}

// Script for the fake Writer: one monitor whose Writer index is 0. Tests copy it and add keys such
// as "progress" or "load" to steer the fake further.
const json kOneNvidiaDisplay = {{"monitors", {{{"index", 0}, {"name", "Display 0 (NVIDIA)"}}}}};

// The whole success path, byte for byte. Option names are taken case-blind (UPGRADE, --FIRMWARE,
// --Monitor-Id). A trailing --monitor-name with no value leaves requestedName empty. --verbose is
// accepted and changes nothing in the lines.
TEST(UpgradeRun, SuccessReportsMatchEveryProgressStepAndCompletion) {
  BridgeFolder folder;
  folder.InstallWriter();
  folder.WriteBytes(L"fw.bin", "firmware");
  json script = kOneNvidiaDisplay;
  // The percents 150 and 255 come out as 100 in the progress lines, and a null text comes out as
  // an empty message. Each step gives one progress line, in order.
  script["progress"] = {{{"percent", 0}, {"text", "Initialization: Initialization"}},
                        {{"percent", 58}, {"text", "Programming: Programmed page 3/128"}},
                        {{"percent", 150}, {"text", "Deinitialize: Done"}},
                        {{"percent", 255}, {"text", nullptr}}};
  folder.Script(script);

  // The source name \\.\DISPLAY1 names no display here, since the only one is "Display 0
  // (NVIDIA)". The match therefore falls to the requested index 0, which is Writer's index 0
  // ("index-exact").
  const auto outcome = folder.Run({L"UPGRADE", L"--FIRMWARE", L"fw.bin", L"--Monitor-Id",
                                   L"MONITOR\\QLM5B08\\{4d36e96e}\\0001", L"--source-name", L"\\\\.\\DISPLAY1",
                                   L"--verbose", L"--monitor-name"});

  // The members that every matched, progress and completed line repeats after "success".
  // Backslashes in the monitor id and source name appear doubled by JSON escaping.
  const std::string options =
      R"~("monitorId":"MONITOR\\QLM5B08\\{4d36e96e}\\0001","sourceName":"\\\\.\\DISPLAY1","requestedIndex":0,"requestedName":"",)~"
      R"~("resolvedIndex":0,"deviceName":"Display 0 (NVIDIA)","matchStrategy":"index-exact",)~";
  // One matched line, one progress line per scripted step, then a completed line with progress 100
  // and code 0, each ending in a newline.
  EXPECT_EQ(outcome.standardOutput,
            R"~({"kind":"matched","success":true,)~" + options +
                R"~("deviceCount":1,"deviceList":"[0] Display 0 (NVIDIA)","message":"Lumo 目标匹配成功。"})~" "\n"
                R"~({"kind":"progress","success":true,)~" + options +
                R"~("progress":0,"message":"Initialization: Initialization"})~" "\n"
                R"~({"kind":"progress","success":true,)~" + options +
                R"~("progress":58,"message":"Programming: Programmed page 3/128"})~" "\n"
                R"~({"kind":"progress","success":true,)~" + options +
                R"~("progress":100,"message":"Deinitialize: Done"})~" "\n"
                R"~({"kind":"progress","success":true,)~" + options + R"~("progress":100,"message":""})~" "\n"
                R"~({"kind":"completed","success":true,)~" + options +
                R"~("deviceCount":1,"deviceList":"[0] Display 0 (NVIDIA)","progress":100,"code":0,)~"
                R"~("codeName":"WRITER_SUCCESS","message":"Lumo 固件烧录完成。"})~" "\n");
  EXPECT_EQ(outcome.standardError, "");
  EXPECT_EQ(outcome.exitStatus, 0u);
  // The fake records each export it is called through. It first asks for monitors into a 16-entry
  // buffer. It then gets the update with the resolved Writer index, the firmware path as the
  // narrow bytes of "fw.bin", and a non-null callback and context. On success
  // Writer_GetErrorMessage is never asked.
  EXPECT_EQ(folder.WriterCalls(),
            (std::vector<json>{{{"call", "Writer_GetMonitors"}, {"out", true}, {"capacity", 16}},
                               {{"call", "Writer_UpdateFirmware"},
                                {"index", 0},
                                {"pathHex", HexOf("fw.bin")},
                                {"callback", true},
                                {"context", true}}}));
}

// One run that must fail before any target is matched: the fake to install, its script, the
// arguments, and the code, code name and message the one completed line must carry.
struct EarlyFailure {
  const char* name;
  const wchar_t* writer;  // fake variant, or null for none
  json script;
  std::vector<std::wstring> arguments;
  int code;
  const char* codeName;
  const char* message;
};

// gtest prints a parameter through this overload, so a failing row is shown by its name instead of
// as raw bytes.
void PrintTo(const EarlyFailure& row, std::ostream* out) { *out << row.name; }

class UpgradeEarlyFailure : public ::testing::TestWithParam<EarlyFailure> {};

TEST_P(UpgradeEarlyFailure, EndsWithOneDefaultCompletedLineAndTheCode) {
  const auto& row = GetParam();
  BridgeFolder folder;
  // With no writer named, no Writer.dll lies beside LumoBridge, so the WriterMissing row sees the
  // load fail. The script and firmware are written in every case.
  if (row.writer) folder.InstallWriter(row.writer);
  folder.Script(row.script);
  folder.WriteBytes(L"fw.bin", "firmware");

  const auto outcome = folder.Run(row.arguments);

  EXPECT_EQ(outcome.standardOutput, EarlyFailureLine(row.code, row.codeName, row.message));
  EXPECT_EQ(outcome.standardError, "");
  // The status is compared through ExitStatusOf rather than as the raw code.
  // upgrade_entry_test.cpp checks the whole 32-bit code by calling the entry directly.
  EXPECT_EQ(outcome.exitStatus, ExitStatusOf(row.code));
  // Writer may still have been asked for monitors (as in NoDisplay), but no row may reach a
  // firmware update.
  for (const auto& call : folder.WriterCalls()) EXPECT_NE(call["call"], "Writer_UpdateFirmware");
}

// Two displays whose Writer indices equal their positions, with vendor names that no name rule
// confuses.
const json kTwoDisplays = {
    {"monitors", {{{"index", 0}, {"name", "Display 0 (NVIDIA)"}}, {{"index", 1}, {"name", "Display 1 (AMD)"}}}}};

// Loader failures carry the Windows error of the failed load: 126 for a module not found, 127 for
// a missing entry point. NegativeDisplayCount has the fake report -3 although it lists one
// monitor, and that is taken as no display. In NoRuleMatches, 5 is neither a Writer index nor a
// position among two displays. "Intel" names neither display, and two displays leave no
// single-device fallback.
INSTANTIATE_TEST_SUITE_P(
    Table, UpgradeEarlyFailure,
    ::testing::Values(
        EarlyFailure{"NoArguments", L"fake-writer", kOneNvidiaDisplay, {}, 7002, "WRITER_ERR_INVALID_PARAMETER",
                     "仅支持 upgrade 命令。"},
        EarlyFailure{"OtherCommand", L"fake-writer", kOneNvidiaDisplay, {L"flash", L"--firmware", L"fw.bin"}, 7002,
                     "WRITER_ERR_INVALID_PARAMETER", "仅支持 upgrade 命令。"},
        EarlyFailure{"NoFirmwareOption", L"fake-writer", kOneNvidiaDisplay, {L"upgrade", L"--monitor-name", L"X"},
                     7002, "WRITER_ERR_INVALID_PARAMETER", "固件文件路径不能为空。"},
        EarlyFailure{"FirmwareOptionWithoutValue", L"fake-writer", kOneNvidiaDisplay,
                     {L"upgrade", L"--monitor-id", L"M1", L"--firmware"}, 7002, "WRITER_ERR_INVALID_PARAMETER",
                     "固件文件路径不能为空。"},
        EarlyFailure{"FirmwareMissing", L"fake-writer", kOneNvidiaDisplay, {L"upgrade", L"--firmware", L"missing.bin"},
                     2001, "WRITER_ERR_FILE_NOT_FOUND", "未找到固件文件。"},
        EarlyFailure{"NegativeIndex", L"fake-writer", kOneNvidiaDisplay,
                     {L"upgrade", L"--firmware", L"fw.bin", L"--requested-index", L"-1", L"--monitor-id", L"M1"},
                     7002, "WRITER_ERR_INVALID_PARAMETER", "显示器索引不能小于 0。"},
        // The C library's conversion stops at the nearest 32-bit limit.
        EarlyFailure{"IndexBelowThirtyTwoBits", L"fake-writer", kOneNvidiaDisplay,
                     {L"upgrade", L"--firmware", L"fw.bin", L"--requested-index", L"-4294967296"}, 7002,
                     "WRITER_ERR_INVALID_PARAMETER", "显示器索引不能小于 0。"},
        EarlyFailure{"WriterMissing", nullptr, kOneNvidiaDisplay, {L"upgrade", L"--firmware", L"fw.bin"}, 9999,
                     "WRITER_ERR_UNKNOWN", "Lumo Writer.dll 加载失败，错误码：126"},
        EarlyFailure{"WriterLacksAnEntryPoint", L"fake-writer-unbound", kOneNvidiaDisplay,
                     {L"upgrade", L"--firmware", L"fw.bin"}, 9999, "WRITER_ERR_UNKNOWN",
                     "Lumo Writer.dll 加载失败，错误码：127"},
        EarlyFailure{"NoDisplay", L"fake-writer", {{"monitors", json::array()}}, {L"upgrade", L"--firmware", L"fw.bin"},
                     1002, "WRITER_ERR_NO_DISPLAY_FOUND", "Lumo 未检测到可烧录的显示器。"},
        EarlyFailure{"NegativeDisplayCount", L"fake-writer",
                     {{"monitors", {{{"index", 0}, {"name", "Display 0 (NVIDIA)"}}}}, {"count", -3}},
                     {L"upgrade", L"--firmware", L"fw.bin"}, 1002, "WRITER_ERR_NO_DISPLAY_FOUND",
                     "Lumo 未检测到可烧录的显示器。"},
        EarlyFailure{"NoRuleMatches", L"fake-writer", kTwoDisplays,
                     {L"upgrade", L"--firmware", L"fw.bin", L"--requested-index", L"5", L"--monitor-name", L"Intel"},
                     7002, "WRITER_ERR_INVALID_PARAMETER", "Lumo 无法根据显示器名称和请求索引匹配目标显示器。"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text file named Writer.dll, with no fake installed, makes the load fail with Windows error
// 193: the file is not an executable image.
TEST(UpgradeRun, WriterThatIsNoModuleIsALoadFailure) {
  BridgeFolder folder;
  folder.WriteBytes(L"Writer.dll", "not a module");
  folder.WriteBytes(L"fw.bin", "firmware");
  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"fw.bin"});
  EXPECT_EQ(outcome.standardOutput,
            EarlyFailureLine(9999, "WRITER_ERR_UNKNOWN", "Lumo Writer.dll 加载失败，错误码：193"));
  EXPECT_EQ(outcome.exitStatus, ExitStatusOf(9999));
}

// A library of a name that neither LumoBridge's folder nor the system folder
// holds, in the folder LumoBridge is started from, as a download might be,
// and a load of that name after Writer's (a graphics driver's library that
// NvtI2C.dll probes for). With Writer and NvtI2C.dll beside LumoBridge that
// folder is out of the search; with Writer there alone it must stay in, for
// Writer. The planted one is the module tests' FixtureModule.dll, which notes
// its loading beside itself. Wine 8 searches the working folder even with an
// empty DLL directory, which Windows documents as taking it out.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  // Wine's ntdll exports wine_get_version and Windows' does not, so finding that export tells the
  // two apart.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// plantedLoaded is both what the fake must report for its LoadLibraryA of the driver name and
// whether the planted module's log must appear.
struct SearchCase {
  const char* name;
  Layout layout;
  bool plantedLoaded;
};

void PrintTo(const SearchCase& row, std::ostream* out) { *out << row.name; }

class UpgradeSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(UpgradeSearch, TakesLaterLoadsFromTheWorkingFolderOnlyWhereWriterLiesThere) {
  const auto& row = GetParam();
  // Only the row that expects the planted library to be refused is skipped under Wine. The row
  // expecting it loaded still runs there.
  if (!row.plantedLoaded && UnderWine()) GTEST_SKIP() << "Wine keeps the working folder in the search";
  BridgeFolder folder(row.layout);
  folder.InstallWriter();
  folder.InstallNvtI2C();
  json script = kOneNvidiaDisplay;
  // Has the fake call LoadLibraryA with this name after Writer is loaded, and record whether that
  // load succeeded.
  script["load"] = "VendorDriver.dll";
  folder.Script(script);
  folder.WriteBytes(L"fw.bin", "firmware");
  // The planted copy goes into the folder the run starts from, not beside LumoBridge.
  std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                             platform::HostPath(folder / L"VendorDriver.dll"));

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"fw.bin"});

  EXPECT_EQ(outcome.exitStatus, 0u) << outcome.standardOutput;
  const auto calls = folder.WriterCalls();
  // GetMonitors, then the scripted load, then the update. Asserting the count keeps calls[1] in
  // range.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], (json{{"call", "LoadLibraryA"}, {"name", "VendorDriver.dll"}, {"loaded", row.plantedLoaded}}));
  // FixtureModule.dll writes a .log beside itself when loaded, so this confirms the fake's report
  // from the module's own side.
  EXPECT_EQ(std::filesystem::exists(platform::HostPath(folder / L"VendorDriver.dll.log")), row.plantedLoaded);
}

INSTANTIATE_TEST_SUITE_P(Table, UpgradeSearch,
                         ::testing::Values(SearchCase{"AsShippedStartedElsewhere", Layout::StartedElsewhere, false},
                                           SearchCase{"WriterOnlyInTheWorkingFolder", Layout::ProgramApart, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// errorMessage is json so that a row can script a null message as well as a string.
struct WriterFailure {
  const char* name;
  int result;
  json errorMessage;
  std::string codeMembers;  // "code" and "codeName" as the line carries them
  std::string message;
};

void PrintTo(const WriterFailure& row, std::ostream* out) { *out << row.name; }

class UpgradeWriterFailure : public ::testing::TestWithParam<WriterFailure> {};

TEST_P(UpgradeWriterFailure, CompletedLineCarriesTheRunAndWritersCode) {
  const auto& row = GetParam();
  BridgeFolder folder;
  folder.InstallWriter();
  folder.WriteBytes(L"fw.bin", "firmware");
  // One progress step at 12, then Writer's nonzero result. The fake is then asked for the message
  // of that code.
  folder.Script({{"monitors", {{{"index", 0}, {"name", "Display 0 (AMD)"}}}},
                 {"progress", {{{"percent", 12}, {"text", "Erasing: Erasing"}}}},
                 {"result", row.result},
                 {"errorMessage", row.errorMessage}});

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"fw.bin", L"--monitor-id", L"M-7"});

  const std::string run =
      R"~("monitorId":"M-7","sourceName":"","requestedIndex":0,"requestedName":"","resolvedIndex":0,)~"
      R"~("deviceName":"Display 0 (AMD)","matchStrategy":"index-exact",)~";
  // The completed line reports progress 0 although a step at 12 was printed, and it carries
  // success false. codeMembers is spliced in bare, so it is empty for the negative code.
  EXPECT_EQ(outcome.standardOutput,
            R"~({"kind":"matched","success":true,)~" + run +
                R"~("deviceCount":1,"deviceList":"[0] Display 0 (AMD)","message":"Lumo 目标匹配成功。"})~" "\n"
                R"~({"kind":"progress","success":true,)~" + run + R"~("progress":12,"message":"Erasing: Erasing"})~" "\n"
                R"~({"kind":"completed","success":false,)~" + run +
                R"~("deviceCount":1,"deviceList":"[0] Display 0 (AMD)","progress":0,)~" + row.codeMembers +
                R"~("message":")~" + row.message + "\"}\n");
  EXPECT_EQ(outcome.standardError, "");
  // The exit status follows Writer's code, including -1, whose code members are missing from the
  // line.
  EXPECT_EQ(outcome.exitStatus, ExitStatusOf(row.result));
  // The message comes from Writer_GetErrorMessage, asked last with the same code as Writer
  // returned.
  EXPECT_EQ(folder.WriterCalls().back(), (json{{"call", "Writer_GetErrorMessage"}, {"code", row.result}}));
}

// A code without a known name is named WRITER_ERR_UNKNOWN (1003, 7004). A null or empty message
// from Writer is replaced by the run's own message with the code in it (2002, 7004).
INSTANTIATE_TEST_SUITE_P(
    Table, UpgradeWriterFailure,
    ::testing::Values(
        WriterFailure{"VerifyFailed", 5003, "Flash verify failed",
                      R"~("code":5003,"codeName":"WRITER_ERR_VERIFY_FAILED",)~", "Flash verify failed"},
        WriterFailure{"ConnectionFailed", 1001, "Connection failed",
                      R"~("code":1001,"codeName":"WRITER_ERR_CONNECTION_FAILED",)~", "Connection failed"},
        WriterFailure{"CodeWithoutAName", 1003, "I2C communication timeout",
                      R"~("code":1003,"codeName":"WRITER_ERR_UNKNOWN",)~", "I2C communication timeout"},
        WriterFailure{"NullMessage", 2002, nullptr, R"~("code":2002,"codeName":"WRITER_ERR_INVALID_FILE_FORMAT",)~",
                      "Lumo 固件烧录失败，错误码：2002"},
        WriterFailure{"EmptyMessage", 7004, "", R"~("code":7004,"codeName":"WRITER_ERR_UNKNOWN",)~",
                      "Lumo 固件烧录失败，错误码：7004"},
        // A code below zero is left out of the line; the exit status still
        // carries it.
        WriterFailure{"NegativeCode", -1, "Unknown error", "", "Unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

// One matching run: Writer's monitor list, the options after the firmware, the index Writer must
// be handed, and the exact first line expected.
struct MatchCase {
  const char* name;
  json monitors;
  std::vector<std::wstring> options;  // after "upgrade --firmware fw.bin"
  std::int32_t writerIndex;           // what Writer_UpdateFirmware gets
  std::string matchedLine;
};

void PrintTo(const MatchCase& row, std::ostream* out) { *out << row.name; }

class UpgradeMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(UpgradeMatching, PicksTheTargetByTheFirstRuleThatYieldsOneDisplay) {
  const auto& row = GetParam();
  BridgeFolder folder;
  folder.InstallWriter();
  folder.WriteBytes(L"fw.bin", "firmware");
  folder.Script({{"monitors", row.monitors}});
  // The row's options follow the first --firmware, so a repeated --firmware in a row overrides
  // "fw.bin".
  std::vector<std::wstring> arguments{L"upgrade", L"--firmware", L"fw.bin"};
  arguments.insert(arguments.end(), row.options.begin(), row.options.end());

  const auto outcome = folder.Run(arguments);

  // Only the matched line is compared; the progress and completed lines come from the fake's
  // default run.
  EXPECT_EQ(outcome.standardOutput.substr(0, outcome.standardOutput.find('\n') + 1), row.matchedLine);
  EXPECT_EQ(outcome.exitStatus, 0u);
  const auto calls = folder.WriterCalls();
  // Exactly two calls: the monitor query and the update.
  ASSERT_EQ(calls.size(), 2u);
  // Writer is handed its own index of the chosen display, not its position in the list.
  EXPECT_EQ(calls[1]["index"], row.writerIndex);
}

// The rows give the rule order: source name, name-exact, name-fuzzy, index-exact on Writer's
// index, index-position, single-device. A rule matching two displays falls through to the next
// one. In ResolvedIndexIsUnsigned, no option gives requested index 0. No display has Writer index
// 0, so position 0 picks "X" with index -1. That index is printed as 4294967295, yet Writer still
// gets -1. An index that is no number becomes 0; one past 32 bits becomes 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, UpgradeMatching,
    ::testing::Values(
        MatchCase{"SourceNameWinsOverTheIndex",
                  kTwoDisplays["monitors"],
                  {L"--source-name", L" \t\\\\.\\display1 "},
                  1,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":" \t\\\\.\\display1 ","requestedIndex":0,)~"
                  R"~("requestedName":"","resolvedIndex":1,"deviceName":"Display 1 (AMD)","matchStrategy":"sourceName",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 1 (AMD)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"NameExactIgnoresCaseAndPunctuationAndBeatsAFuzzyOne",
                  {{{"index", 0}, {"name", "Display 0 (NVIDIA)"}}, {{"index", 1}, {"name", "Display 0 (NVIDIA) HDR"}}},
                  {L"--monitor-name", L"display 0 (nvidia)", L"--requested-index", L"1"},
                  0,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":1,)~"
                  R"~("requestedName":"display 0 (nvidia)","resolvedIndex":0,"deviceName":"Display 0 (NVIDIA)","matchStrategy":"name-exact",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 0 (NVIDIA) HDR","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"NameFuzzyByContainedName",
                  {{{"index", 0}, {"name", "Display 0 (Intel)"}}, {{"index", 1}, {"name", "Display 1 (NVIDIA)"}}},
                  {L"--MONITOR-NAME", L"nvidia"},
                  1,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":0,)~"
                  R"~("requestedName":"nvidia","resolvedIndex":1,"deviceName":"Display 1 (NVIDIA)","matchStrategy":"name-fuzzy",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (Intel) | [1] Display 1 (NVIDIA)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"NameFuzzyByContainingName",
                  kTwoDisplays["monitors"],
                  {L"--monitor-name", L"QLM Display 1 (AMD) 27"},
                  1,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":0,)~"
                  R"~("requestedName":"QLM Display 1 (AMD) 27","resolvedIndex":1,"deviceName":"Display 1 (AMD)","matchStrategy":"name-fuzzy",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 1 (AMD)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"AmbiguousNameFallsThroughToTheIndex",
                  {{{"index", 0}, {"name", "Display 0 (NVIDIA)"}}, {{"index", 1}, {"name", "Display 1 (NVIDIA)"}}},
                  {L"--monitor-name", L"NVIDIA", L"--requested-index", L"1"},
                  1,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":1,)~"
                  R"~("requestedName":"NVIDIA","resolvedIndex":1,"deviceName":"Display 1 (NVIDIA)","matchStrategy":"index-exact",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 1 (NVIDIA)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"MonitorIdTakesNoPart",
                  kTwoDisplays["monitors"],
                  {L"--monitor-id", L"Display 1 (AMD)"},
                  0,
                  R"~({"kind":"matched","success":true,"monitorId":"Display 1 (AMD)","sourceName":"","requestedIndex":0,)~"
                  R"~("requestedName":"","resolvedIndex":0,"deviceName":"Display 0 (NVIDIA)","matchStrategy":"index-exact",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 1 (AMD)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"IndexExactIsWritersIndexNotThePosition",
                  {{{"index", 5}, {"name", "A"}}, {{"index", 1}, {"name", "B"}}},
                  {L"--requested-index", L"1"},
                  1,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":1,)~"
                  R"~("requestedName":"","resolvedIndex":1,"deviceName":"B","matchStrategy":"index-exact",)~"
                  R"~("deviceCount":2,"deviceList":"[5] A | [1] B","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"IndexPosition",
                  {{{"index", 5}, {"name", "A"}}, {{"index", 7}, {"name", "B"}}},
                  {L"--requested-index", L"1"},
                  7,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":1,)~"
                  R"~("requestedName":"","resolvedIndex":7,"deviceName":"B","matchStrategy":"index-position",)~"
                  R"~("deviceCount":2,"deviceList":"[5] A | [7] B","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"IndexThatIsNoNumberIsZero",
                  kTwoDisplays["monitors"],
                  {L"--requested-index", L"abc"},
                  0,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":0,)~"
                  R"~("requestedName":"","resolvedIndex":0,"deviceName":"Display 0 (NVIDIA)","matchStrategy":"index-exact",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 1 (AMD)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"IndexBeyondThirtyTwoBitsStopsAtTheLimit",
                  kOneNvidiaDisplay["monitors"],
                  {L"--requested-index", L"4294967296"},
                  0,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":2147483647,)~"
                  R"~("requestedName":"","resolvedIndex":0,"deviceName":"Display 0 (NVIDIA)","matchStrategy":"single-device",)~"
                  R"~("deviceCount":1,"deviceList":"[0] Display 0 (NVIDIA)","message":"Lumo 目标匹配成功。"})~" "\n"},
        // Each option given twice keeps its last value (the first firmware
        // path does not exist, the first source name names the other display).
        MatchCase{"RepeatedOptionsKeepTheirLastValues",
                  kTwoDisplays["monitors"],
                  {L"--firmware", L"missing.bin", L"--source-name", L"\\\\.\\DISPLAY0", L"--requested-index", L"0",
                   L"--monitor-name", L"Display 0 (NVIDIA)", L"--monitor-id", L"M0", L"--FIRMWARE", L"fw.bin",
                   L"--source-name", L"\\\\.\\DISPLAY1", L"--requested-index", L"1", L"--monitor-name",
                   L"Display 1 (AMD)", L"--Monitor-Id", L"M1"},
                  1,
                  R"~({"kind":"matched","success":true,"monitorId":"M1","sourceName":"\\\\.\\DISPLAY1","requestedIndex":1,)~"
                  R"~("requestedName":"Display 1 (AMD)","resolvedIndex":1,"deviceName":"Display 1 (AMD)","matchStrategy":"sourceName",)~"
                  R"~("deviceCount":2,"deviceList":"[0] Display 0 (NVIDIA) | [1] Display 1 (AMD)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"SingleDevice",
                  kOneNvidiaDisplay["monitors"],
                  {L"--requested-index", L"3"},
                  0,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":3,)~"
                  R"~("requestedName":"","resolvedIndex":0,"deviceName":"Display 0 (NVIDIA)","matchStrategy":"single-device",)~"
                  R"~("deviceCount":1,"deviceList":"[0] Display 0 (NVIDIA)","message":"Lumo 目标匹配成功。"})~" "\n"},
        MatchCase{"ResolvedIndexIsUnsigned",
                  {{{"index", -1}, {"name", "X"}}},
                  {},
                  -1,
                  R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":0,)~"
                  R"~("requestedName":"","resolvedIndex":4294967295,"deviceName":"X","matchStrategy":"index-position",)~"
                  R"~("deviceCount":1,"deviceList":"[-1] X","message":"Lumo 目标匹配成功。"})~" "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpgradeRun, DeviceNameIsEscapedWhileTheDeviceListIsCleaned) {
  BridgeFolder folder;
  folder.InstallWriter();
  folder.WriteBytes(L"fw.bin", "firmware");
  folder.Script({{"monitors",
                  {{{"index", 0}, {"name", "  QLM\r\nPanorama \"5K\"\t\\\x01 显示器\t"}},
                   {{"index", 1}, {"name", nullptr}},
                   {{"index", 2}, {"nameHex", "ff41"}}}}});

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"fw.bin"});

  EXPECT_EQ(outcome.standardOutput.substr(0, outcome.standardOutput.find('\n') + 1),
            R"~({"kind":"matched","success":true,"monitorId":"","sourceName":"","requestedIndex":0,"requestedName":"",)~"
            R"~("resolvedIndex":0,"deviceName":"  QLM\r\nPanorama \"5K\"\t\\\u0001 显示器\t","matchStrategy":"index-exact",)~"
            R"~("deviceCount":3,"deviceList":"[0] QLM  Panorama \"5K\"\t\\\u0001 显示器 | [1] <empty> | [2] )~"
            "\xEF\xBF\xBD"
            R"~(A","message":"Lumo 目标匹配成功。"})~" "\n");
}

// Seventeen monitors are listed and a count of 40 is claimed, but only 16 fit the buffer Writer is
// given, so D0 to D15 are kept. Requested index 16 is then neither a kept Writer index nor a
// position. With 16 displays there is no single-device fallback, so matching fails.
TEST(UpgradeRun, AtMostSixteenDisplaysAreTaken) {
  BridgeFolder folder;
  folder.InstallWriter();
  folder.WriteBytes(L"fw.bin", "firmware");
  json monitors = json::array();
  for (int i = 0; i < 17; ++i) monitors.push_back({{"index", i}, {"name", "D" + std::to_string(i)}});
  folder.Script({{"monitors", monitors}, {"count", 40}});

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"fw.bin", L"--requested-index", L"16"});

  EXPECT_EQ(outcome.standardOutput, EarlyFailureLine(7002, "WRITER_ERR_INVALID_PARAMETER",
                                                     "Lumo 无法根据显示器名称和请求索引匹配目标显示器。"));
  EXPECT_EQ(folder.WriterCalls().front(), (json{{"call", "Writer_GetMonitors"}, {"out", true}, {"capacity", 16}}));
}

// "ａ" (full width) has no place in most ANSI code pages, whose best fit is
// "a": the run must not flash fw-a.bin instead.
TEST(UpgradeRun, FirmwarePathIsHandedOverOnlyWhenTheAnsiCodePageCarriesIt) {
  BridgeFolder folder;
  folder.InstallWriter();
  folder.Script(kOneNvidiaDisplay);
  // U+FF41 is the full-width "a". fw-a.bin holds different bytes, so flashing the best-fit name
  // would show in the recorded path.
  folder.WriteBytes(L"fw-\xFF41.bin", "firmware");
  folder.WriteBytes(L"fw-a.bin", "other firmware");

  const auto outcome = folder.Run({L"upgrade", L"--firmware", L"fw-\xFF41.bin"});

  // Under a UTF-8 ANSI code page the name is carried, and Writer gets its UTF-8 bytes. Under any
  // other code page it is refused before Writer is asked for anything.
  if (GetACP() == CP_UTF8) {
    EXPECT_EQ(outcome.exitStatus, 0u);
    ASSERT_EQ(folder.WriterCalls().size(), 2u);
    // EF BD 81 is the UTF-8 form of U+FF41, so Writer got the full-width name and not fw-a.bin.
    EXPECT_EQ(folder.WriterCalls()[1]["pathHex"], HexOf("fw-\xEF\xBD\x81.bin"));
  } else {
    EXPECT_EQ(outcome.standardOutput,
              EarlyFailureLine(7002, "WRITER_ERR_INVALID_PARAMETER", "固件文件路径无法用系统代码页表示。"));
    EXPECT_EQ(outcome.exitStatus, ExitStatusOf(7002));
    // The refusal comes before the monitor query, so not even Writer_GetMonitors was recorded.
    EXPECT_TRUE(folder.WriterCalls().empty());
  }
}

}  // namespace
}  // namespace bridge_test
