/*
 * Checks how the layer loads modules: by plain name, by name without extension, by full path and
 * through the DLL directory; how it binds exports, counts references, names module files and finds
 * handles; and that window classes belong to the module that registered them. The fixture DLL logs
 * its attach and detach to a file named after its own path. ReadLog reads that file back, so a
 * test can see when the entry point ran. The Modules fixture deletes the log before each test.
 * Copies of the fixture put in scratch folders under other names show which folders a search looks
 * in.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <thread>

#include "test_paths.h"

namespace {

using FixtureAdd = int(__stdcall*)(int, int);

// A log file that does not exist reads as an empty string.
std::string ReadLog(const std::wstring& modulePath) {
  std::ifstream in(platform::HostPath(modulePath + L".log"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Overwrites an earlier copy, so running a test again into the same folder still works.
void CopyFixture(const std::wstring& to) {
  std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\FixtureModule.dll"),
                             platform::HostPath(to), std::filesystem::copy_options::overwrite_existing);
}

// What GetDllDirectoryW answers; "<failed>" when it answers no text.
std::wstring DllDirectory() {
  // The buffer is filled in advance so that a call that writes nothing is caught: n must be inside
  // the buffer and the character at n must be the NUL the call wrote.
  wchar_t buffer[MAX_PATH] = L"unchanged";
  const DWORD n = GetDllDirectoryW(MAX_PATH, buffer);
  if (n >= MAX_PATH || buffer[n] != L'\0') return L"<failed>";
  return std::wstring(buffer, n);
}

class Modules : public ::testing::Test {
 protected:
  // Removing the log makes ReadLog show only this test's attach and detach.
  void SetUp() override { std::filesystem::remove(platform::HostPath(fixture_ + L".log")); }
  const std::wstring fixture_ = test::ProgramFolder() + L"\\FixtureModule.dll";
};

TEST_F(Modules, LoadsByFileNameFromTheProgramFolderAndBindsExports) {
  HMODULE module = LoadLibraryW(L"FixtureModule.dll");
  ASSERT_NE(module, nullptr);
  auto add = reinterpret_cast<FixtureAdd>(GetProcAddress(module, "FixtureAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);

  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // Only the module's own exports count, not what it imports.
  EXPECT_EQ(GetProcAddress(module, "GetProcAddress"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // Freeing the only reference unloads the module, so the log holds the attach and then the
  // detach.
  EXPECT_EQ(ReadLog(fixture_), "attach\ndetach\n");
}

TEST_F(Modules, NameWithoutExtensionGetsDll) {
  HMODULE module = LoadLibraryW(L"FixtureModule");
  ASSERT_NE(module, nullptr);
  // The lookup ignores case and the name was loaded with ".dll" added, so this differently written
  // name finds the same module.
  EXPECT_EQ(module, GetModuleHandleW(L"fixturemodule.DLL"));
  FreeLibrary(module);
}

TEST_F(Modules, ReferenceCountsKeepTheModuleUntilTheLastFree) {
  HMODULE first = LoadLibraryW(L"FixtureModule.dll");
  // The ANSI and wide loads reach the same module, and its count rises to two.
  HMODULE second = LoadLibraryA("FixtureModule.dll");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(GetModuleHandleW(L"FixtureModule.dll"), first);
  // One reference is still held: the module stays loaded and no detach is logged yet.
  EXPECT_EQ(ReadLog(fixture_), "attach\n");
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(GetModuleHandleW(L"FixtureModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(ReadLog(fixture_), "attach\ndetach\n");
}

TEST_F(Modules, MissingModuleIsModNotFound) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"NoSuchModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A full path into a folder that does not exist fails with the same error.
  EXPECT_EQ(LoadLibraryA("Z:\\no\\such\\folder\\Module.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Modules, RefusedAttachFailsTheLoad) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"RefusingModule.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleW(L"RefusingModule.dll"), nullptr);
}

TEST_F(Modules, FullPathLoadsThatFileOnly) {
  test::ScratchFolder folder(L"full-path-load");
  CopyFixture(folder / L"Copied.dll");
  // The scratch folder is not searched for a bare name, so only the full path finds the copy.
  EXPECT_EQ(LoadLibraryW(L"Copied.dll"), nullptr);
  HMODULE module = LoadLibraryW((folder / L"Copied.dll").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "FixtureAdd"), nullptr);
  FreeLibrary(module);
}

TEST_F(Modules, DllDirectoryIsSearchedAndReplacesTheCurrentDirectory) {
  test::ScratchFolder dllDir(L"dll-directory");
  test::ScratchFolder cwd(L"current-directory");
  CopyFixture(dllDir / L"InDllDirectory.dll");
  CopyFixture(cwd / L"InCurrentDirectory.dll");
  const auto previous = std::filesystem::current_path();
  // The current directory is changed on the host side, and the loader searches it.
  std::filesystem::current_path(platform::HostPath(cwd.Path()));

  HMODULE fromCwd = LoadLibraryW(L"InCurrentDirectory.dll");
  EXPECT_NE(fromCwd, nullptr);
  if (fromCwd) FreeLibrary(fromCwd);
  EXPECT_EQ(LoadLibraryW(L"InDllDirectory.dll"), nullptr);
  EXPECT_EQ(DllDirectory(), L"");

  ASSERT_TRUE(SetDllDirectoryW(dllDir.Path().c_str()));
  EXPECT_EQ(DllDirectory(), dllDir.Path());
  HMODULE fromDllDir = LoadLibraryW(L"InDllDirectory.dll");
  EXPECT_NE(fromDllDir, nullptr);
  if (fromDllDir) FreeLibrary(fromDllDir);
  // Once a DLL directory is set, the current directory is no longer searched.
  EXPECT_EQ(LoadLibraryW(L"InCurrentDirectory.dll"), nullptr);

  // "." as the DLL directory is the current directory again.
  ASSERT_TRUE(SetDllDirectoryW(L"."));
  fromCwd = LoadLibraryW(L"InCurrentDirectory.dll");
  EXPECT_NE(fromCwd, nullptr);
  if (fromCwd) FreeLibrary(fromCwd);

  // A null pointer restores the default search, and the DLL directory reads empty again.
  SetDllDirectoryW(nullptr);
  EXPECT_EQ(DllDirectory(), L"");
  std::filesystem::current_path(previous);
}

TEST_F(Modules, ModuleFileNameIsTheFullWindowsPathAndTruncatesLikeWindows) {
  HMODULE module = LoadLibraryW(L"FixtureModule.dll");
  ASSERT_NE(module, nullptr);
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, buf, MAX_PATH);
  ASSERT_GT(n, 0u);
  // The answer is the Windows-style path in fixture_, not the host path.
  EXPECT_EQ(std::wstring(buf, n), fixture_);
  EXPECT_EQ(buf[n], L'\0');

  // A name that does not fit is cut: the call answers the buffer size and
  // ERROR_INSUFFICIENT_BUFFER. (Whether the last character gives way to a NUL
  // differs between Windows versions; callers must not rely on it.)
  wchar_t small[6] = {L'x', L'x', L'x', L'x', L'x', L'\0'};
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Only four characters are compared, since the fifth may have become a NUL.
  EXPECT_EQ(std::wstring(small, 4), fixture_.substr(0, 4));

  char narrow[MAX_PATH];
  const DWORD m = GetModuleFileNameA(module, narrow, MAX_PATH);
  // "FixtureModule.dll" is 17 characters: 13 for the name and 4 for the extension.
  EXPECT_EQ(std::string(narrow, m).substr(m - 17), "FixtureModule.dll");
  FreeLibrary(module);
}

TEST_F(Modules, ProgramHandleAndFromAddress) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  wchar_t again[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(program, again, MAX_PATH), n);

  HMODULE self = nullptr;
  // FROM_ADDRESS reads the name pointer as an address inside a module; ReadLog is code of the test
  // program, so the program's handle comes back. UNCHANGED_REFCOUNT means no FreeLibrary is owed.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&ReadLog), &self));
  EXPECT_EQ(self, program);
}

const wchar_t* g_created = nullptr;  // which procedure saw the last WM_CREATE
LRESULT CALLBACK ProgramClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) g_created = L"program";
  return DefWindowProcW(window, message, wParam, lParam);
}
LRESULT CALLBACK ModuleClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) g_created = L"module";
  return DefWindowProcW(window, message, wParam, lParam);
}

// A window class belongs to the module that registered it: a module's class
// and the program's of the same name are two classes, a window is made of the
// class of the module it names, and a class goes only once no window of it
// is left.
TEST_F(Modules, AWindowClassBelongsToTheModuleThatRegisteredIt) {
  HMODULE module = LoadLibraryW(L"FixtureModule.dll");
  ASSERT_NE(module, nullptr);
  HMODULE program = GetModuleHandleW(nullptr);
  WNDCLASSW programClass{};
  programClass.lpfnWndProc = ProgramClassProc;
  programClass.hInstance = program;
  programClass.lpszClassName = L"SuiteOwnedClass";
  WNDCLASSW moduleClass = programClass;
  moduleClass.lpfnWndProc = ModuleClassProc;
  moduleClass.hInstance = module;
  ASSERT_NE(RegisterClassW(&programClass), 0);
  // The same name registers twice because each registration carries a different hInstance.
  ASSERT_NE(RegisterClassW(&moduleClass), 0);
  EXPECT_EQ(RegisterClassW(&moduleClass), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

  // The hInstance passed chooses which of the two classes is used, and the WM_CREATE flag shows
  // which procedure ran.
  HWND ofModule = CreateWindowExW(0, L"SuiteOwnedClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
  ASSERT_NE(ofModule, nullptr);
  EXPECT_STREQ(g_created, L"module");
  HWND ofProgram = CreateWindowExW(0, L"SuiteOwnedClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, program, nullptr);
  ASSERT_NE(ofProgram, nullptr);
  EXPECT_STREQ(g_created, L"program");

  EXPECT_FALSE(UnregisterClassW(L"SuiteOwnedClass", module));
  // A class that still has a window cannot be unregistered.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  EXPECT_TRUE(DestroyWindow(ofModule));
  // Once its window is gone, the module's class unregisters, and a second attempt finds nothing.
  EXPECT_TRUE(UnregisterClassW(L"SuiteOwnedClass", module));
  EXPECT_FALSE(UnregisterClassW(L"SuiteOwnedClass", module));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  // Only the failure is checked: Wine answers ERROR_CLASS_DOES_NOT_EXIST
  // where Windows documents ERROR_CANNOT_FIND_WND_CLASS.
  EXPECT_EQ(CreateWindowExW(0, L"SuiteOwnedClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr), nullptr);

  // The program's class is still there, with its window.
  EXPECT_TRUE(DestroyWindow(ofProgram));
  EXPECT_TRUE(UnregisterClassW(L"SuiteOwnedClass", program));
  FreeLibrary(module);
}

TEST(LastError, IsKeptPerThread) {
  // A spin, not a wait: a wait is a system call, which may itself reset the
  // last error.
  std::atomic<int> set{0};
  DWORD seenByFirst = 0, seenBySecond = 0;
  auto worker = [&](DWORD mine, DWORD& seen) {
    SetLastError(mine);
    // Each thread sets its own error before it counts itself in, and the spin lasts until both
    // have done so; each read therefore comes after the other thread's set.
    set.fetch_add(1);
    while (set.load() < 2) {
    }
    seen = GetLastError();
  };
  std::thread first(worker, ERROR_ACCESS_DENIED, std::ref(seenByFirst));
  std::thread second(worker, ERROR_FILE_NOT_FOUND, std::ref(seenBySecond));
  first.join();
  second.join();
  EXPECT_EQ(seenByFirst, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(seenBySecond, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
