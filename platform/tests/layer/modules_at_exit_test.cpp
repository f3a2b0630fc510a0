// Here the process's other threads go on while the exit destroys the modules'
// globals; a load they ask for then finds only what is still in the process.
// A module that the host itself unloads is freed, not gone with the exit.
#include <dlfcn.h>
#include <malloc.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../test_paths.h"

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator takes the place of the C runtime's, whose figures
// then stay still (the compiler's runtime ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

std::wstring g_kept;
std::wstring g_later;
std::wstring g_gone;

// Runs after the layer has seen the exit begin.
void LoadDuringTheExit() {
  const bool keptFound = LoadLibraryW(g_kept.c_str()) != nullptr;
  const bool goneRefused = !LoadLibraryW(g_gone.c_str()) && GetLastError() == ERROR_DLL_INIT_FAILED;
  std::_Exit(keptFound && goneRefused ? 0 : 1);
}

class ModulesAtExit : public ::testing::Test {
 protected:
  void SetUp() override {
    // Where a handler of the program's comes in the exit depends on the
    // modules the process has loaded before: each case in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_kept = folder_ / L"Kept.dll";
    g_later = folder_ / L"Later.dll";
    g_gone = folder_ / L"Gone.dll";
    for (const auto& copy : {g_kept, g_later, g_gone})
      std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                                 platform::HostPath(copy));
  }

  const test::TestFolder folder_;
};

// A handler of the program's registered before any module was loaded runs
// once the exit has destroyed them all.
TEST_F(ModulesAtExit, OnlyAModuleStillLoadedIsFound) {
  EXPECT_EXIT(
      {
        std::atexit(LoadDuringTheExit);
        LoadLibraryW(g_kept.c_str());
        FreeLibrary(LoadLibraryW(g_gone.c_str()));
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

// A handler of the program's registered once a module was loaded runs before
// the exit has begun, as the program's handlers run before ExitProcess on
// Windows, also when modules were loaded after it: a load still maps one.
void LoadBeforeTheExit() { std::_Exit(LoadLibraryW(g_gone.c_str()) ? 0 : 1); }

TEST_F(ModulesAtExit, AHandlerRegisteredAfterAModuleRunsBeforeTheExitBegins) {
  EXPECT_EXIT(
      {
        LoadLibraryW(g_kept.c_str());
        std::atexit(LoadBeforeTheExit);
        LoadLibraryW(g_later.c_str());
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

// What the process's heap holds, as its allocator counts it.
std::size_t HeapInUse() {
#ifdef __SANITIZE_ADDRESS__
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
#endif
}

// A host that loads and frees a module for every request keeps nothing of
// those loads: neither the layer's records of a load nor its registrations
// with the C runtime, which would hold memory until the exit (they once held
// about 190 bytes a load).
TEST_F(ModulesAtExit, LoadsAndFreesHoldNoMemory) {
  const auto loadAndFree = [&](int times) {
    for (int i = 0; i < times; ++i) {
      HMODULE module = LoadLibraryW(g_gone.c_str());
      ASSERT_NE(module, nullptr);
      ASSERT_TRUE(FreeLibrary(module));
    }
  };
  loadAndFree(100);  // what the loader and the layer keep once, for any load
  const std::size_t before = HeapInUse();
  loadAndFree(2000);
  EXPECT_LT(static_cast<std::ptrdiff_t>(HeapInUse() - before), 16 * 1024);
}

std::string LogOf(const std::wstring& module) {
  std::ifstream in(platform::HostPath(module + L".log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A JVM unloading the library of a class loader it collected, or a host's
// own dlclose: the module's DllMain sees a free, and the layer goes on
// loading modules.
TEST_F(ModulesAtExit, AModuleTheHostUnloadsItselfIsFreedAndLoadsGoOn) {
  void* gone = dlopen(platform::HostPath(g_gone).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(gone, nullptr);
  ASSERT_EQ(dlclose(gone), 0);
  EXPECT_EQ(LogOf(g_gone), "attach\ndetach\n");
  HMODULE later = LoadLibraryW(g_later.c_str());
  EXPECT_NE(later, nullptr) << GetLastError();
  EXPECT_TRUE(FreeLibrary(later));
  EXPECT_EQ(LogOf(g_later), "attach\ndetach\n");
}

// After such a free the exit still counts as begun before the modules'
// globals go.
TEST_F(ModulesAtExit, TheExitAfterAModuleTheHostUnloadedIsStillTheExit) {
  EXPECT_EXIT(
      {
        std::atexit(LoadDuringTheExit);
        dlclose(dlopen(platform::HostPath(g_later).c_str(), RTLD_NOW | RTLD_LOCAL));
        LoadLibraryW(g_kept.c_str());
        FreeLibrary(LoadLibraryW(g_gone.c_str()));
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

// Another thread frees a driver library while the exit's handlers run. A
// handler of the program's own, registered after the load, runs before the
// exit has begun, as the program's handlers run before ExitProcess on
// Windows: the free unloads the driver. A handler of the driver's is the
// exit's: the free unloads nothing, so the handler returns into code still
// there, and the driver detaches with the exit. The exit marks that it has
// begun before it runs the driver's handler also when another module was
// loaded first.
HMODULE g_driver = nullptr;

void FreeTheDriverOnAnotherThread() {
  std::thread([] { FreeLibrary(g_driver); }).join();
}

void CallAtExit(HMODULE module, void (*callback)()) {
  const auto callAtExit =
      reinterpret_cast<void(__stdcall*)(void (*)())>(GetProcAddress(module, "FixtureCallAtExit"));
  if (!callAtExit) std::_Exit(3);
  callAtExit(callback);
}

struct FreeDuringTheExit {
  const char* name;
  bool afterAnotherModule;
  bool inTheDriversHandler;
  const char* driverLog;
};

void PrintTo(const FreeDuringTheExit& free, std::ostream* os) { *os << free.name; }

class ADriverFreedDuringTheExit : public ModulesAtExit, public ::testing::WithParamInterface<FreeDuringTheExit> {};

TEST_P(ADriverFreedDuringTheExit, IsUnloadedOnlyBeforeTheExitBegins) {
  EXPECT_EXIT(
      {
        if (GetParam().afterAnotherModule && !LoadLibraryW(g_kept.c_str())) std::_Exit(2);
        g_driver = LoadLibraryW(g_gone.c_str());
        if (!g_driver) std::_Exit(2);
        if (GetParam().inTheDriversHandler) {
          CallAtExit(g_driver, FreeTheDriverOnAnotherThread);
        } else {
          std::atexit(FreeTheDriverOnAnotherThread);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(LogOf(g_gone), GetParam().driverLog);
}

INSTANTIATE_TEST_SUITE_P(
    ModulesAtExit, ADriverFreedDuringTheExit,
    ::testing::Values(FreeDuringTheExit{"InAHandlerOfTheProgram", false, false, "attach\ndetach\n"},
                      FreeDuringTheExit{"InAHandlerOfTheDriver", false, true, "attach\ndetach at exit\n"},
                      FreeDuringTheExit{"InAHandlerOfADriverLoadedAfterAnother", true, true,
                                        "attach\ndetach at exit\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A free under way on another thread as the exit begins: the exit waits for
// it before it runs any module's handler, so that no handler runs in a
// module being unmapped. The free is held up in the driver's own handler,
// long enough for an exit that did not wait to reach the kept module's.
std::atomic<bool> g_freeUnderWay{false};

void HoldUpTheFree() {
  g_freeUnderWay = true;
  g_freeUnderWay.notify_all();
  std::this_thread::sleep_for(std::chrono::seconds(1));
}

void CheckTheFreeIsOver() { std::_Exit(GetModuleHandleW(g_gone.c_str()) ? 1 : 0); }

TEST_F(ModulesAtExit, WaitsForAFreeUnderWay) {
  EXPECT_EXIT(
      {
        g_driver = LoadLibraryW(g_gone.c_str());
        HMODULE kept = LoadLibraryW(g_kept.c_str());
        if (!g_driver || !kept) std::_Exit(2);
        CallAtExit(g_driver, HoldUpTheFree);
        CallAtExit(kept, CheckTheFreeIsOver);
        std::thread([] { FreeLibrary(g_driver); }).detach();
        g_freeUnderWay.wait(false);
        std::exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(LogOf(g_gone), "attach\ndetach\n");
}

// The dynamic loader finalises the modules a program is linked with at the
// exit, as it finalises one that something unloads: still the exit, whether
// the program returns from wmain or leaves through std::exit inside it (one
// test: the module's log is the one file beside it).
TEST(ModulesOfTheProgram, GoWithTheExit) {
  const std::wstring module = test::ProgramFolder() + L"\\LinkedModule.dll";
  const std::string host = platform::HostPath(test::ProgramFolder() + L"\\layer_linked_module_host.exe");
  for (const std::string way : {"return", "exit"}) {
    std::filesystem::remove(platform::HostPath(module + L".log"));
    ASSERT_EQ(std::system((host + " " + way).c_str()), 0) << way;
    EXPECT_EQ(LogOf(module), "attach\ndetach at exit\n") << way;
  }
}

}  // namespace
