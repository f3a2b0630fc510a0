// config.json as a link to the file that holds the settings: a rewrite goes
// to that file, through a temporary beside it, and the link stays a link.
// The links are made on the host (the Windows build under Wine cannot make
// one), so these run on Linux only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "config_file.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

struct LinkedConfig {
  const char* name;
  // Each link and what it points to, in order; "@" stands for the folder's
  // host path (an absolute target).
  std::vector<std::pair<std::string, std::string>> links;
  bool fileExists;  // false: the last link dangles until the rewrite
};

void PrintTo(const LinkedConfig& c, std::ostream* out) { *out << c.name; }

constexpr const char* kSettingsFile = "settings/kept.json";

class ConfigLink : public ::testing::Test {
 protected:
  fs::path Host(const std::string& relative) const { return host_ / relative; }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  fs::path Target(const std::string& target) const {
    return target.starts_with('@') ? fs::path(host_.string() + target.substr(1)) : fs::path(target);
  }
  void Link(const std::string& link, const std::string& target) const { fs::create_symlink(Target(target), Host(link)); }
  // Every name in the folder, links included, none of them followed.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(host_))
      names.push_back(entry.path().lexically_relative(host_).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TestFolder folder_;
  const fs::path host_ = platform::HostPath(folder_.Path());
  const std::wstring path_ = folder_ / L"config.json";
};

class LinkedConfigFile : public ConfigLink, public ::testing::WithParamInterface<LinkedConfig> {};

TEST_P(LinkedConfigFile, IsRewrittenAtItsTargetAndStaysALink) {
  const LinkedConfig& c = GetParam();
  fs::create_directory(Host("settings"));
  if (c.fileExists) std::ofstream(Host(kSettingsFile), std::ios::binary) << R"({"old":1})";
  for (const auto& [link, target] : c.links) Link(link, target);

  ASSERT_TRUE(WriteConfigFile(path_, nlohmann::json{{"new", 2}}));
  EXPECT_EQ(Read(kSettingsFile), R"({"new":2})");
  for (const auto& [link, target] : c.links) {
    EXPECT_TRUE(fs::is_symlink(Host(link))) << link;
    EXPECT_EQ(fs::read_symlink(Host(link)), Target(target)) << link;
  }
  std::vector<std::string> expected{"config.json", "settings", kSettingsFile};
  if (c.links.size() > 1) expected.push_back(c.links[1].first);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(), expected);  // no temporary left beside either
  EXPECT_EQ(CompactJson(*ReadConfigFile(path_).document), R"({"new":2})");
}

INSTANTIATE_TEST_SUITE_P(
    DisplayKit, LinkedConfigFile,
    ::testing::Values(LinkedConfig{"Relative", {{"config.json", kSettingsFile}}, true},
                      LinkedConfig{"Absolute", {{"config.json", std::string("@/") + kSettingsFile}}, true},
                      LinkedConfig{"ChainOfTwo", {{"config.json", "second.json"}, {"second.json", kSettingsFile}},
                                   true},
                      // As opening through the link for the first time would.
                      LinkedConfig{"DanglingGetsItsFile", {{"config.json", kSettingsFile}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A dangling link's file is made through the link, with no temporary, and
// gets the whole text in its one write (it exists, empty and unshared, only
// for that write); a link into a folder that is not there is replaced by the
// file, so the settings are still kept.
TEST_F(ConfigLink, DanglingLinkGetsItsFileWholeOrIsReplacedWhenItsFileCannotBeMade) {
  fs::create_directory(Host("settings"));
  Link("config.json", kSettingsFile);
  fs::create_directory(Host(std::string(kSettingsFile) + ".tmp"));
  ASSERT_TRUE(WriteConfigFile(path_, nlohmann::json{{"new", 2}}));
  EXPECT_TRUE(fs::is_symlink(Host("config.json")));
  EXPECT_EQ(Read(kSettingsFile), R"({"new":2})");

  fs::remove(Host("config.json"));
  Link("config.json", "missing/kept.json");
  ASSERT_TRUE(WriteConfigFile(path_, nlohmann::json{{"new", 2}}));
  EXPECT_FALSE(fs::is_symlink(Host("config.json")));
  EXPECT_EQ(Read("config.json"), R"({"new":2})");
}

// A link at the name of a save's temporary (left there while process ids come
// back) is removed, never written through: what it leads to keeps its bytes
// and access, and config.json stays a plain file with the last setting.
struct TemporaryLink {
  const char* name;
  const char* target;
};

void PrintTo(const TemporaryLink& l, std::ostream* out) { *out << l.name; }

class LinkAtTemporary : public ConfigLink, public ::testing::WithParamInterface<TemporaryLink> {};

TEST_P(LinkAtTemporary, IsRemovedAndWhatItLeadsToIsLeftAsItWas) {
  std::ofstream(Host("other.json"), std::ios::binary) << "other's";
  fs::permissions(Host("other.json"), fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(Host("config.json"), std::ios::binary) << "{}";
  const std::string temporary = "config.json." + std::to_string(GetCurrentProcessId()) + ".tmp";
  for (int save = 1; save <= 2; ++save) {
    Link(temporary, GetParam().target);
    ASSERT_TRUE(WriteConfigFile(path_, nlohmann::json{{"save", save}}));
  }
  EXPECT_EQ(Read("other.json"), "other's");
  EXPECT_EQ(fs::status(Host("other.json")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::is_symlink(Host("config.json")));
  EXPECT_EQ(Read("config.json"), R"({"save":2})");
  EXPECT_EQ(Names(), (std::vector<std::string>{"config.json", "other.json"}));
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, LinkAtTemporary,
                         ::testing::Values(TemporaryLink{"ToAFile", "other.json"},
                                           TemporaryLink{"Dangling", "missing.json"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
