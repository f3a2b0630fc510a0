// Reading and rewriting config.json, and the compact JSON of every document.
#include "config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "config_folder_fixture.h"

namespace {

class ConfigFileText : public ::testing::Test {
 protected:
  std::string Read() const {
    std::ifstream in(platform::HostPath(path_), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void Write(const std::string& bytes) const { std::ofstream(platform::HostPath(path_), std::ios::binary) << bytes; }

  test::TestFolder folder_;
  const std::wstring path_ = folder_ / L"config.json";
};

TEST_F(ConfigFileText, IsRewrittenCompactAndSortedWithEveryMemberKept) {
  Write("{ \"zeta\": {\"b\": 1, \"a\": [true, null]},\n  \"WinConfig\": {\"\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC\": \"x y\"},\n"
        "  \"Alpha\": 2.5, \"monitors\": {\"MONITOR\\\\QLM0001\": {\"use_icc_profile\": 1}} }");
  ConfigFileContent content = ReadConfigFile(path_);
  ASSERT_TRUE(content.opened);
  ASSERT_TRUE(content.document);
  ASSERT_TRUE(WriteConfigFile(path_, *content.document));
  EXPECT_EQ(Read(),
            "{\"Alpha\":2.5,\"WinConfig\":{\"\xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC\":\"x y\"},"
            "\"monitors\":{\"MONITOR\\\\QLM0001\":{\"use_icc_profile\":1}},\"zeta\":{\"a\":[true,null],\"b\":1}}");
}

TEST_F(ConfigFileText, EachDocumentRewritesTheWholeFile) {
  Write(R"({"keep":1})");
  nlohmann::json first = *ReadConfigFile(path_).document;
  nlohmann::json second = *ReadConfigFile(path_).document;
  first["WinConfig"]["app"] = "first";
  second["monitors"]["M"]["use_icc_profile"] = 0;
  ASSERT_TRUE(WriteConfigFile(path_, first));
  ASSERT_TRUE(WriteConfigFile(path_, second));
  EXPECT_EQ(Read(), R"({"keep":1,"monitors":{"M":{"use_icc_profile":0}}})");
}

TEST_F(ConfigFileText, CannotBeWrittenInPlaceOfAFolder) {
  std::filesystem::create_directory(platform::HostPath(path_));
  EXPECT_FALSE(WriteConfigFile(path_, nlohmann::json::object()));
  EXPECT_TRUE(std::filesystem::is_directory(platform::HostPath(path_)));
}

// A save's temporary is the process's one name beside the file: one that an
// earlier save of this process id left there is removed and made anew, then
// goes with the rename, and what holds another name is no obstacle.
TEST_F(ConfigFileText, IsReplacedWholePastWhatEarlierSavesLeftBeside) {
  Write(R"({"old":1})");
  std::filesystem::create_directory(platform::HostPath(path_ + L".tmp"));
  const std::wstring left = test::SaveTemporaryOf(path_);
  std::ofstream(platform::HostPath(left), std::ios::binary) << R"({"ne)";
  EXPECT_TRUE(WriteConfigFile(path_, nlohmann::json{{"new", 1}}));
  EXPECT_EQ(Read(), R"({"new":1})");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath(folder_.Path())))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"config.json", "config.json.tmp"}));
}

// DisplayKit's reads share deleting (and reading and writing): another open
// that may delete the file does not keep them from it.
TEST_F(ConfigFileText, IsReadBesideAnOpenThatMayDeleteIt) {
  Write(R"({"a":1})");
  HANDLE other = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  const ConfigFileContent content = ReadConfigFile(path_);
  CloseHandle(other);
  EXPECT_TRUE(content.opened);
  EXPECT_TRUE(content.document);
}

TEST_F(ConfigFileText, BackupIsACopyBeside) {
  Write("{broken");
  EXPECT_EQ(ConfigBackupPath(path_), path_ + L".bak");
  ASSERT_TRUE(BackUpConfigFile(path_));
  EXPECT_TRUE(WriteConfigFile(path_, nlohmann::json::object()));
  std::ifstream in(platform::HostPath(path_ + L".bak"), std::ios::binary);
  const std::string backup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(backup, "{broken");
}

TEST_F(ConfigFileText, MissingFileIsNotOpenedAndUnusableContentIsNoDocument) {
  EXPECT_FALSE(ReadConfigFile(path_).opened);
  for (const char* content : {"", "{", "[]", "\"text\"", "{\"a\":\"\xFF\"}", "{} {}"}) {
    Write(content);
    const ConfigFileContent read = ReadConfigFile(path_);
    EXPECT_TRUE(read.opened) << content;
    EXPECT_FALSE(read.document) << content;
  }
}

// What an in-place save leaves at each moment after a document: the room
// made for a longer text (NULs) or the blanks after a shorter one.
TEST_F(ConfigFileText, DocumentFollowedByNulsOrBlanksIsThatDocument) {
  for (const std::string& tail : {std::string(3, '\0') + "{\"old\"", std::string(9, ' ')}) {
    Write(R"({"a":1})" + tail);
    const ConfigFileContent read = ReadConfigFile(path_);
    ASSERT_TRUE(read.document);
    EXPECT_EQ(CompactJson(*read.document), R"({"a":1})");
  }
}

// The root and its members count as levels, objects and arrays alike.
TEST_F(ConfigFileText, IsADocumentUpToTheBoundOfNestedLevels) {
  const auto nested = [](int levels) {
    return "{\"a\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  };
  Write(nested(kConfigMaxDepth));
  const ConfigFileContent atTheBound = ReadConfigFile(path_);
  ASSERT_TRUE(atTheBound.document);
  EXPECT_EQ(CompactJson(*atTheBound.document), nested(kConfigMaxDepth));
  Write(R"({"a":{"b":)" + nested(kConfigMaxDepth - 1) + "}}");
  EXPECT_FALSE(ReadConfigFile(path_).document);
  Write(nested(kConfigMaxDepth + 1));
  const ConfigFileContent deeper = ReadConfigFile(path_);
  EXPECT_TRUE(deeper.opened);
  EXPECT_FALSE(deeper.document);
}

TEST_F(ConfigFileText, IsCreatedOnlyWhenNothingOrAFolderIsThere) {
  CreateConfigFileIfMissing(path_);
  EXPECT_EQ(Read(), "{}");
  Write(R"({"a":1})");
  CreateConfigFileIfMissing(path_);
  EXPECT_EQ(Read(), R"({"a":1})");
}

TEST(CompactJson, ReplacesTextThatIsNotUtf8InsteadOfFailing) {
  nlohmann::json document;
  document["name"] = std::string("caf\xE9 \xC3\x28");
  EXPECT_EQ(CompactJson(document), "{\"name\":\"caf\xEF\xBF\xBD \xEF\xBF\xBD(\"}");
  EXPECT_EQ(CompactJson(nlohmann::json()), "null");
}

}  // namespace
