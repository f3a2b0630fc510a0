// What the driver paths cost the host: CPU time of one VCP read on each path
// against the simulated time the request takes (its waits), of the monitor
// list of a machine of eight monitors with their EDID details, and of the
// window list of 40 programs over Start menus of 400 shortcuts.
// Scripts or people run it; it is not a test.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "edid_fixture.h"
#include "logging.h"
#include "monitor_api.h"
#include "monitors.h"
#include "platform/code_page_text.h"
#include "platform/host_path.h"
#include "sim/desktop.h"
#include "sim/world.h"

namespace {

std::string Monitor(int n) {
  return R"({"device_id": "MONITOR\\QLM270)" + std::to_string(n) + R"(\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\000)" +
         std::to_string(n) + R"(", "name": "QLM 27 Pro", "vcp": [{"code": 16, "value": 306}], "edid": ")" +
         test::HexText(test::EdidBlock("Studio 27", "SN-000" + std::to_string(n))) + "\"}";
}

std::string Adapter(const char* description, int n) {
  return std::string(R"({"description": ")") + description + R"(", "outputs": [{"monitors": [)" + Monitor(n) + "]}]}";
}

// Eight monitors: one Intel, then NVIDIA and AMD by turns.
void LoadMachine() {
  std::string adapters = Adapter("Intel(R) UHD Graphics 770", 0);
  for (int n = 1; n < 8; ++n)
    adapters += "," + Adapter(n % 2 ? "NVIDIA GeForce RTX 3060" : "AMD Radeon RX 7600", n);
  const std::string problem = sim::World::Get().LoadText(R"({"displays": {"adapters": [)" + adapters + "]}}");
  if (!problem.empty()) std::abort();
  // The log file is kept, the console spared.
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::ToStandardOutput, "false");
}

struct Path {
  const wchar_t* gpu;
  const char* adapterName;
  int monitorIndex;
};

const Path kPaths[] = {{L"intel", "\\\\.\\DISPLAY1", 0}, {L"nvidia", "\\\\.\\DISPLAY2", 1}, {L"amd", "\\\\.\\DISPLAY3", 2}};

void VcpRead(benchmark::State& state) {
  LoadMachine();
  const Path& path = kPaths[state.range(0)];
  auto& clock = sim::World::Get().TheClock();
  double cpuSeconds = 0, simSeconds = 0;
  for (auto _ : state) {
    MonitorApi request;
    request.gpuType = path.gpu;
    request.adapterName = path.adapterName;
    request.monitorIndex = path.monitorIndex;
    request.requestType = RequestGetVcp;
    request.vcpCode = 0x10;
    const auto simStart = clock.Now();
    const std::clock_t cpuStart = std::clock();
    if (request.SendRequest() != 0 || request.vcpValue != 306) state.SkipWithError("the read failed");
    cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    simSeconds += std::chrono::duration<double>(clock.Now() - simStart).count();
    clock.ClearSleeps();
    sim::World::Get().TheRecorder().Clear();
  }
  const double reads = static_cast<double>(state.iterations());
  state.counters["host_cpu_us_per_read"] = cpuSeconds * 1e6 / reads;
  state.counters["sim_ms_per_read"] = simSeconds * 1e3 / reads;
  state.counters["host_cpu_pct_of_sim"] = 100 * cpuSeconds / simSeconds;  // target: under 1
}

// Sets the counter "host_cpu_ms_per_list" to the host CPU time of one `list`.
template <typename List>
void MeasureList(benchmark::State& state, List list) {
  double cpuSeconds = 0;
  for (auto _ : state) {
    const std::clock_t cpuStart = std::clock();
    benchmark::DoNotOptimize(list());
    cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    sim::World::Get().TheRecorder().Clear();
  }
  state.counters["host_cpu_ms_per_list"] = cpuSeconds * 1e3 / static_cast<double>(state.iterations());
}

void MonitorListWithEdid(benchmark::State& state) {
  LoadMachine();
  QLMMonitors monitors;
  MeasureList(state, [&] { return monitors.GetMonitors(); });  // target: under 2 ms
}

bool SaveShortcut(const std::wstring& file, const std::wstring& target) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  IPersistFile* persist = nullptr;
  const bool saved = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                     SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(persist->Save(file.c_str(), TRUE));
  if (persist) persist->Release();
  link->Release();
  return saved;
}

// 40 programs, one window each, named by the common Start menu: both folders
// are walked for every name, each of 200 shortcuts.
void WindowListOverManyShortcuts(benchmark::State& state) {
  std::string processes, windows;
  for (int n = 0; n < 40; ++n) {
    const std::string id = std::to_string(100 + n);
    processes += std::string(n ? "," : "") + R"({"id": )" + id + R"(, "image": "C:\\Programs\\app)" + id + R"(.exe"})";
    windows += std::string(n ? "," : "") + R"({"class": "App", "title": "App )" + id + R"(", "process": )" + id + "}";
  }
  const std::string problem = sim::World::Get().LoadText(R"({"desktop": {"processes": [)" + processes +
                                                         R"(], "windows": [)" + windows + "]}}");
  if (!problem.empty()) std::abort();
  wchar_t temporary[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temporary);
  const std::wstring folder =
      std::wstring(temporary) + L"displaykit-benchmark-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring user = folder + L"\\User", common = folder + L"\\Common";
  std::filesystem::create_directories(platform::HostPath(user));
  std::filesystem::create_directories(platform::HostPath(common));
  sim::Desktop::Get().SetStartMenus(platform::ToNarrow(user, CP_ACP), platform::ToNarrow(common, CP_ACP));
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (int n = 0; n < 200; ++n) {
    const std::wstring id = std::to_wstring(100 + n);
    if (!SaveShortcut(user + L"\\Other " + id + L".lnk", L"C:\\Other\\other" + id + L".exe") ||
        !SaveShortcut(common + L"\\App " + id + L".lnk", L"C:\\Programs\\app" + id + L".exe"))
      state.SkipWithError("a shortcut could not be made");
  }
  QLMMonitors monitors;
  MeasureList(state, [&] { return monitors.GetWinList(); });
  CoUninitialize();
  std::filesystem::remove_all(platform::HostPath(folder));
}

}  // namespace

BENCHMARK(VcpRead)->DenseRange(0, 2)->ArgName("intel_nvidia_amd")->Unit(benchmark::kMicrosecond);
BENCHMARK(MonitorListWithEdid)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowListOverManyShortcuts)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
