// What a user feels when Writer flashes a whole image into the simulated
// scaler: host CPU and simulated time per MiB, set against the bus limit of
// Writer's own sequence (its payload and arguments at the link's speed, plus
// the waits it asks for and the flash's erase and program times), bus calls
// per page, and the peak heap against the image size.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <numeric>
#include <string>

#include "scaler_machine.h"
#include "writer/api/writer_api.h"

namespace {

std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};

void* Allocate(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const std::size_t now = heapInUse += malloc_usable_size(p);
  for (std::size_t peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
  }
  return p;
}

void Release(void* p) {
  if (!p) return;
  heapInUse -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace {

using namespace writer::test;

constexpr std::size_t kMiB = 1024 * 1024;

// Counts the bus calls of the programming loop, page by page, from the
// progress reports; the simulator's logs are emptied as it goes so that they cost no memory.
struct Watch {
  bool programming = false;
  std::size_t programmingCalls = 0;
  std::size_t otherCalls = 0;
  std::size_t heapWhenFlashingStarts = 0;
  std::size_t peakBeforeFlashing = 0;
  sim::Clock::Duration sleeps{0};  // Writer's own waits
};

sim::Clock::Duration TakeSleeps() {
  sim::Clock& clock = sim::World::Get().TheClock();
  const auto sleeps = clock.Sleeps();
  clock.ClearSleeps();
  return std::accumulate(sleeps.begin(), sleeps.end(), sim::Clock::Duration{0});
}

// The least time the bus needs for what went over it: the payload and
// arguments at the link's speed (no framing, nothing unanswered), the waits
// asked for, and the time the flash is busy.
sim::Clock::Duration BusLimit(const sim::BusAccount& account, sim::Clock::Duration sleeps) {
  return sim::I2cBus().TimeOf(account.payloadBytes) + account.waits + account.deviceBusy + sleeps;
}

void __cdecl OnProgress(const WriterProgress* progress, void* context) {
  auto& watch = *static_cast<Watch*>(context);
  sim::Recorder& recorder = sim::World::Get().TheRecorder();
  const std::string text = progress->text ? progress->text : "";
  const std::size_t calls = recorder.Calls().size();
  (watch.programming ? watch.programmingCalls : watch.otherCalls) += calls;
  recorder.Clear();
  watch.sleeps += TakeSleeps();  // and empties the virtual clock's own log of waits
  if (text == "Erasing: Erasing") {
    // From here on the image is loaded: what the flashing itself costs.
    watch.peakBeforeFlashing = heapPeak;
    watch.heapWhenFlashingStarts = heapInUse;
    heapPeak = heapInUse.load();
  }
  if (text == "Programming: Programming flash...") watch.programming = true;
  if (text == "Verifying: Verifying") watch.programming = false;
}

std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\'));
}

void FlashImage(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kMiB;
  const int platform = static_cast<int>(state.range(1));
  const auto mcuId = static_cast<std::uint16_t>(state.range(2));

  HMODULE writer = LoadLibraryW(L"Writer.dll");
  auto update = reinterpret_cast<decltype(&Writer_UpdateFirmware)>(GetProcAddress(writer, "Writer_UpdateFirmware"));
  if (!update) {
    state.SkipWithError("Writer.dll or its export is missing");
    return;
  }
  const std::string path = ProgramFolder() + "\\writer-benchmark.bin";
  {
    const std::vector<std::uint8_t> image = TestImage(size);
    std::FILE* file = std::fopen(platform::HostPath(path).c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
  }

  double cpuSeconds = 0, simSeconds = 0, limitSeconds = 0, peakRatio = 0, flashingPeakRatio = 0;
  Watch watch;
  for (auto _ : state) {
    sim::NvtSetup setup;
    setup.links = {{platform, false, true}};
    setup.mcuId = mcuId;
    setup.flashJedecId = {0xEF, 0x40, 0x17};  // W25Q64, with its data sheet's typical times
    setup.flashSize = 8 * kMiB;
    setup.flashTimes.chipErase = std::chrono::seconds(20);
    setup.flashTimes.pageProgram = std::chrono::microseconds(700);
    sim::NvtLibrary::Get().Configure(setup);
    sim::World::Get().TheRecorder().Clear();
    TakeSleeps();
    watch = {};

    const auto simStart = sim::World::Get().TheClock().Now();
    const std::size_t heapBefore = heapInUse;
    heapPeak = heapBefore;
    const std::clock_t cpuStart = std::clock();
    const WriterResult result = update(0, path.c_str(), &OnProgress, &watch);
    cpuSeconds += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    simSeconds += std::chrono::duration<double>(sim::World::Get().TheClock().Now() - simStart).count();
    watch.sleeps += TakeSleeps();
    limitSeconds += std::chrono::duration<double>(BusLimit(sim::NvtLibrary::Get().Bus(), watch.sleeps)).count();
    const std::size_t peak = std::max<std::size_t>(heapPeak, watch.peakBeforeFlashing);
    peakRatio = std::max(peakRatio, double(peak - heapBefore) / double(size));
    flashingPeakRatio =
        std::max(flashingPeakRatio, double(heapPeak - watch.heapWhenFlashingStarts) / double(size));
    if (result != WRITER_SUCCESS) state.SkipWithError(("update failed: " + std::to_string(result)).c_str());
  }
  const double mib = double(size) / kMiB * double(state.iterations());
  const double pages = double(size) / 512;
  state.counters["host_cpu_ms_per_MiB"] = cpuSeconds * 1000 / mib;
  state.counters["sim_s_per_MiB"] = simSeconds / mib;
  state.counters["bus_limit_s_per_MiB"] = limitSeconds / mib;
  state.counters["over_bus_limit_pct"] = 100 * (simSeconds - limitSeconds) / limitSeconds;
  state.counters["host_cpu_pct_of_sim"] = 100 * cpuSeconds / simSeconds;
  state.counters["bus_calls_per_page"] = double(watch.programmingCalls) / pages;
  state.counters["other_bus_calls"] = double(watch.otherCalls);
  state.counters["peak_heap_x_image"] = peakRatio;
  // Above what the loaded image already holds.
  state.counters["flashing_extra_heap_x_image"] = flashingPeakRatio;
  std::remove(platform::HostPath(path).c_str());
}

// MiB, platform (2 NVIDIA, 3 AMD), MCU (standard, 500 family)
BENCHMARK(FlashImage)
    ->ArgNames({"MiB", "platform", "mcu"})
    ->Args({1, 2, 0xA870})
    ->Args({4, 2, 0xA870})
    ->Args({1, 3, 0xA310})
    ->Args({4, 3, 0xA310})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
