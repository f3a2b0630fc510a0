// A rewrite of config.json on a PC where the file is not the user's alone: a
// folder the user may not create files in, a reader that holds the file, a
// file whose security lets users write it. The layer models Windows' rules
// (a folder nobody may write to takes no new names, also for the host's root;
// a replace waits for opens that do not share deleting), so these run on
// Linux, in virtual time, where a wait hands control to the test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "config_folder_fixture.h"
#include "displaykit_module.h"
#include "sim/world.h"

namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

constexpr char kSaved[] = R"({"WinConfig":{"app":"text"}})";

class ConfigRewrite : public test::DisplayKitFolder {
 protected:
  void TearDown() override {
    sim::World::Get().TheFaults().Clear();
    sim::World::Get().TheClock().ObserveSleeps({});
    fs::permissions(platform::HostPath(folder_.Path()), fs::perms::owner_all, fs::perm_options::add);
    test::DisplayKitFolder::TearDown();
  }
  // Init first, so that the file and the log are there.
  void StoreSetting(const wchar_t* app = L"app", const wchar_t* text = L"text") {
    test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
    ASSERT_TRUE(displayKit.Loaded());
    ASSERT_TRUE(displayKit.Init());
    ready_();
    displayKit.SetWinConfig(app, text);
  }
  void LockFolderButNotFile() const {
    fs::permissions(platform::HostPath(config_), fs::perms::all, fs::perm_options::replace);
    fs::permissions(platform::HostPath(folder_.Path()), fs::perms::owner_read | fs::perms::owner_exec,
                    fs::perm_options::replace);
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform::HostPath(folder_.Path())))
      names.insert(entry.path().filename().string());
    return names;
  }
  // The names beside config.json that begin with its own: what saves left.
  std::set<std::string> LeftBesideConfig() const {
    std::set<std::string> names = Names();
    std::erase_if(names, [](const std::string& name) { return !name.starts_with("config.json."); });
    return names;
  }
  std::function<void()> ready_ = [] {};
};

// An install whose file, not folder, users may write: no temporary can be
// made beside the file, so it is written in place.
TEST_F(ConfigRewrite, IsSavedByAUserWhoMayWriteTheFileButNotItsFolder) {
  ready_ = [this] { LockFolderButNotFile(); };
  StoreSetting();
  EXPECT_EQ(ReadBytes(config_), kSaved);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

// The replaced file keeps its own security: here a mode that lets everybody
// write it, which a new file in the folder would not get.
TEST_F(ConfigRewrite, KeepsTheFilesSecurity) {
  ready_ = [this] { fs::permissions(platform::HostPath(config_), fs::perms::all, fs::perm_options::replace); };
  StoreSetting();
  EXPECT_EQ(ReadBytes(config_), kSaved);
  EXPECT_EQ(fs::status(platform::HostPath(config_)).permissions(), fs::perms::all);
}

struct Reader {
  const char* name;
  DWORD share;
  bool closesAtFirstWait;  // else it holds the file for good
  const char* content;     // what the file holds after the setting was stored
  std::size_t waits;
};

void PrintTo(const Reader& r, std::ostream* out) { *out << r.name; }

class HeldConfig : public ConfigRewrite, public ::testing::WithParamInterface<Reader> {};

// Another open that does not share deleting keeps the file from being
// replaced: the rewrite tries again for half a second (every 10 ms), then
// writes in place where the open shares writing, and otherwise gives up with
// the file as it was.
TEST_P(HeldConfig, IsReplacedOnceTheReaderLetsGoOrWrittenInPlace) {
  const Reader& r = GetParam();
  HANDLE reader = INVALID_HANDLE_VALUE;
  sim::Clock& clock = sim::World::Get().TheClock();
  ready_ = [&] {
    reader = CreateFileW(config_.c_str(), GENERIC_READ, r.share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    clock.ClearSleeps();
    if (r.closesAtFirstWait) clock.ObserveSleeps([&](sim::Clock::Duration) {
      if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
      reader = INVALID_HANDLE_VALUE;
    });
  };
  StoreSetting();
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
  EXPECT_EQ(ReadBytes(config_), r.content);
  EXPECT_EQ(clock.Sleeps().size(), r.waits);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, HeldConfig,
    ::testing::Values(Reader{"ForAMoment", FILE_SHARE_READ, true, kSaved, 1},
                      Reader{"ForGoodSharingWrites", FILE_SHARE_READ | FILE_SHARE_WRITE, false, kSaved, 50},
                      Reader{"ForGoodSharingReadsOnly", FILE_SHARE_READ, false, "{}", 50}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that is full (or a quota) a few bytes above the file's size: a
// longer setting does not fit, and the file keeps its old bytes, through a
// temporary or written in place.
class FullDisk : public ConfigRewrite, public ::testing::WithParamInterface<bool> {};

TEST_P(FullDisk, LeavesTheFileAsItWas) {
  constexpr char kBefore[] = R"({"WinConfig":{"app":"one"}})";
  WriteBytes(config_, kBefore);
  ready_ = [this] {
    if (GetParam()) LockFolderButNotFile();
    sim::World::Get().TheFaults().Add({"kernel32.disk_full", 0, 0, "4"});
  };
  StoreSetting(L"app2", L"xxxxxxxxx");
  EXPECT_EQ(ReadBytes(config_), kBefore);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, FullDisk, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WrittenInPlace" : "ThroughATemporary"; });

struct Refusal {
  const char* name;
  DWORD error;          // the rename's answer, every time
  const char* content;  // what the file holds afterwards
  std::size_t waits;
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class RefusedRename : public ConfigRewrite, public ::testing::WithParamInterface<Refusal> {};

// A rename refused as for rights is tried again as a held one, then the file
// is written in place, keeping its security; any other refusal fails the
// save with the file as it was. Nothing is left beside it either way.
TEST_P(RefusedRename, IsWrittenInPlaceOnlyWhenRefusedAsForRights) {
  const Refusal& r = GetParam();
  sim::Clock& clock = sim::World::Get().TheClock();
  ready_ = [&] {
    fs::permissions(platform::HostPath(config_), fs::perms::all, fs::perm_options::replace);
    sim::World::Get().TheFaults().Add({"kernel32.MoveFileExW", 0, 0, std::to_string(r.error)});
    clock.ClearSleeps();
  };
  StoreSetting();
  EXPECT_EQ(ReadBytes(config_), r.content);
  EXPECT_EQ(clock.Sleeps().size(), r.waits);
  EXPECT_EQ(fs::status(platform::HostPath(config_)).permissions(), fs::perms::all);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, RefusedRename,
                         ::testing::Values(Refusal{"AccessDenied", ERROR_ACCESS_DENIED, kSaved, 50},
                                           Refusal{"NotSameDevice", ERROR_NOT_SAME_DEVICE, "{}", 0},
                                           Refusal{"WriteProtected", ERROR_WRITE_PROTECT, "{}", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// While another open holds the file the text stays whole in the save's
// temporary, the file whole with its old text.
TEST_F(ConfigRewrite, KeepsTheTextWholeBesideTheFileWhileTheFileIsHeld) {
  const std::wstring temporary = config_ + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE reader = INVALID_HANDLE_VALUE;
  std::string besideAtFirstWait, fileAtFirstWait;
  ready_ = [&] {
    reader = CreateFileW(config_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    sim::World::Get().TheClock().ObserveSleeps([&](sim::Clock::Duration) {
      if (reader == INVALID_HANDLE_VALUE) return;
      besideAtFirstWait = ReadBytes(temporary);
      fileAtFirstWait = ReadBytes(config_);
      CloseHandle(reader);
      reader = INVALID_HANDLE_VALUE;
    });
  };
  StoreSetting();
  EXPECT_EQ(besideAtFirstWait, kSaved);
  EXPECT_EQ(fileAtFirstWait, "{}");
  EXPECT_EQ(ReadBytes(config_), kSaved);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

// The in-place write shares no writing: where another open writes the file,
// the save fails and leaves it as it was.
TEST_F(ConfigRewrite, IsNotWrittenInPlaceBesideAnotherWriter) {
  HANDLE writer = INVALID_HANDLE_VALUE;
  ready_ = [&] {
    LockFolderButNotFile();
    writer = CreateFileW(config_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  };
  StoreSetting();
  CloseHandle(writer);
  EXPECT_EQ(ReadBytes(config_), "{}");
}

// A folder where saves may make files but neither replace nor remove them:
// every save is written in place, and the process leaves one temporary
// beside the file, not one per save.
TEST_F(ConfigRewrite, LeavesOneTemporaryWhereFilesCanBeMadeButNotRemoved) {
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  ASSERT_TRUE(displayKit.Init());
  sim::World::Get().TheFaults().Add({"kernel32.MoveFileExW", 0, 0, std::to_string(ERROR_ACCESS_DENIED)});
  sim::World::Get().TheFaults().Add({"kernel32.DeleteFileW", 0, 0, std::to_string(ERROR_ACCESS_DENIED)});
  for (const wchar_t* text : {L"one", L"two", L"three"}) displayKit.SetWinConfig(L"app", text);
  EXPECT_EQ(ReadBytes(config_), R"({"WinConfig":{"app":"three"}})");
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{"config.json." + std::to_string(GetCurrentProcessId()) + ".tmp"});
}

// What a save leaves when it stops at the end-of-file call of its in-place
// write (a kill there leaves the file the same): the file always reads as the
// old document or the new, and where the in-place write had begun, the text
// stays whole in the temporary.
struct StoppedInPlace {
  const char* name;
  const char* before;     // config.json before the save
  const char* saved;      // the save's text
  bool temporary;         // false: none can be made (a folder users may not add to)
  int endCallsPassed;     // end-of-file calls of the save let through before the one refused
  const char* readAfter;  // the setting a later Init reads
  bool temporaryKept;
};

void PrintTo(const StoppedInPlace& s, std::ostream* out) { *out << s.name; }

class StoppedInPlaceSave : public ConfigRewrite, public ::testing::WithParamInterface<StoppedInPlace> {};

constexpr char kLongBefore[] = R"({"WinConfig":{"app":"a longer text than the new one"},"keep":"kept"})";
constexpr char kShorterSaved[] = R"({"WinConfig":{"app":"new"},"keep":"kept"})";
constexpr char kShortBefore[] = R"({"WinConfig":{"app":"a"}})";
constexpr char kLongerSaved[] = R"({"WinConfig":{"app":"new"}})";

TEST_P(StoppedInPlaceSave, LeavesAFileThatReadsAsTheOldOrTheNewDocument) {
  const StoppedInPlace& s = GetParam();
  WriteBytes(config_, s.before);
  ready_ = [&] {
    sim::World::Get().TheFaults().Clear();  // calls counted from here
    if (!s.temporary) LockFolderButNotFile();
    else sim::World::Get().TheFaults().Add({"kernel32.MoveFileExW", 0, 0, std::to_string(ERROR_ACCESS_DENIED)});
    sim::World::Get().TheFaults().Add({"kernel32.SetEndOfFile", s.endCallsPassed, 1, "fail"});
  };
  StoreSetting(L"app", L"new");
  sim::World::Get().TheFaults().Clear();
  const std::string temporary = "config.json." + std::to_string(GetCurrentProcessId()) + ".tmp";
  EXPECT_EQ(LeftBesideConfig(), s.temporaryKept ? std::set<std::string>{temporary} : std::set<std::string>{});
  if (s.temporaryKept) {
    EXPECT_EQ(ReadBytes(folder_ / std::wstring(temporary.begin(), temporary.end())), s.saved);
  }

  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Init());
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), s.readAfter);  // a damaged file reads as no setting
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, StoppedInPlaceSave,
    ::testing::Values(StoppedInPlace{"ShorterAfterATemporary", kLongBefore, kShorterSaved, true, 0, "new", true},
                      StoppedInPlace{"ShorterWithNoTemporary", kLongBefore, kShorterSaved, false, 0, "new", false},
                      StoppedInPlace{"LongerAtItsRoom", kShortBefore, kLongerSaved, true, 0, "a", false},
                      StoppedInPlace{"LongerAtItsEnd", kShortBefore, kLongerSaved, true, 1, "new", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A temporary that cannot be made whole for a reason other than rights or
// length (a full disk, here with a text shorter than the file, or another
// program's open of the new name) fails the save: no in-place write, the
// file as it was and nothing beside it.
struct UnmadeTemporary {
  const char* name;
  sim::FaultRule fault;
};

void PrintTo(const UnmadeTemporary& u, std::ostream* out) { *out << u.name; }

class UnmadeTemporarySave : public ConfigRewrite, public ::testing::WithParamInterface<UnmadeTemporary> {};

TEST_P(UnmadeTemporarySave, LeavesTheFileAsItWas) {
  WriteBytes(config_, kLongBefore);
  ready_ = [&] {
    sim::World::Get().TheFaults().Clear();  // calls counted from here
    sim::World::Get().TheFaults().Add(GetParam().fault);
  };
  StoreSetting(L"app", L"new");
  EXPECT_EQ(ReadBytes(config_), kLongBefore);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

// The save opens config.json for its security first, then makes the temporary.
INSTANTIATE_TEST_SUITE_P(
    DisplayKit, UnmadeTemporarySave,
    ::testing::Values(UnmadeTemporary{"FullDisk", {"kernel32.disk_full", 0, 0, "0"}},
                      UnmadeTemporary{"SharingViolation",
                                      {"kernel32.CreateFileW", 1, 1, std::to_string(ERROR_SHARING_VIOLATION)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Init makes the file only where nothing is there: a check made stale by
// another process that made the file meanwhile leads to no write over it.
TEST_F(ConfigRewrite, InitLeavesAFileItsCheckMissedAsItIsAndReadsIt) {
  constexpr char kOthers[] = R"({"WinConfig":{"app":"theirs"}})";
  WriteBytes(config_, kOthers);
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  sim::World::Get().TheFaults().Add({"kernel32.GetFileAttributesW", 0, 1, "fail"});
  EXPECT_TRUE(displayKit.Init());
  EXPECT_GE(sim::World::Get().TheFaults().CallsAt("kernel32.GetFileAttributesW"), 1);
  EXPECT_EQ(ReadBytes(config_), kOthers);
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), "theirs");
}

// A config.json whose full path fits MAX_PATH while its temporary's does not
// (a module path near the limit): Init makes it all the same, and settings
// are then stored in place.
class LongConfigPath : public ConfigRewrite, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongConfigPath, IsMadeByInitAndTakesASetting) {
  const std::size_t leaf = GetParam() - folder_.Path().size() - 1 - std::wstring(L"\\config.json").size();
  const std::wstring folder = folder_ / std::wstring(leaf, L'd');
  const std::wstring config = folder + L"\\config.json";
  ASSERT_EQ(config.size(), GetParam());
  fs::create_directory(platform::HostPath(folder));
  fs::copy_file(platform::HostPath(folder_ / L"DisplayKit.dll"), platform::HostPath(folder + L"\\DisplayKit.dll"));
  test::DisplayKit displayKit(folder + L"\\DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_EQ(ReadBytes(config), "{}");
  displayKit.SetWinConfig(L"app", L"text");
  EXPECT_EQ(ReadBytes(config), kSaved);
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, LongConfigPath, ::testing::Values(250, 255),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
