// Here the process's other threads go on while the exit destroys the modules'
// globals; a load they ask for then finds only what is still in the process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../test_paths.h"

namespace {

std::wstring g_kept;
std::wstring g_gone;

// Runs after the layer has seen the exit begin: it was registered before
// either module attached.
void LoadDuringTheExit() {
  const bool keptFound = LoadLibraryW(g_kept.c_str()) != nullptr;
  const bool goneRefused = !LoadLibraryW(g_gone.c_str()) && GetLastError() == ERROR_DLL_INIT_FAILED;
  std::_Exit(keptFound && goneRefused ? 0 : 1);
}

TEST(ModulesAtExit, OnlyAModuleStillLoadedIsFound) {
  const test::ScratchFolder folder(L"modules_at_exit");
  g_kept = folder / L"Kept.dll";
  g_gone = folder / L"Gone.dll";
  for (const auto& copy : {g_kept, g_gone})
    std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                               platform::HostPath(copy));
  EXPECT_EXIT(
      {
        std::atexit(LoadDuringTheExit);
        LoadLibraryW(g_kept.c_str());
        FreeLibrary(LoadLibraryW(g_gone.c_str()));
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
