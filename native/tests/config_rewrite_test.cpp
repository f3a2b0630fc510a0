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
#include <utility>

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
// writes in place where the open shares writing, and otherwise waits as long
// again for the in-place open and gives up with the file as it was.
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
                      Reader{"ForGoodSharingReadsOnly", FILE_SHARE_READ, false, "{}", 100}),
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
  const std::wstring temporary = test::SaveTemporaryOf(config_);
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

// The in-place write shares no writing: another open that writes the file
// (another process's in-place save) is waited for as a held rename is, every
// 10 ms for half a second; the save then fails and leaves the file as it was.
class OtherWriter : public ConfigRewrite, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OtherWriter, IsWaitedForByTheInPlaceWrite) {
  const std::size_t letGoAt = GetParam();  // 0: never
  HANDLE writer = INVALID_HANDLE_VALUE;
  sim::Clock& clock = sim::World::Get().TheClock();
  ready_ = [&] {
    LockFolderButNotFile();
    writer = CreateFileW(config_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    clock.ClearSleeps();
    clock.ObserveSleeps([&](sim::Clock::Duration) {
      if (clock.Sleeps().size() == letGoAt) CloseHandle(std::exchange(writer, INVALID_HANDLE_VALUE));
    });
  };
  StoreSetting();
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_EQ(ReadBytes(config_), letGoAt ? kSaved : "{}");
  EXPECT_EQ(clock.Sleeps().size(), letGoAt ? letGoAt : 50);
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, OtherWriter, ::testing::Values(3, 0),
                         [](const auto& info) { return info.param ? "LetsGoAtTheThirdWait" : "HoldsTheFileForGood"; });

// A read of config.json that meets another's rewrite (a read loop between two
// in-place writes, an open refused while another process makes the file
// unshared) is made again every 10 ms for up to half a second; only bytes
// that read the same twice in a row count as damaged, and are backed up.
struct MetRewrite {
  const char* name;
  const char* atInit;       // what config.json holds when Init reads it
  bool heldUnshared;        // another open shares nothing with the read
  const char* atFirstWait;  // what it holds from the read's first pause (nullptr: the same); the open lets go then
  bool initAnswers;
  const char* setting;      // what Init read
  std::size_t waits;
  bool backedUp;
};

void PrintTo(const MetRewrite& m, std::ostream* out) { *out << m.name; }

class ReadMeetingARewrite : public ConfigRewrite, public ::testing::WithParamInterface<MetRewrite> {};

constexpr char kTheirs[] = R"({"WinConfig":{"app":"theirs"}})";

TEST_P(ReadMeetingARewrite, ReadsTheWholeDocumentOrOnlyThenCallsItDamaged) {
  const MetRewrite& m = GetParam();
  WriteBytes(config_, m.atInit);
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  HANDLE other = INVALID_HANDLE_VALUE;
  if (m.heldUnshared) {
    other = CreateFileW(config_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
  }
  sim::Clock& clock = sim::World::Get().TheClock();
  clock.ClearSleeps();
  clock.ObserveSleeps([&](sim::Clock::Duration) {
    if (clock.Sleeps().size() != 1 || !m.atFirstWait) return;
    if (other != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(other, INVALID_HANDLE_VALUE));
    WriteBytes(config_, m.atFirstWait);
  });
  EXPECT_EQ(displayKit.Init(), m.initAnswers);
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  EXPECT_EQ(clock.Sleeps().size(), m.waits);
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), m.setting);
  EXPECT_EQ(LeftBesideConfig(), m.backedUp ? std::set<std::string>{"config.json.bak"} : std::set<std::string>{});
  if (m.backedUp) {
    EXPECT_EQ(ReadBytes(config_ + L".bak"), m.atInit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, ReadMeetingARewrite,
    ::testing::Values(MetRewrite{"CutTextThenTheWholeOne", R"({"WinConfig":{"app":"th)", false, kTheirs, true, "theirs", 1,
                                 false},
                      MetRewrite{"RefusedForSharingOnce", kTheirs, true, kTheirs, true, "theirs", 1, false},
                      MetRewrite{"RefusedForSharingForGood", kTheirs, true, nullptr, false, "", 50, false},
                      // Read twice by Init, and twice by the backup's copy.
                      MetRewrite{"DamagedForGood", "{broken", false, nullptr, true, "", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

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
// write, or at the flush of its text before it (a kill there leaves the file
// the same): the file always reads as the old document or the new, a shorter
// text stays padded to the old length until it is on disk, and where the
// in-place write had begun, the text stays whole in the temporary.
struct StoppedInPlace {
  const char* name;
  const char* before;     // config.json before the save
  const char* saved;      // the save's text
  bool temporary;         // false: none can be made (a folder users may not add to)
  const char* point;      // the call refused
  int callsPassed;        // its calls in the save let through before the one refused
  const char* readAfter;  // the setting a later Init reads
  bool temporaryKept;
  std::size_t lengthAfter;  // of config.json
};

void PrintTo(const StoppedInPlace& s, std::ostream* out) { *out << s.name; }

class StoppedInPlaceSave : public ConfigRewrite, public ::testing::WithParamInterface<StoppedInPlace> {};

constexpr char kLongBefore[] = R"({"WinConfig":{"app":"a longer text than the new one"},"keep":"kept"})";
constexpr char kShorterSaved[] = R"({"WinConfig":{"app":"new"},"keep":"kept"})";
constexpr char kShortBefore[] = R"({"WinConfig":{"app":"a"}})";
constexpr char kLongerSaved[] = R"({"WinConfig":{"app":"new"}})";
constexpr char kEnd[] = "kernel32.SetEndOfFile";
constexpr char kFlush[] = "kernel32.FlushFileBuffers";
constexpr std::size_t kLongLength = sizeof kLongBefore - 1;

TEST_P(StoppedInPlaceSave, LeavesAFileThatReadsAsTheOldOrTheNewDocument) {
  const StoppedInPlace& s = GetParam();
  WriteBytes(config_, s.before);
  ready_ = [&] {
    sim::World::Get().TheFaults().Clear();  // calls counted from here
    if (!s.temporary) LockFolderButNotFile();
    else sim::World::Get().TheFaults().Add({"kernel32.MoveFileExW", 0, 0, std::to_string(ERROR_ACCESS_DENIED)});
    sim::World::Get().TheFaults().Add({s.point, s.callsPassed, 1, "fail"});
  };
  StoreSetting(L"app", L"new");
  sim::World::Get().TheFaults().Clear();
  EXPECT_EQ(ReadBytes(config_).size(), s.lengthAfter);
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
    ::testing::Values(
        StoppedInPlace{"ShorterAfterATemporary", kLongBefore, kShorterSaved, true, kEnd, 0, "new", true, kLongLength},
        StoppedInPlace{"ShorterWithNoTemporary", kLongBefore, kShorterSaved, false, kEnd, 0, "new", false, kLongLength},
        // The flush of the padded text, the first of the in-place write.
        StoppedInPlace{"ShorterAtItsFlush", kLongBefore, kShorterSaved, false, kFlush, 0, "new", false, kLongLength},
        // Nothing refused: the file ends at the text's own length.
        StoppedInPlace{"ShorterToItsEnd", kLongBefore, kShorterSaved, false, kEnd, 1, "new", false,
                       sizeof kShorterSaved - 1},
        StoppedInPlace{"LongerAtItsRoom", kShortBefore, kLongerSaved, true, kEnd, 0, "a", false, sizeof kShortBefore - 1},
        StoppedInPlace{"LongerAtItsEnd", kShortBefore, kLongerSaved, true, kEnd, 1, "new", true,
                       sizeof kLongerSaved - 1}),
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
// The check is Init's first; only a check that saw nothing leads to the
// create, whose rename of the temporary onto the free name is then refused.
TEST_F(ConfigRewrite, InitLeavesAFileItsCheckMissedAsItIsAndReadsIt) {
  WriteBytes(config_, kTheirs);
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  sim::World::Get().TheFaults().Clear();  // calls counted from here
  sim::World::Get().TheFaults().Add({"kernel32.GetFileAttributesW", 0, 1, "fail"});
  EXPECT_TRUE(displayKit.Init());
  EXPECT_EQ(sim::World::Get().TheFaults().CallsAt("kernel32.MoveFileExW"), 1);
  EXPECT_EQ(ReadBytes(config_), kTheirs);
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), "theirs");
}

// A config.json that is a symbolic link answers for itself, as on Windows:
// Init makes a dangling link's file through the link, and leaves a link whose
// file is there as it is and reads it. The link stays a link either way.
class LinkedConfigAtInit : public ConfigRewrite, public ::testing::WithParamInterface<bool> {};

TEST_P(LinkedConfigAtInit, MakesTheFileThroughTheLinkOrReadsIt) {
  const bool dangling = GetParam();
  fs::create_directory(platform::HostPath(folder_ / L"settings"));
  if (!dangling) WriteBytes(folder_ / L"settings\\kept.json", kTheirs);
  fs::create_symlink("settings/kept.json", platform::HostPath(config_));
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_TRUE(fs::is_symlink(platform::HostPath(config_)));
  EXPECT_EQ(ReadBytes(folder_ / L"settings\\kept.json"), dangling ? "{}" : kTheirs);
  EXPECT_EQ(displayKit.GetWinConfig(L"app"), dangling ? "" : "theirs");
  EXPECT_EQ(LeftBesideConfig(), std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, LinkedConfigAtInit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Dangling" : "ToAFile"; });

// A config.json whose full path fits MAX_PATH while its temporary's does not
// (a module path near the limit): Init makes it all the same, and settings
// are then stored in place. The shortest such path is MAX_PATH less the
// temporary's ".<process id>.tmp"; 255 characters is too long for any id.
class LongConfigPath : public ConfigRewrite, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongConfigPath, IsMadeByInitAndTakesASetting) {
  const std::size_t suffix = test::SaveTemporaryOf(L"").size();
  const std::size_t length = GetParam() ? GetParam() : MAX_PATH - suffix;
  const std::size_t leaf = length - folder_.Path().size() - 1 - std::wstring(L"\\config.json").size();
  const std::wstring folder = folder_ / std::wstring(leaf, L'd');
  const std::wstring config = folder + L"\\config.json";
  ASSERT_EQ(config.size(), length);
  ASSERT_GE(config.size() + suffix, std::size_t{MAX_PATH});
  fs::create_directory(platform::HostPath(folder));
  fs::copy_file(platform::HostPath(folder_ / L"DisplayKit.dll"), platform::HostPath(folder + L"\\DisplayKit.dll"));
  test::DisplayKit displayKit(folder + L"\\DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  EXPECT_TRUE(displayKit.Init());
  EXPECT_EQ(ReadBytes(config), "{}");
  displayKit.SetWinConfig(L"app", L"text");
  EXPECT_EQ(ReadBytes(config), kSaved);
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, LongConfigPath, ::testing::Values(0, 255), [](const auto& info) {
  return info.param ? std::to_string(info.param) : std::string("ShortestWhoseTemporaryIsTooLong");
});

}  // namespace
