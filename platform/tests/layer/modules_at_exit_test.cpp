// Here the process's other threads go on while the exit destroys the modules'
// globals; a load they ask for then finds only what is still in the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

}  // namespace
