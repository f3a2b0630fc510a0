// What the driver paths cost the host: CPU time of one VCP read on each path
// against the simulated time the request takes (its waits), and of the
// monitor list of a machine of eight monitors with their EDID details.
// Scripts or people run it; it is not a test.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "edid_fixture.h"
#include "logging.h"
#include "monitor_api.h"
#include "monitors.h"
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

void MonitorListWithEdid(benchmark::State& state) {
  LoadMachine();
  QLMMonitors monitors;
  double cpuSeconds = 0;
  for (auto _ : state) {
    const std::clock_t cpuStart = std::clock();
    benchmark::DoNotOptimize(monitors.GetMonitors());
    cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    sim::World::Get().TheRecorder().Clear();
  }
  state.counters["host_cpu_ms_per_list"] = cpuSeconds * 1e3 / static_cast<double>(state.iterations());  // target: under 2
}

}  // namespace

BENCHMARK(VcpRead)->DenseRange(0, 2)->ArgName("intel_nvidia_amd")->Unit(benchmark::kMicrosecond);
BENCHMARK(MonitorListWithEdid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
