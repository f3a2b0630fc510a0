// config.json as the host's own limits and other writers meet it: a file
// size limit (what a full disk or a quota answers), and several saves at
// once from threads and processes. These fork and use the host's limits, so
// they run on Linux only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config_file.h"
#include "config_folder_fixture.h"

namespace {

namespace fs = std::filesystem;

class ConfigWriters : public ::testing::Test {
 protected:
  std::string Read() const { return test::ReadBytes(path_); }
  void Write(const std::string& bytes) const { test::WriteBytes(path_, bytes); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform::HostPath(folder_.Path())))
      names.insert(entry.path().filename().string());
    return names;
  }
  // Runs `work` in a child process and answers its exit status.
  template <typename Work>
  static pid_t Fork(Work work) {
    const pid_t child = fork();
    if (child == 0) _exit(work());
    return child;
  }
  static int ExitCodeOf(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  test::TestFolder folder_;
  const std::wstring path_ = folder_ / L"config.json";
};

// As a user would meet it: a longer setting saved with a file-size limit a
// few bytes above the file's size (SIGXFSZ ignored, so writes fail instead).
TEST_F(ConfigWriters, SaveThatDoesNotFitUnderAFileSizeLimitLeavesTheOldBytes) {
  const std::string before = R"({"WinConfig":{"app":"one"}})";
  Write(before);
  const nlohmann::json longer = nlohmann::json::parse(R"({"WinConfig":{"app":"one","app2":"xxxxxxxxx"}})");
  const pid_t child = Fork([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = before.size() + 4;
    const rlimit fileSize{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 2;
    return WriteConfigFile(path_, longer) ? 1 : 0;
  });
  EXPECT_EQ(ExitCodeOf(child), 0);
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(Names(), std::set<std::string>{"config.json"});
}

// Each writer saves its own document again and again while a reader reads
// the file: every read finds a whole document, and what is left is one of
// the writers' documents, whole, and nothing beside it.
constexpr int kSaves = 200;

nlohmann::json DocumentOf(int writer, int save) { return {{"WinConfig", {{"writer", writer}, {"save", save}}}}; }

bool SavesInALoop(const std::wstring& path, int writer) {
  bool all = true;
  for (int save = 0; save < kSaves; ++save) all = WriteConfigFile(path, DocumentOf(writer, save)) && all;
  return all;
}

// Reads the file again and again until `done`; answers the reads that found
// no file or no whole document.
int PartReadsUntil(const std::wstring& path, const std::atomic<bool>& done) {
  int partial = 0;
  while (!done) {
    if (!ReadConfigFile(path).document) ++partial;
  }
  return partial;
}

void ExpectOneWritersDocument(const ConfigFileContent& content) {
  ASSERT_TRUE(content.document);
  const nlohmann::json& saved = (*content.document)["WinConfig"];
  ASSERT_TRUE(saved.is_object());
  EXPECT_TRUE(saved.contains("writer") && saved.contains("save")) << saved.dump();
}

TEST_F(ConfigWriters, TwoWritersInOneProcessLeaveAWholeFileAndNothingBeside) {
  Write("{}");
  bool first = false, second = false;
  std::atomic<bool> done{false};
  std::thread one([&] { first = SavesInALoop(path_, 1); });
  std::thread two([&] { second = SavesInALoop(path_, 2); });
  int partial = 0;
  std::thread reader([&] { partial = PartReadsUntil(path_, done); });
  one.join();
  two.join();
  done = true;
  reader.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(partial, 0);
  ExpectOneWritersDocument(ReadConfigFile(path_));
  EXPECT_EQ(Names(), std::set<std::string>{"config.json"});
}

// Across processes the layer shares no opens, as separate Windows programs
// only meet at the file system.
TEST_F(ConfigWriters, WritersInSeveralProcessesLeaveAWholeFileAndNothingBeside) {
  Write("{}");
  std::vector<pid_t> children;
  for (int writer = 1; writer <= 3; ++writer)
    children.push_back(Fork([&] { return SavesInALoop(path_, writer) ? 0 : 1; }));
  std::atomic<bool> done{false};
  int partial = 0;
  std::thread reader([&] { partial = PartReadsUntil(path_, done); });
  for (pid_t child : children) EXPECT_EQ(ExitCodeOf(child), 0);
  done = true;
  reader.join();
  EXPECT_EQ(partial, 0);
  ExpectOneWritersDocument(ReadConfigFile(path_));
  EXPECT_EQ(Names(), std::set<std::string>{"config.json"});
}

// Writers in several processes through a linked config.json replace its
// target, and leave nothing beside it or the link.
TEST_F(ConfigWriters, WritersThroughALinkLeaveNothingBesideItsTarget) {
  const fs::path host = platform::HostPath(folder_.Path());
  fs::create_directory(host / "settings");
  test::WriteBytes(folder_ / L"settings\\kept.json", "{}");
  fs::create_symlink("settings/kept.json", host / "config.json");
  std::vector<pid_t> children;
  for (int writer = 1; writer <= 3; ++writer)
    children.push_back(Fork([&] { return SavesInALoop(path_, writer) ? 0 : 1; }));
  for (pid_t child : children) EXPECT_EQ(ExitCodeOf(child), 0);
  EXPECT_TRUE(fs::is_symlink(host / "config.json"));
  ExpectOneWritersDocument(ReadConfigFile(path_));
  EXPECT_EQ(Names(), (std::set<std::string>{"config.json", "settings"}));
  std::set<std::string> inSettings;
  for (const auto& entry : fs::directory_iterator(host / "settings")) inSettings.insert(entry.path().filename().string());
  EXPECT_EQ(inSettings, std::set<std::string>{"kept.json"});
}

// Where the temporary's name is too long (a name in a folder has 255
// characters at most; ERROR_FILENAME_EXCED_RANGE, where Wine answers
// ERROR_FILE_NOT_FOUND), the file is written in place.
TEST_F(ConfigWriters, IsWrittenInPlaceWhereItsTemporarysNameIsTooLong) {
  const std::wstring name = folder_ / (std::wstring(250, L'c') + L".json");
  std::ofstream(platform::HostPath(name), std::ios::binary) << R"({"old":1})";
  EXPECT_TRUE(WriteConfigFile(L"\\\\?\\" + name, nlohmann::json{{"new", 1}}));
  std::ifstream in(platform::HostPath(name), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"new":1})");
}

// A path so long that the temporary's name would pass MAX_PATH (Windows
// answers ERROR_PATH_NOT_FOUND for it, as the layer does) while the file's
// own folder is there: the file is written in place, the same file.
TEST_F(ConfigWriters, IsWrittenInPlaceWhereTheTemporarysPathIsTooLong) {
  std::wstring folder = folder_.Path();
  while (folder.size() + std::wstring(L"\\config.json").size() < MAX_PATH - 4) folder += L"\\d";
  fs::create_directories(platform::HostPath(folder));
  const std::wstring path = folder + L"\\config.json";
  test::WriteBytes(path, R"({"old":1})");
  struct stat before{}, after{};
  stat(platform::HostPath(path).c_str(), &before);
  EXPECT_TRUE(WriteConfigFile(path, nlohmann::json{{"new", 1}}));
  stat(platform::HostPath(path).c_str(), &after);
  EXPECT_EQ(test::ReadBytes(path), R"({"new":1})");
  EXPECT_EQ(after.st_ino, before.st_ino);
}

}  // namespace
