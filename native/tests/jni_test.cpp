// The JNI layer inside a real Java VM (OpenJDK 17) created in the test
// process: the natives, PrintLog, and the bridges from a thread of
// DisplayKit's own.
#include <windows.h>

#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config_file.h"
#include "desktop_fixture.h"
#include "hook_events.h"
#include "java_vm.h"
#include "jni_callbacks.h"
#include "jni_environment.h"
#include "module_directory.h"
#include "monitors.h"
#include "sim/displays.h"

// The natives are called directly, as the VM would call them, with qlm_ (a jclass) or null
// standing in for the receiving object; each answers with the JNI types Java sees.
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_Init(JNIEnv* env, jobject);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_Monitors(JNIEnv* env, jobject);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetWinList(JNIEnv* env, jobject);
extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_SetWinConfig(JNIEnv* env, jobject, jstring, jstring);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetWinConfig(JNIEnv* env, jobject, jstring);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetScreenAndWinInfo(JNIEnv* env, jobject, jstring);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetWinPosAndSize(JNIEnv* env, jobject, jint, jint,
                                                                                   jint, jint, jint);
extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_SetWinHook(JNIEnv* env, jobject);
extern "C" JNIEXPORT void JNICALL Java_com_brevanto_monitor_QLM_UnsetWinHook(JNIEnv* env, jobject);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_HasDriver(JNIEnv* env, jobject);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetDisplayResolutions(JNIEnv* env, jobject, jstring);
extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_SetDisplayResolution(JNIEnv* env, jobject, jstring,
                                                                                     jstring);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorAblitiy(JNIEnv*, jobject, jstring);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetMonitorWinAblitiy(JNIEnv*, jobject, jstring);
extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPValue(JNIEnv*, jobject, jstring, jint);
extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetVCPWinValue(JNIEnv*, jobject, jstring, jint);
extern "C" JNIEXPORT jstring JNICALL Java_com_brevanto_monitor_QLM_GetVCPStringValue(JNIEnv*, jobject, jstring, jint);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPValue(JNIEnv*, jobject, jstring, jint, jint);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPWinValue(JNIEnv*, jobject, jstring, jint,
                                                                                 jint);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetVCPStringValue(JNIEnv*, jobject, jstring, jint,
                                                                                    jstring);
extern "C" JNIEXPORT jint JNICALL Java_com_brevanto_monitor_QLM_GetWmiBrightness(JNIEnv*, jobject, jstring);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetWmiBrightness(JNIEnv*, jobject, jstring, jint);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_EnableHDR(JNIEnv*, jobject, jstring, jobject);
extern "C" JNIEXPORT jobject JNICALL Java_com_brevanto_monitor_QLM_SetUseICCProfile(JNIEnv*, jobject, jstring, jint);
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

// The VM takes SIGSEGV for its own purposes.
extern "C" __declspec(dllexport) const char* __asan_default_options() { return "handle_segv=0:detect_leaks=0"; }

namespace {

using test::CreateJavaVm;

// Each test gets a VM with the host class on its class path. qlm_ serves both as the class whose
// static methods record calls and as the receiver passed to the natives.
class Jni : public ::testing::Test {
 protected:
  void SetUp() override {
    // DisplayKit's folder is this program's: config.json lies beside it.
    DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
    env_ = CreateJavaVm(true);
    ASSERT_NE(env_, nullptr);
    // FindClass finds the class only because CreateJavaVm(true) put TEST_JAVA_CLASSES on the class
    // path.
    qlm_ = env_->FindClass("com/brevanto/monitor/QLM");
    ASSERT_NE(qlm_, nullptr);
  }

  // The calls the Java class received since the last look.
  std::string TakeCalls() { return test::TakeCalls(env_, qlm_); }
  bool BooleanValue(jobject boxed) { return test::BooleanValue(env_, boxed); }
  std::string Utf8(jstring text) { return test::Utf8(env_, text); }

  JNIEnv* env_ = nullptr;
  jclass qlm_ = nullptr;
};

// Init answers a java.lang.Boolean and keeps the VM of the env it was called with. A second Init
// leaves the kept VM unchanged, and with no error set nothing reaches PrintLog.
TEST_F(Jni, InitKeepsTheFirstVmAndAnswersABoolean) {
  JavaVM* vm = nullptr;
  env_->GetJavaVM(&vm);
  jobject first = Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(BooleanValue(first));
  EXPECT_EQ(KeptJavaVm(), vm);
  Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  EXPECT_EQ(KeptJavaVm(), vm);
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(Jni, PrintLogGetsTheLastErrorAfterEveryNativeUntilOneEmptiesIt) {
  // CheckMonitorId before any list leaves the text Monitor list is empty. Each Init hands that
  // text to PrintLog without emptying it, so the second Init prints it again. Monitors builds the
  // list, empties the text and prints nothing.
  JniMonitors.CheckMonitorId(L"MONITOR\\QLM2701\\{g}\\1");  // a driver request before any list
  Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor list is empty. ");
  Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor list is empty. ");
  jstring list = Java_com_brevanto_monitor_QLM_Monitors(env_, qlm_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(Jni, HasDriverAnswersABooleanAndHandsOnTheEarlierReason) {
  JniMonitors.CheckMonitorId(L"MONITOR\\QLM2701\\{g}\\1");  // a driver request before any list
  // HasDriver does not empty the earlier error either: it answers true, and the earlier text still
  // reaches PrintLog.
  jobject reachable = Java_com_brevanto_monitor_QLM_HasDriver(env_, qlm_);
  ASSERT_NE(reachable, nullptr);
  EXPECT_TRUE(BooleanValue(reachable));  // the default machine's NVIDIA driver
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor list is empty. ");
}

TEST_F(Jni, PrintLogGetsTextBeyondTheBasicPlaneAsUtf16) {
  // The text holds one character inside the Basic Multilingual Plane and one beyond it. Passed on
  // as UTF-16, the latter is a surrogate pair, which modified UTF-8 writes as two three-byte
  // sequences, so 9 bytes follow the colon and space.
  JniMonitors.SetError(L"Monitor ID not found: \x663e\U0001F5A5");
  Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor ID not found: \xE6\x98\xBE\xED\xA0\xBD\xED\xB6\xA5");  // modified UTF-8
}

TEST_F(Jni, AJavaExceptionFromPrintLogDoesNotStopTheNative) {
  // The host class throws on this text. The native clears the exception, so the caller sees none
  // pending and still gets Boolean true, while PrintLog has recorded the call.
  JniMonitors.SetError(L"throw");
  jobject result = Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  EXPECT_FALSE(env_->ExceptionCheck());
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(BooleanValue(result));
  EXPECT_EQ(TakeCalls(), "PrintLog throw");
}

TEST_F(Jni, MonitorsAnswersTheListAsAString) {
  jstring list = Java_com_brevanto_monitor_QLM_Monitors(env_, qlm_);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Utf8(list).substr(0, 9), "[{\"gpu\":\"");  // the default machine has a monitor
  // With no adapters the list is empty, and the native answers the JSON text null, not a null
  // jstring.
  ASSERT_EQ(sim::World::Get().LoadText(R"({"displays": {"adapters": []}})"), "");
  jstring none = Java_com_brevanto_monitor_QLM_Monitors(env_, qlm_);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Utf8(none), "null");
}

TEST_F(Jni, DisplayNativesTakeTheirStringsAsUtf16AndRefuseNull) {
  // Built with NewString from UTF-16 units, so the surrogate pair reaches the native as units, not
  // as UTF-8 bytes.
  const jchar units[] = {'i', 'd', 0xD83D, 0xDDA5};  // "id" and a character beyond the Basic Multilingual Plane
  jstring id = env_->NewString(units, 4);
  // -12 answers an unknown id, and the error text carries the id back unchanged. A null id makes
  // GetDisplayResolutions answer null and SetDisplayResolution -1, with no PrintLog.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_SetDisplayResolution(env_, qlm_, id, env_->NewStringUTF("1280*720")), -12);
  EXPECT_EQ(TakeCalls(), "PrintLog SetDisplayResolution can not find montiroId:id\xED\xA0\xBD\xED\xB6\xA5");
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetDisplayResolutions(env_, qlm_, nullptr), nullptr);
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_SetDisplayResolution(env_, qlm_, nullptr, nullptr), -1);
  EXPECT_EQ(TakeCalls(), "");
}

TEST_F(Jni, BridgesAttachTheirThreadForEachCallAndDetachItAgain) {
  Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  std::vector<jint> statusAfter;
  // A thread the VM has never seen, as DisplayKit's own hook thread would be. After each bridge,
  // GetEnv reporting JNI_EDETACHED shows the bridge detached the thread it had attached.
  std::thread hook([&] {
    auto detached = [&] {
      void* env = nullptr;
      statusAfter.push_back(KeptJavaVm()->GetEnv(&env, JNI_VERSION_1_8));
    };
    JavaMonitorNumChangeBridge(+1);
    detached();
    JavaMonitorAttrChangeBridge("MONITOR\\QLM2701\\{g}\\1", 2560, 1440, 144);
    detached();
    // The title holds a character beyond the Basic Multilingual Plane; the expected line shows it
    // in modified UTF-8, the surrogate pair as two three-byte sequences, one call per line.
    JavaWindowChangeBridge(L"\x8bb0\x4e8b\x672c \U0001F4DD", L"{\"x\":1}");
    detached();
  });
  hook.join();
  EXPECT_EQ(statusAfter, (std::vector<jint>{JNI_EDETACHED, JNI_EDETACHED, JNI_EDETACHED}));
  EXPECT_EQ(TakeCalls(),
            "OnMonitorNumChange 1\n"
            "OnMonitorChange MONITOR\\QLM2701\\{g}\\1 2560 1440 144\n"
            "OnWindowChange \xE8\xAE\xB0\xE4\xBA\x8B\xE6\x9C\xAC \xED\xA0\xBD\xED\xB3\x9D {\"x\":1}");
}

TEST_F(Jni, ABridgeOnAnAttachedThreadLeavesItAttached) {
  Java_com_brevanto_monitor_QLM_Init(env_, qlm_);
  // On the main thread, attached since the VM was created, the bridge must not detach: GetEnv
  // still answers JNI_OK.
  JavaMonitorNumChangeBridge(-1);
  void* env = nullptr;
  EXPECT_EQ(KeptJavaVm()->GetEnv(&env, JNI_VERSION_1_8), JNI_OK);
  EXPECT_EQ(TakeCalls(), "OnMonitorNumChange -1");
}

TEST_F(Jni, BridgesBeforeAnyInitHaveNoVm) {
  ::testing::internal::CaptureStderr();
  // With no VM kept, the bridge reports only on standard error and calls nothing in Java.
  std::thread([] { JavaMonitorNumChangeBridge(+1); }).join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to get JNIEnv\n");
  EXPECT_EQ(TakeCalls(), "");
}

// Without Init, which would read and rewrite the config.json beside the
// program, the window settings stay in memory; the VM is kept directly.
class JniWindows : public Jni {
 protected:
  // Loads the branded desktop machine and keeps the VM with KeepJavaVm, so the bridges reach Java
  // without Init touching config.json.
  void SetUp() override {
    Jni::SetUp();
    ASSERT_EQ(sim::World::Get().LoadText(test::Branded(test::kDesktopMachine)), "");
    KeepJavaVm(env_);
  }
  jstring String(const char* utf8) { return env_->NewStringUTF(utf8); }
};

TEST_F(JniWindows, WindowNativesAnswerStringsAndABoolean) {
  // GetWinList answers a JSON array of program names, one of them empty. The configuration set for
  // a non-ASCII name is read back unchanged from memory.
  EXPECT_EQ(Utf8(Java_com_brevanto_monitor_QLM_GetWinList(env_, qlm_)), R"(["notepad.exe","画图.exe","","tool.exe"])");
  Java_com_brevanto_monitor_QLM_SetWinConfig(env_, qlm_, String("画图.exe"), String("左"));
  EXPECT_EQ(Utf8(Java_com_brevanto_monitor_QLM_GetWinConfig(env_, qlm_, String("画图.exe"))), "左");
  const std::string snapshot =
      Utf8(Java_com_brevanto_monitor_QLM_GetScreenAndWinInfo(env_, qlm_, String("MONITOR\\none")));
  EXPECT_EQ(snapshot.substr(0, 17), R"({"WinForeground":)");
  // The window handle is narrowed to a jint for SetWinPosAndSize, as Java passes it; the handle 0
  // names no window and answers false.
  const auto tool = static_cast<jint>(reinterpret_cast<std::intptr_t>(FindWindowW(nullptr, L"Tool")));
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_SetWinPosAndSize(env_, qlm_, 1, 2, 3, 4, tool)));
  EXPECT_FALSE(BooleanValue(Java_com_brevanto_monitor_QLM_SetWinPosAndSize(env_, qlm_, 1, 2, 3, 4, 0)));
  EXPECT_EQ(TakeCalls(), "");
}

// The Java side's hook thread reports through the static methods, attaching
// itself for each call; it is detached between them, or the VM could not be
// left without it.
TEST_F(JniWindows, HookThreadReportsThroughTheJavaMethods) {
  Java_com_brevanto_monitor_QLM_SetWinConfig(env_, qlm_, String("画图.exe"), String("right"));
  Java_com_brevanto_monitor_QLM_SetWinHook(env_, qlm_);
  // Every report expected below needs the hook thread running; the ASSERT stops the test if it is
  // not.
  ASSERT_TRUE(test::HookThreadRuns());
  test::Focus(L"\u753B\u56FE");
  test::Focus(L"Tool");
  sim::Monitor monitor;
  monitor.deviceId = "MONITOR\\DEF0001\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003";
  test::PlugMonitors({monitor});
  // Two device changes 100 ms apart, then 500 ms, give a single OnMonitorNumChange 1. The display
  // change then brings one OnMonitorChange with the values shown. tool.exe reports an empty
  // setting because none was stored for it.
  test::DeviceChangeBurst(2, std::chrono::milliseconds(100));
  test::Elapse(std::chrono::milliseconds(500));
  test::DisplayChange(32);
  test::Elapse(std::chrono::milliseconds(500));
  Java_com_brevanto_monitor_QLM_UnsetWinHook(env_, qlm_);
  EXPECT_EQ(TakeCalls(), test::Branded("OnWindowChange 画图.exe right\n"
                                       "OnWindowChange tool.exe \n"
                                       "OnMonitorNumChange 1\n"
                                       "OnMonitorChange MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001 2560 1440 144"));
}

// A host whose class the VM's class path does not hold: nothing is called,
// and no Java exception is left behind.
TEST(JniWithoutTheHostClass, CallsBackNothingAndLeavesNoException) {
  // Run here directly, because this test has no fixture to do it.
  DllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH, nullptr);
  JNIEnv* env = CreateJavaVm(false);
  ASSERT_NE(env, nullptr);
  JniMonitors.SetError(L"Monitor list is empty. ");
  // Init is called with a null object while an error is pending. The host class is absent, yet
  // Init answers an object and leaves no exception pending.
  jobject result = Java_com_brevanto_monitor_QLM_Init(env, nullptr);
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_NE(result, nullptr);
  std::thread([] { JavaMonitorNumChangeBridge(+1); }).join();
  EXPECT_FALSE(env->ExceptionCheck());
}

// The VCP natives over a monitor of the brand on NVIDIA and one without the
// brand on AMD; each failure reaches PrintLog with its text.
class JniVcp : public Jni {
 protected:
  // The branded monitor on NVIDIA holds VCP code 0x10 at 50 and a capabilities string; the plain
  // monitor on AMD carries the panel brightness 57 that the WMI natives read.
  void SetUp() override {
    Jni::SetUp();
    ASSERT_EQ(sim::World::Get().LoadText(test::Branded(R"x({"displays": {"adapters": [
      {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{
        "device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001", "name": "QLM 27 Pro",
        "vcp": [{"code": "0x10", "value": 50}], "capabilities": "(vcp(10)model(QLM27))"}]}]},
      {"description": "AMD Radeon RX 7600", "outputs": [{"monitors": [{
        "device_id": "MONITOR\\ABC3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003", "name": "Office",
        "capabilities": "(vcp(10))", "panel_brightness": 57}]}]}]}})x")),
              "");
    KeepJavaVm(env_);
  }
  jstring String(const std::string& utf8) { return env_->NewStringUTF(utf8.c_str()); }
  const std::string brand_ = test::Branded("MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001");
  const std::string plain_ = "MONITOR\\ABC3201\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0003";
};

TEST_F(JniVcp, ValuesGoThroughBothFamiliesAndFailuresReachPrintLog) {
  // Before any list, the driver family answers -1 with the empty-list text, while the Windows
  // family reads 50 at once. After Monitors builds the list, a value set through one family reads
  // back through the other, so both reach the same code 0x10.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetVCPValue(env_, qlm_, String(brand_), 0x10), -1);
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor list is empty. ");
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetVCPWinValue(env_, qlm_, String(brand_), 0x10), 50);
  EXPECT_EQ(TakeCalls(), "");
  Java_com_brevanto_monitor_QLM_Monitors(env_, qlm_);
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_SetVCPValue(env_, qlm_, String(brand_), 0x10, 66)));
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetVCPWinValue(env_, qlm_, String(brand_), 0x10), 66);
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_SetVCPWinValue(env_, qlm_, String(brand_), 0x10, 67)));
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetVCPValue(env_, qlm_, String(brand_), 0x10), 67);
  EXPECT_EQ(TakeCalls(), "");
  // The driver family refuses the plain id as not of the brand, and the Windows family refuses an
  // unknown id; each has its own text.
  EXPECT_FALSE(BooleanValue(Java_com_brevanto_monitor_QLM_SetVCPValue(env_, qlm_, String(plain_), 0x10, 1)));
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor ID is not QLM: " + plain_);
  EXPECT_FALSE(BooleanValue(Java_com_brevanto_monitor_QLM_SetVCPWinValue(env_, qlm_, String("none"), 0x10, 1)));
  EXPECT_EQ(TakeCalls(), "PrintLog SetVCPWindowsValue get monitor from display device failed:none");
}

TEST_F(JniVcp, CapabilitiesAndTextsAreStrings) {
  Java_com_brevanto_monitor_QLM_Monitors(env_, qlm_);
  // The driver's closing zero byte does not reach Java.
  EXPECT_EQ(Utf8(Java_com_brevanto_monitor_QLM_GetMonitorAblitiy(env_, qlm_, String(brand_))),
            test::Branded("(vcp(10)model(QLM27))"));
  EXPECT_EQ(Utf8(Java_com_brevanto_monitor_QLM_GetMonitorWinAblitiy(env_, qlm_, String(plain_))), "(vcp(10))");
  // The driver family refuses the plain id, answering an empty string and leaving its text for
  // PrintLog.
  EXPECT_EQ(Utf8(Java_com_brevanto_monitor_QLM_GetMonitorAblitiy(env_, qlm_, String(plain_))), "");
  EXPECT_EQ(TakeCalls(), "PrintLog Monitor ID is not QLM: " + plain_);
  // The String's modified UTF-8 bytes go out as they are.
  sim::World::Get().TheRecorder().Clear();
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_SetVCPStringValue(env_, qlm_, String(brand_), 0xF0,
                                                                           String("\xC3\xA9!"))));
  // The value comes back as its bytes in hexadecimal separated by spaces: three bytes for the two
  // characters set.
  EXPECT_EQ(Utf8(Java_com_brevanto_monitor_QLM_GetVCPStringValue(env_, qlm_, String(brand_), 0xF0)), "C3 A9 21");
  EXPECT_EQ(TakeCalls(), "");
  // A null value answers a Boolean false, not null, since BooleanValue reads the object.
  EXPECT_FALSE(BooleanValue(Java_com_brevanto_monitor_QLM_SetVCPStringValue(env_, qlm_, String(brand_), 0xF0, nullptr)));
}

// WMI brightness uses no object: whatever the id, the natives reach the one
// panel, and the flush hands on the last-error text they leave alone.
TEST_F(JniVcp, WmiBrightnessReachesThePanelWhateverTheId) {
  JniMonitors.SetError(L"earlier");
  // GetWmiBrightness neither sets nor empties the last error, so the earlier text is flushed to
  // PrintLog.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetWmiBrightness(env_, qlm_, String(brand_)), 57);
  EXPECT_EQ(TakeCalls(), "PrintLog earlier");
  JniMonitors.ClearError();
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_SetWmiBrightness(env_, qlm_, String(""), 300)));
  // The 300 set above reads back as 44, which is 300 − 256; -1 is then refused with false.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetWmiBrightness(env_, qlm_, String(plain_)), 44);
  EXPECT_FALSE(BooleanValue(Java_com_brevanto_monitor_QLM_SetWmiBrightness(env_, qlm_, String(plain_), -1)));
  EXPECT_EQ(TakeCalls(), "");
  // A null id answers -1 for the read and null for the set.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_GetWmiBrightness(env_, qlm_, nullptr), -1);
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_SetWmiBrightness(env_, qlm_, nullptr, 10), nullptr);
}

// HDR of a monitor of the brand whose display offers it.
class JniHdr : public Jni {
 protected:
  // The recorder and the last error are cleared after loading, so the display-call count and the
  // PrintLog text cover only the test's own calls.
  void SetUp() override {
    Jni::SetUp();
    ASSERT_EQ(sim::World::Get().LoadText(test::Branded(R"x({"displays": {"adapters": [
      {"description": "NVIDIA GeForce RTX 3060", "outputs": [{"monitors": [{
        "device_id": "MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001",
        "hdr": {"supported": true}}]}]}]}})x")),
              "");
    sim::World::Get().TheRecorder().Clear();
    JniMonitors.ClearError();
  }
  jobject Boxed(bool value) {
    jclass booleanClass = env_->FindClass("java/lang/Boolean");
    // A new java.lang.Boolean built through its (Z)V constructor.
    return env_->NewObject(booleanClass, env_->GetMethodID(booleanClass, "<init>", "(Z)V"), value);
  }
  // Reads the simulated monitor's HDR state directly, not through DisplayKit.
  static bool Enabled() { return sim::Displays::Get().Adapters()[0].outputs[0].monitors[0].hdrEnabled; }
  jstring Id() {
    return env_->NewStringUTF(test::Branded("MONITOR\\QLM2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001").c_str());
  }
};

TEST_F(JniHdr, EnableHdrTakesABooleanAndAnswersOne) {
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_EnableHDR(env_, qlm_, Id(), Boxed(true))));
  EXPECT_TRUE(Enabled());
  JniMonitors.SetError(L"earlier");  // handed on after the switch: it neither empties nor sets it
  EXPECT_TRUE(BooleanValue(Java_com_brevanto_monitor_QLM_EnableHDR(env_, qlm_, Id(), Boxed(false))));
  EXPECT_FALSE(Enabled());
  EXPECT_EQ(TakeCalls(), "PrintLog earlier");
  EXPECT_FALSE(BooleanValue(Java_com_brevanto_monitor_QLM_EnableHDR(env_, qlm_, env_->NewStringUTF("nobody"),
                                                                    Boxed(true))));
  // Neither a null Boolean nor a null id reaches the display. With the unknown id refused too,
  // only the two switches above make the display calls counted below.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_EnableHDR(env_, qlm_, Id(), nullptr), nullptr);
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_EnableHDR(env_, qlm_, nullptr, Boxed(true)), nullptr);
  EXPECT_EQ(sim::World::Get().TheRecorder().CallsOf("display").size(), 2u);
}

// The VM always finds java.lang.Boolean: its function table is swapped for
// one whose look-ups of the class, or of its method, fail as a VM's would.
class JniHdrWithoutBoolean : public JniHdr, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    JniHdr::SetUp();
    real_ = env_->functions;
    patched_ = *real_;
    missing_ = GetParam();
    // The replacements are lambdas without captures, so they convert to the table's plain function
    // pointers; real_ and missing_ are static members for that reason.
    patched_.FindClass = [](JNIEnv* env, const char* name) -> jclass {
      if (std::strcmp(missing_, "class") == 0 && std::strcmp(name, "java/lang/Boolean") == 0) return nullptr;
      return real_->FindClass(env, name);
    };
    patched_.GetMethodID = [](JNIEnv* env, jclass type, const char* name, const char* signature) -> jmethodID {
      if (std::strcmp(missing_, "method") == 0 && std::strcmp(name, "booleanValue") == 0) {
        // When GetMethodID fails, a real VM throws NoSuchMethodError, so the replacement throws
        // one too, leaving the native an exception to clear.
        real_->ThrowNew(env, real_->FindClass(env, "java/lang/NoSuchMethodError"), name);
        return nullptr;
      }
      return real_->GetMethodID(env, type, name, signature);
    };
  }
  // Restores the VM's own table, which every later use of env_ needs.
  void TearDown() override { env_->functions = real_; }
  void Patch() { env_->functions = &patched_; }

  static inline const JNINativeInterface_* real_ = nullptr;
  static inline const char* missing_ = nullptr;
  JNINativeInterface_ patched_{};
};

TEST_P(JniHdrWithoutBoolean, AnswersNullAndLeavesTheStateAlone) {
  // The Boolean and the id are made before Patch, because making the Boolean uses FindClass on
  // java/lang/Boolean, which the class case makes fail.
  jobject on = Boxed(true);
  jstring id = Id();
  JniMonitors.SetError(L"earlier");
  Patch();
  // With no way to read the Boolean, EnableHDR answers null before switching anything.
  EXPECT_EQ(Java_com_brevanto_monitor_QLM_EnableHDR(env_, qlm_, id, on), nullptr);
  EXPECT_FALSE(env_->ExceptionCheck());
  // The real table goes back before the checks, so TakeCalls and the rest run through the VM's own
  // functions.
  env_->functions = real_;
  EXPECT_FALSE(Enabled());
  EXPECT_TRUE(sim::World::Get().TheRecorder().CallsOf("display").empty());
  EXPECT_EQ(TakeCalls(), "");  // no flush either
}

INSTANTIATE_TEST_SUITE_P(Jni, JniHdrWithoutBoolean, ::testing::Values("class", "method"),
                         [](const auto& info) { return std::string(info.param); });

// Both objects of one process save config.json at once: the C side calls
// Init and stores window settings on its thread, the Java side calls Init
// and stores ICC choices on two of the VM's, while another thread reads the
// file. Every Init and every choice answers true, no read finds the file
// missing or cut, and nothing is left beside it.
TEST_F(Jni, BothObjectsSaveBesideEachOtherAndTheFileStaysWhole) {
  // Three saving threads each run 150 rounds; the reader runs until all of them have joined.
  constexpr int kSaves = 150;
  const std::wstring config = GetModuleDirectory() + L"\\config.json";
  // Starts from an empty JSON object, so the first reads already find a whole file.
  ASSERT_TRUE(WriteConfigFile(config, nlohmann::json::object()));
  JavaVM* vm = nullptr;
  env_->GetJavaVM(&vm);
  std::atomic<int> failures{0};
  std::vector<std::thread> sides;
  sides.emplace_back([&] {
    for (int save = 0; save < kSaves; ++save) {
      if (!CApiMonitors.Init()) ++failures;
      CApiMonitors.SetWinConfig(L"app", L"v" + std::to_wstring(save));
    }
  });
  for (const char* monitor : {"MONITOR\\A", "MONITOR\\B"}) {
    sides.emplace_back([&, monitor] {
      JNIEnv* env = nullptr;
      // A thread that cannot attach counts as a failure and leaves; return void(...) keeps the
      // lambda's return type void.
      if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return void(++failures);
      jmethodID value = env->GetMethodID(env->FindClass("java/lang/Boolean"), "booleanValue", "()Z");
      const auto isTrue = [&](jobject boxed) {
        // A null answer counts as false. Each Boolean is a local reference on a thread with no
        // Java frame, kept until detach, so deleting it stops 150 rounds from piling up 300 of
        // them.
        const bool yes = boxed && env->CallBooleanMethod(boxed, value);
        env->DeleteLocalRef(boxed);
        return yes;
      };
      jstring id = env->NewStringUTF(monitor);
      for (int save = 0; save < kSaves; ++save) {
        if (!isTrue(Java_com_brevanto_monitor_QLM_Init(env, qlm_))) ++failures;
        // save % 2 alternates this thread's choice between 0 and 1 for its own monitor.
        if (!isTrue(Java_com_brevanto_monitor_QLM_SetUseICCProfile(env, qlm_, id, save % 2))) ++failures;
      }
      vm->DetachCurrentThread();
    });
  }
  std::atomic<bool> done{false};
  int notWhole = 0;
  std::thread reader([&] {
    // Counts every read that yields no document, as a read of a missing or cut file would.
    while (!done)
      if (!ReadConfigFile(config).document) ++notWhole;
  });
  for (std::thread& side : sides) side.join();
  done = true;
  reader.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(notWhole, 0);
  EXPECT_TRUE(ReadConfigFile(config).document);
  // Only config.json.bak may remain beside config.json; any other name starting with config.json.
  // is a file a save left behind.
  for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath(GetModuleDirectory())))
    EXPECT_TRUE(!entry.path().filename().string().starts_with("config.json.") ||
                entry.path().filename() == "config.json.bak")
        << entry.path();
  // Empties what PrintLog received; its text is not checked here.
  TakeCalls();
}

}  // namespace
