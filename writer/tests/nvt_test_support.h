// Machines with an NT68 scaler behind NvtI2C.dll, and the library's builds
// that lack exports, for the transport's tests.
#pragma once

#include <windows.h>

#include <string>

#include "sim/nvt_library.h"
#include "writer_test_support.h"

namespace writer_test {

// A machine whose scaler is reached over these links, e.g.
// R"({"platform": "NVIDIA", "display_port": true})".
inline void LoadScaler(const std::string& links, const std::string& more = "") {
  LoadMachine(R"({"nvt_scaler": {"links": [)" + links + "]" + (more.empty() ? "" : ", " + more) + "}}");
}

inline sim::NvtLibrary& Nvt() { return sim::NvtLibrary::Get(); }

inline int CallsOf(const std::string& call) {
  int n = 0;
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf("nvt")) n += c.call == call;
  return n;
}

// Loads a build of NvtI2C.dll that lacks exports, so that loading the plain
// name finds this one; freed again when the object goes.
class LibraryVariant {
 public:
  explicit LibraryVariant(const std::wstring& name) {
    // The variants live beside the library, in the folder of the modules.
    const std::wstring modules = test::ProgramFolder().substr(0, test::ProgramFolder().find_last_of(L'\\'));
    module_ = LoadLibraryW((modules + L"\\nvt-variants\\" + name + L"\\NvtI2C.dll").c_str());
    EXPECT_NE(module_, nullptr);
  }
  ~LibraryVariant() {
    if (module_) FreeLibrary(module_);
  }
  LibraryVariant(const LibraryVariant&) = delete;
  LibraryVariant& operator=(const LibraryVariant&) = delete;

 private:
  HMODULE module_ = nullptr;
};

// Takes NvtI2C.dll out of reach: the DLL folder becomes an empty one, which
// also drops the current folder (where the library is) from the search.
class NoLibraryInReach {
 public:
  NoLibraryInReach() { EXPECT_TRUE(SetDllDirectoryA(Narrow(empty_.Path()).c_str())); }
  ~NoLibraryInReach() { SetDllDirectoryA(nullptr); }
  NoLibraryInReach(const NoLibraryInReach&) = delete;
  NoLibraryInReach& operator=(const NoLibraryInReach&) = delete;

 private:
  test::ScratchFolder empty_{ScratchName(L"no-library")};
};

}  // namespace writer_test
