// Here the process's other threads go on while the exit destroys the modules'
// globals; a load they ask for then finds only what is still in the process.
// A module that the host itself unloads is freed, not gone with the exit.
#include <dlfcn.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../test_paths.h"
#include "win32/layer_testing.h"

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
    g_kept = folder_ / L"Kept.dll";
    g_later = folder_ / L"Later.dll";
    g_gone = folder_ / L"Gone.dll";
    for (const auto& copy : {g_kept, g_later, g_gone})
      std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                                 platform::HostPath(copy));
  }

  const test::TestFolder folder_;
};

// The handler registered before any module attached runs once the exit
// has destroyed them all.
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

// The handler registered between two modules' attaches runs once the exit
// has destroyed the later module's globals, before the earlier one's.
TEST_F(ModulesAtExit, AModuleAttachedLaterCountsTheExitAsBegunToo) {
  EXPECT_EXIT(
      {
        LoadLibraryW(g_kept.c_str());
        std::atexit(LoadDuringTheExit);
        LoadLibraryW(g_later.c_str());
        FreeLibrary(LoadLibraryW(g_gone.c_str()));
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

// The layer's mark that the process exits is registered with the C runtime
// once: each registration would hold memory until the exit, so a host that
// loads and frees a module for every request would grow for good.
TEST_F(ModulesAtExit, ItsMarkIsRegisteredOnceHoweverOftenModulesComeAndGo) {
  FreeLibrary(LoadLibraryW(g_kept.c_str()));
  const std::size_t registered = winapi::ExitHandlerRegistrations();
  EXPECT_EQ(registered, 1u);
  for (int i = 0; i < 1000; ++i) {
    HMODULE module = LoadLibraryW(g_gone.c_str());
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(FreeLibrary(module));
  }
  EXPECT_EQ(winapi::ExitHandlerRegistrations(), registered);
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
// there, and the driver detaches with the exit.
HMODULE g_driver = nullptr;

void FreeTheDriverOnAnotherThread() {
  std::thread([] { FreeLibrary(g_driver); }).join();
}

struct FreeDuringTheExit {
  const char* name;
  bool inTheDriversHandler;
  const char* driverLog;
};

void PrintTo(const FreeDuringTheExit& free, std::ostream* os) { *os << free.name; }

class ADriverFreedDuringTheExit : public ModulesAtExit, public ::testing::WithParamInterface<FreeDuringTheExit> {};

TEST_P(ADriverFreedDuringTheExit, IsUnloadedOnlyBeforeTheExitBegins) {
  EXPECT_EXIT(
      {
        g_driver = LoadLibraryW(g_gone.c_str());
        if (!g_driver) std::_Exit(2);
        if (GetParam().inTheDriversHandler) {
          const auto callAtExit =
              reinterpret_cast<void(__stdcall*)(void (*)())>(GetProcAddress(g_driver, "FixtureCallAtExit"));
          if (!callAtExit) std::_Exit(3);
          callAtExit(FreeTheDriverOnAnotherThread);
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
    ::testing::Values(FreeDuringTheExit{"InAHandlerOfTheProgram", false, "attach\ndetach\n"},
                      FreeDuringTheExit{"InAHandlerOfTheDriver", true, "attach\ndetach at exit\n"}),
    [](const auto& info) { return std::string(info.param.name); });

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
