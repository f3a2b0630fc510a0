// DisplayKit copied into a folder of the test's own and reached as a host
// reaches it: its C exports, and its JNI natives bound by name from the same
// module with a Java VM created in the test process. Both sides keep their
// own document of the one config.json beside the module.
#include <windows.h>

#include <gtest/gtest.h>
#include <jni.h>

#include <filesystem>
#include <fstream>

#include "config_folder_fixture.h"
#include "displaykit_module.h"
#include "java_vm.h"

// The VM takes SIGSEGV for its own purposes.
extern "C" __declspec(dllexport) const char* __asan_default_options() { return "handle_segv=0:detect_leaks=0"; }

namespace {

using test::ReadBytes;

// The log texts, as DisplayKit writes them in code page 936.
constexpr char kOpened[] = "\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xB3\xC9\xB9\xA6\xA3\xBA";
constexpr char kNotOpened[] = "\xB4\xF2\xBF\xAA\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA3\xBA";

using InitNative = jobject(JNICALL*)(JNIEnv*, jobject);
using SetUseIccProfileNative = jobject(JNICALL*)(JNIEnv*, jobject, jstring, jint);
using GetVcpValueNative = jint(JNICALL*)(JNIEnv*, jobject, jstring, jint);

class BothSides : public test::DisplayKitFolder {
 protected:
  void SetUp() override {
    test::DisplayKitFolder::SetUp();
    env_ = test::CreateJavaVm(true);
    ASSERT_NE(env_, nullptr);
    qlm_ = env_->FindClass("com/brevanto/monitor/QLM");
    ASSERT_NE(qlm_, nullptr);
  }
  std::string Log() const { return ReadBytes(folder_ / L"myeasylog.log"); }
  std::string TakeCalls() { return test::TakeCalls(env_, qlm_); }
  jstring String(const char* utf8) { return env_->NewStringUTF(utf8); }

  JNIEnv* env_ = nullptr;
  jclass qlm_ = nullptr;
};

TEST_F(BothSides, AWindowSettingOfTheCSideIsDroppedByAChoiceOfTheJavaSide) {
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  const auto javaInit = displayKit.Bind<InitNative>("Java_com_brevanto_monitor_QLM_Init");
  const auto setUseIccProfile =
      displayKit.Bind<SetUseIccProfileNative>("Java_com_brevanto_monitor_QLM_SetUseICCProfile");
  ASSERT_TRUE(javaInit && setUseIccProfile);
  ASSERT_TRUE(displayKit.Init());
  ASSERT_TRUE(test::BooleanValue(env_, javaInit(env_, qlm_)));
  displayKit.SetWinConfig(L"notepad.exe", L"left");
  EXPECT_EQ(ReadBytes(config_), R"({"WinConfig":{"notepad.exe":"left"}})");
  EXPECT_TRUE(test::BooleanValue(env_, setUseIccProfile(env_, qlm_, String("MONITOR\\ABC0001\\{g}\\1"), 1)));
  // The Java side's document never held the C side's setting.
  EXPECT_EQ(ReadBytes(config_), R"({"monitors":{"MONITOR\\ABC0001\\{g}\\1":{"use_icc_profile":1}}})");
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(BothSides, JavaInitAnswersFalseWhenConfigCannotOpenAndHandsOnTheEarlierReason) {
  std::filesystem::create_directory(platform::HostPath(config_));
  test::DisplayKit displayKit(folder_ / L"DisplayKit.dll");
  ASSERT_TRUE(displayKit.Loaded());
  const auto javaInit = displayKit.Bind<InitNative>("Java_com_brevanto_monitor_QLM_Init");
  const auto getVcpValue = displayKit.Bind<GetVcpValueNative>("Java_com_brevanto_monitor_QLM_GetVCPValue");
  ASSERT_TRUE(javaInit && getVcpValue);
  EXPECT_EQ(getVcpValue(env_, qlm_, String("MONITOR\\ABC0001\\{g}\\1"), 0x10), -1);  // before any list
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor list is empty. ");
  const jobject opened = javaInit(env_, qlm_);
  ASSERT_NE(opened, nullptr);
  EXPECT_FALSE(test::BooleanValue(env_, opened));
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor list is empty. ");
}

// A module path that fills all 260 characters leaves the module's folder
// unknown: the file is "\config.json", in the root of the current drive, which
// DisplayKit makes there when it may (and the test then removes).
TEST_F(BothSides, AModulePathOf260CharactersPutsConfigInTheRootOfTheDrive) {
  const std::wstring file = L"DisplayKit.dll";
  const std::wstring folder = folder_ / std::wstring(MAX_PATH - folder_.Path().size() - 2 - file.size(), L'd');
  const std::wstring module = folder + L"\\" + file;
  ASSERT_EQ(module.size(), std::size_t{MAX_PATH});
  std::filesystem::create_directory(platform::HostPath(folder));
  std::filesystem::copy_file(platform::HostPath(folder_ / file), platform::HostPath(module));
  WCHAR root[MAX_PATH];
  ASSERT_NE(GetFullPathNameW(L"\\config.json", MAX_PATH, root, nullptr), 0u);
  const bool existed = GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES;

  bool opened = false;
  {
    test::DisplayKit displayKit(module);
    ASSERT_TRUE(displayKit.Loaded());
    opened = displayKit.Init();
  }
  const bool made = !existed && GetFileAttributesW(root) != INVALID_FILE_ATTRIBUTES;
  const bool readable = std::filesystem::is_regular_file(platform::HostPath(std::wstring(root))) &&
                        std::ifstream(platform::HostPath(std::wstring(root))).is_open();
  if (made) {
    EXPECT_EQ(ReadBytes(root), "{}");
    EXPECT_TRUE(DeleteFileW(root));
  }
  EXPECT_EQ(opened, readable);
  EXPECT_NE(Log().find(std::string(opened ? kOpened : kNotOpened) + "\\config.json"), std::string::npos) << Log();
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(folder + L"\\config.json")));
  EXPECT_FALSE(std::filesystem::exists(platform::HostPath(config_)));
}

}  // namespace
