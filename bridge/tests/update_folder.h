// A scratch folder where LumoBridge updates a simulated monitor through the
// real Writer.dll and the simulated NvtI2C.dll, placed as a Layout says
// (bridge_folder.h), on the machine of scripts/update-scenario.sh
// (end_to_end/machine.json, copied beside the tests), its flash kept in the
// folder's flash.bin.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge_folder.h"
#include "platform/code_page_text.h"
#include "platform/host_path.h"
#include "platform/testing/child_process.h"
#include "test_paths.h"

namespace bridge_test {

// Bytes that differ from page to page and from seed to seed.
inline std::string FirmwareImage(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (auto& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Wide text of a narrow name in the ANSI code page, as a program sees it.
inline std::wstring FromAnsi(const std::string& narrow) { return platform::ToWide(narrow, CP_ACP); }

class UpdateFolder {
 public:
  explicit UpdateFolder(Layout layout = Layout::Together) : folders_(layout) {
    // The simulated PC is a module of its own; in the 32-bit Windows build it
    // uses the compiler's runtime modules, which the Linux build has none of.
    for (const wchar_t* leaf : {L"Writer.dll", L"NvtI2C.dll", L"simpc.dll", L"libgcc_s_dw2-1.dll",
                                L"libwinpthread-1.dll"}) {
      const auto from = platform::HostPath(test::ProgramFolder() + L"\\" + leaf);
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, platform::HostPath(folders_.WriterFolder() + L"\\" + leaf));
    }
    std::filesystem::copy_file(platform::HostPath(test::ProgramFolder() + L"\\update-machine.json"),
                               platform::HostPath(folder_ / L"machine.json"));
  }

  std::wstring operator/(const std::wstring& leaf) const { return folder_ / leaf; }

  void Write(const std::wstring& name, const std::string& bytes) const {
    std::ofstream(platform::HostPath(folder_ / name), std::ios::binary) << bytes;
  }

  // The first image.size() bytes of the simulated flash.
  std::string FlashHead(std::size_t size) const {
    std::ifstream in(platform::HostPath(folder_ / L"flash.bin"), std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
  }

  platform::testing::ProcessOutcome Run(const std::vector<std::wstring>& arguments) const {
    MachineNamed machine;
    return platform::testing::RunProgram(folders_.LumoBridge(), arguments, folder_.Path());
  }
  platform::testing::ProcessOutcome RunWithClosedOutput(const std::vector<std::wstring>& arguments) const {
    MachineNamed machine;
    return platform::testing::RunProgramWithClosedOutput(folders_.LumoBridge(), arguments, folder_.Path());
  }

 private:
  // The child finds the machine in its own folder, its current directory.
  struct MachineNamed {
    MachineNamed() { SetEnvironmentVariableW(L"SIMPC_MACHINE", L"machine.json"); }
    ~MachineNamed() { SetEnvironmentVariableW(L"SIMPC_MACHINE", nullptr); }
  };

  LaidOutFolder folders_;
  const test::ScratchFolder& folder_ = folders_.Started();
};

}  // namespace bridge_test
