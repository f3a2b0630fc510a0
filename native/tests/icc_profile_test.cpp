// ICC profiles: the choice kept in config.json beside DisplayKit (here: this
// program's folder) and the profile applied through the Windows Color System
// of a simulated machine.
#include <windows.h>
#include <icm.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fifo.h"
#include "module_directory.h"
#include "monitors.h"
#include "platform/host_path.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "text_conversion.h"

// Declared so SetUp can run DisplayKit's process-attach step itself with this program's module
// handle. After it, GetModuleDirectory names this program's folder, which is where the tests put
// config.json and panel.icm.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kId[] = L"MONITOR\\AAA0001\\{g}\\1";
// One adapter with two outputs of one monitor each; only panel.icm and sRGB.icm are listed as
// colour profiles, and the ProfileNotInstalled case below uses a file outside that list.
constexpr char kMachine[] = R"({"displays": {"color_profiles": ["panel.icm", "sRGB.icm"], "adapters": [
  {"description": "NVIDIA RTX", "outputs": [{"monitors": [{"device_id": "MONITOR\\AAA0001\\{g}\\1"}]},
                                            {"monitors": [{"device_id": "MONITOR\\BBB0002\\{g}\\2"}]}]}]}})";

// Reads in binary mode, so the bytes compare exactly with the expected JSON; a file that cannot be
// opened yields an empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class IccProfile : public ::testing::Test {
 protected:
  // The order matters. DllMain runs first, so GetModuleDirectory is known before paths are built
  // from it. A leftover config.json is removed so each test starts without one. panel.icm is
  // written beside the library for the cases that name it bare. The machine is loaded last, and
  // LoadText answers an empty text on success.
  void SetUp() override {
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    folder_ = platform::HostPath(GetModuleDirectory());
    config_ = folder_ / "config.json";
    fs::remove(config_);
    std::ofstream(folder_ / "panel.icm") << "profile";
    ASSERT_EQ(sim::World::Get().LoadText(kMachine), "");
  }
  void TearDown() override {
    fs::remove(config_);
    fs::remove(folder_ / "panel.icm");
  }

  // Returns a copy, so it must be called again after each UseICCProfile to see the default profile
  // that call left on the first output.
  static sim::Output FirstOutput() { return sim::Displays::Get().Adapters()[0].outputs[0]; }

  fs::path folder_;
  fs::path config_;
  // A fresh object per test; SetUp does not call Init, so each test chooses whether Init runs
  // before the call under test.
  QLMMonitors monitors_;
};

// Without Init no config file is open: the call fails, its error names the full config.json path,
// and no file is created.
TEST_F(IccProfile, BeforeInitTheChoiceIsRefused) {
  EXPECT_FALSE(monitors_.SetUseICCProfile(kId, 1));
  EXPECT_EQ(monitors_.LastError(), L"SetUseICCProfile open config file failed: " + GetModuleDirectory() + L"\\config.json");
  EXPECT_FALSE(fs::exists(config_));
}

// Members come back ordered by key: WinConfig before monitors and other, and inside monitors "B"
// before "MONITOR...". The second call with kId replaced the 1 by 0, and WinConfig and other keep
// their values.
TEST_F(IccProfile, TheChoiceIsKeptWithEveryOtherMember) {
  std::ofstream(config_) << R"({"WinConfig":{"app":"x"},"other":[1,2]})";
  ASSERT_TRUE(monitors_.Init());
  EXPECT_TRUE(monitors_.SetUseICCProfile(kId, 1));
  EXPECT_TRUE(monitors_.SetUseICCProfile(kId, 0));
  EXPECT_TRUE(monitors_.SetUseICCProfile(L"B", 7));
  EXPECT_EQ(Read(config_), R"({"WinConfig":{"app":"x"},"monitors":{"B":{"use_icc_profile":7},)"
                           R"("MONITOR\\AAA0001\\{g}\\1":{"use_icc_profile":0}},"other":[1,2]})");
  EXPECT_EQ(monitors_.LastError(), L"");
}

// A plain number under the id is replaced by an object holding use_icc_profile instead of making
// the call fail.
TEST_F(IccProfile, AMonitorsMemberOfAnotherTypeGivesWay) {
  std::ofstream(config_) << R"({"monitors":{"MONITOR\\AAA0001\\{g}\\1":5}})";
  ASSERT_TRUE(monitors_.Init());
  EXPECT_TRUE(monitors_.SetUseICCProfile(kId, 1));
  EXPECT_EQ(Read(config_), R"({"monitors":{"MONITOR\\AAA0001\\{g}\\1":{"use_icc_profile":1}}})");
}

// One UseICCProfile case. config is written before Init. profile and error may hold <folder> for
// the module directory. applied is the expected answer, and defaultProfile is the first output's
// default profile afterwards, empty when none was set.
struct UseCase {
  const char* name;
  std::string config;
  std::wstring profile;
  bool applied;
  std::wstring error;
  std::string defaultProfile;
  // What reached the colour system: each call with its device and the
  // profile name as it was given.
  std::vector<std::string> colourCalls;
};

void PrintTo(const UseCase& c, std::ostream* os) { *os << c.name; }

class IccProfileUse : public IccProfile, public ::testing::WithParamInterface<UseCase> {};

// The last error is set to earlier first, so an expected empty error shows the call emptied it,
// even in ProfileNotInstalled where the call fails.
TEST_P(IccProfileUse, AppliesTheProfileOnlyWhenAskedTo) {
  const UseCase& c = GetParam();
  std::ofstream(config_) << c.config;
  ASSERT_TRUE(monitors_.Init());
  monitors_.SetError(L"earlier");
  std::wstring profile = c.profile;
  // 8 is the length of <folder>, so <folder>\panel.icm becomes the module directory followed by
  // \panel.icm.
  if (const auto at = profile.find(L"<folder>"); at != std::wstring::npos) profile.replace(at, 8, GetModuleDirectory());
  // Cleared after Init, so only the colour-system calls made by UseICCProfile are compared.
  sim::World::Get().TheRecorder().Clear();
  EXPECT_EQ(monitors_.UseICCProfile(kId, profile), c.applied);
  std::wstring error = c.error;
  if (const auto at = error.find(L"<folder>"); at != std::wstring::npos) error.replace(at, 8, GetModuleDirectory());
  EXPECT_EQ(monitors_.LastError(), error);
  EXPECT_EQ(FirstOutput().defaultColorProfile, c.defaultProfile);
  std::vector<std::string> expectedCalls = c.colourCalls;
  // The recorder holds narrow strings, so the directory goes in here as UTF-8, not as the wide
  // text used for profile and error.
  for (std::string& call : expectedCalls)
    if (const auto at = call.find("<folder>"); at != std::string::npos)
      call.replace(at, 8, WStringToUtf8(GetModuleDirectory()));
  std::vector<std::string> calls;
  for (const sim::DeviceCall& call : sim::World::Get().TheRecorder().CallsOf("mscms"))
    calls.push_back(call.call + " " + call.detail);
  EXPECT_EQ(calls, expectedCalls);
}

// The first try sets the default, which fails for a profile not associated
// yet; the association follows with the same name.
std::vector<std::string> ColourCalls(const std::string& profile) {
  return {"WcsSetDefaultColorProfile \\\\.\\DISPLAY1 " + profile,
          "DisassociateColorProfileFromDeviceW \\\\.\\DISPLAY1 " + profile,
          "AssociateColorProfileWithDeviceW \\\\.\\DISPLAY1 " + profile};
}

// The id asks for a profile with the number 1; the NotANumber case shows that the text "1" does
// not count as asking.
const std::string kWanted = R"({"monitors":{"MONITOR\\AAA0001\\{g}\\1":{"use_icc_profile":1}}})";

// NotWanted names a missing file yet answers true with no colour call, so no file is looked for
// then. FullPath shows the calls get the path as given, while the recorded default is the bare
// panel.icm.
INSTANTIATE_TEST_SUITE_P(
    DisplayKit, IccProfileUse,
    ::testing::Values(
        UseCase{"IdNotInConfig", R"({"monitors":{}})", L"panel.icm", false,
                L"UseICCProfile monitorId not found in config: MONITOR\\AAA0001\\{g}\\1", "", {}},
        UseCase{"NotWanted", R"({"monitors":{"MONITOR\\AAA0001\\{g}\\1":{"use_icc_profile":0}}})", L"missing.icm",
                true, L"", "", {}},
        UseCase{"NotANumber", R"({"monitors":{"MONITOR\\AAA0001\\{g}\\1":{"use_icc_profile":"1"}}})", L"panel.icm",
                true, L"", "", {}},
        // The bare name, not the path beside the library, is what reaches the colour system.
        UseCase{"BesideTheLibrary", kWanted, L"panel.icm", true, L"", "panel.icm", ColourCalls("panel.icm")},
        UseCase{"NotBesideTheLibrary", kWanted, L"missing.icm", false,
                L"UseICCProfile icc source file not found: <folder>\\missing.icm", "", {}},
        UseCase{"FullPath", kWanted, L"<folder>\\panel.icm", true, L"", "panel.icm",
                ColourCalls("<folder>\\panel.icm")},
        UseCase{"FullPathMissing", kWanted, L"Z:\\nowhere\\panel.icm", false,
                L"UseICCProfile icc file not found: Z:\\nowhere\\panel.icm", "", {}},
        // Two backslashes begin a full path too: a share is not looked for beside the library.
        UseCase{"ShareMissing", kWanted, L"\\\\server\\share\\panel.icm", false,
                L"UseICCProfile icc file not found: \\\\server\\share\\panel.icm", "", {}},
        UseCase{"TwoBackslashesBeforeTheDrive", kWanted, L"\\\\?\\<folder>\\panel.icm", true, L"", "panel.icm",
                ColourCalls("\\\\?\\<folder>\\panel.icm")},
        UseCase{"ProfileNotInstalled", kWanted, L"<folder>\\DisplayKit.dll", false, L"", "",
                ColourCalls("<folder>\\DisplayKit.dll")}));

// What only a Linux host can hand DisplayKit: a FIFO would hold the open for
// ever. It is no file, as Windows cannot open one either.
TEST_F(IccProfile, ConfigFileThatIsAFifoIsNotOpened) {
  test::Fifo fifo(config_);
  ASSERT_TRUE(fifo.Made());
  // initialised starts true, so the EXPECT_FALSE below can pass only if Init ran and itself
  // answered false.
  bool initialised = true;
  EXPECT_TRUE(fifo.EndsWithoutAWriter([&] { initialised = monitors_.Init(); }));
  EXPECT_FALSE(initialised);
  // The FIFO is still in place: Init neither replaced nor removed it.
  EXPECT_TRUE(fs::is_fifo(config_));
}

TEST_F(IccProfile, ProfileThatIsAFifoIsNotFound) {
  std::ofstream(config_) << kWanted;
  ASSERT_TRUE(monitors_.Init());
  test::Fifo fifo(folder_ / "fifo.icm");
  ASSERT_TRUE(fifo.Made());
  const std::wstring beside = GetModuleDirectory() + L"\\fifo.icm";
  // A bare name is looked for beside the library and fails as a source file; the full path of the
  // same FIFO fails as an icc file.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"fifo.icm", L"UseICCProfile icc source file not found: " + beside},
      {beside, L"UseICCProfile icc file not found: " + beside}};
  for (const auto& [profile, error] : cases) {
    bool applied = true;
    EXPECT_TRUE(fifo.EndsWithoutAWriter([&] { applied = monitors_.UseICCProfile(kId, profile); }));
    EXPECT_FALSE(applied);
    EXPECT_EQ(monitors_.LastError(), error);
  }
}

// The profile is for the monitor's display device, which one off the
// desktop does not have: nothing is done, and that is no failure.
TEST_F(IccProfile, AMonitorOffTheDesktopIsLeftAlone) {
  // Output 0, the one holding kId, is marked not attached, and the machine is reloaded from the
  // changed JSON.
  nlohmann::json machine = nlohmann::json::parse(kMachine);
  machine["displays"]["adapters"][0]["outputs"][0]["attached"] = false;
  ASSERT_EQ(sim::World::Get().LoadText(machine.dump()), "");
  std::ofstream(config_) << kWanted;
  ASSERT_TRUE(monitors_.Init());
  monitors_.SetError(L"earlier");
  sim::World::Get().TheRecorder().Clear();
  // missing.icm would fail if it were looked for, so true, an emptied error and no colour call
  // show that nothing was tried.
  EXPECT_TRUE(monitors_.UseICCProfile(kId, L"missing.icm"));
  EXPECT_EQ(monitors_.LastError(), L"");
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("mscms").empty());
}

// Once the profile is in place Windows reloads its display settings: what
// the registry holds and the desktop does not show yet comes into force.
TEST_F(IccProfile, AnAppliedProfileReloadsTheDisplaySettings) {
  nlohmann::json machine = nlohmann::json::parse(kMachine);
  machine["displays"]["adapters"][0]["outputs"][0]["modes"] = {{{"width", 1920}, {"height", 1080}},
                                                               {{"width", 1280}, {"height", 720}}};
  ASSERT_EQ(sim::World::Get().LoadText(machine.dump()), "");
  std::ofstream(config_) << kWanted;
  ASSERT_TRUE(monitors_.Init());
  DEVMODEW stored{};
  stored.dmSize = sizeof stored;
  stored.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  stored.dmPelsWidth = 1280;
  stored.dmPelsHeight = 720;
  // CDS_UPDATEREGISTRY with CDS_NORESET stores 1280 by 720 in the registry without changing the
  // mode, so the desktop keeps showing 1920 until something reloads the settings.
  ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY1", &stored, nullptr, CDS_UPDATEREGISTRY | CDS_NORESET, nullptr),
            DISP_CHANGE_SUCCESSFUL);
  auto shownWidth = [] {
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    EXPECT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY1", ENUM_CURRENT_SETTINGS, &mode));
    return mode.dmPelsWidth;
  };
  ASSERT_EQ(shownWidth(), 1920u);
  // A profile that could not be applied reloads nothing.
  EXPECT_FALSE(monitors_.UseICCProfile(kId, GetModuleDirectory() + L"\\DisplayKit.dll"));
  EXPECT_EQ(shownWidth(), 1920u);
  EXPECT_TRUE(monitors_.UseICCProfile(kId, L"panel.icm"));
  // Once the profile is applied, the stored 1280 mode is in force.
  EXPECT_EQ(shownWidth(), 1280u);
}

TEST_F(IccProfile, AProfileAlreadyAssociatedBecomesTheDefaultDirectly) {
  std::ofstream(config_) << kWanted;
  ASSERT_TRUE(monitors_.Init());
  // Both profiles are associated beforehand, so the default is set at once; afterwards the list
  // still holds just these two, with no duplicate.
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, L"panel.icm", L"\\\\.\\DISPLAY1"));
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, L"sRGB.icm", L"\\\\.\\DISPLAY1"));
  EXPECT_TRUE(monitors_.UseICCProfile(kId, L"panel.icm"));
  EXPECT_EQ(FirstOutput().defaultColorProfile, "panel.icm");
  EXPECT_EQ(FirstOutput().colorProfiles, (std::vector<std::string>{"panel.icm", "sRGB.icm"}));
}

}  // namespace
