// A host's first InitialDev over a large settings file: 4 MB of other
// programs' sections before the plug-in's own, as a shared Setting.ini grows.
// The plug-in reads every key of its section and writes each one back.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "comm/result_codes.h"
#include "comm_test.h"
#include "platform/host_path.h"

namespace {

constexpr std::size_t kOtherSections = 4 * 1024 * 1024;

// Sections of other programs, each a few keys, up to about `bytes`.
std::string OtherSections(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  for (int section = 0; text.size() < bytes; ++section) {
    text += "[Tool" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < 8; ++key)
      text += "Option" + std::to_string(key) + " = value " + std::to_string(section * 8 + key) + "\r\n";
  }
  return text;
}

void InitialDevWithLargeSettings(benchmark::State& state, const wchar_t* module) {
  test::LoadMachine(test::Machine({test::AmdAdapter(0, {test::ScalerDisplay("KVN Q27")})}));
  const test::ScratchFolder folder(L"comm-settings-benchmark");
  const std::wstring settings = folder / L"Setting.ini";
  const std::string others = OtherSections(kOtherSections);
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(platform::HostPath(settings), std::ios::binary | std::ios::trunc) << others;
    state.ResumeTiming();
    // A host's first call: the plug-in reads its section and writes every key.
    test::Plugin plugin(module);
    plugin.SetSettingFilePath(settings.c_str());
    if (plugin.InitialDev() != COMM_OK) state.SkipWithError("InitialDev failed");
  }
  state.counters["settings_bytes"] = static_cast<double>(others.size());
}

BENCHMARK_CAPTURE(InitialDevWithLargeSettings, DpcdLink, L"DpcdLink.dll")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InitialDevWithLargeSettings, DdcLink, L"DdcLink.dll")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
