#include "sim/world.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace sim {

namespace {

std::vector<Section>& Sections() {
  static std::vector<Section> sections;
  return sections;
}

void LoadClock(const Node& clock) {
  clock.AllowOnly({"mode", "start_ms"});
  const std::string mode = clock.String("mode", "virtual");
  if (mode != "virtual" && mode != "real") clock.Fail("mode must be \"virtual\" or \"real\"");
  constexpr std::int64_t kLatestStartMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::kLatestStart).count();
  const std::int64_t startMs = clock.Int("start_ms", 0);
  if (startMs < 0 || startMs > kLatestStartMs)
    clock.Fail("start_ms must be a whole number from 0 to " + std::to_string(kLatestStartMs));
  World::Get().TheClock().SetVirtual(mode == "virtual");
  World::Get().TheClock().SetStart(std::chrono::milliseconds(startMs));
}

void LoadFaults(const Node& root) {
  root.Each("faults", [](const Node& f) {
    f.AllowOnly({"at", "after", "times", "effect"});
    FaultRule rule{f.String("at"), static_cast<int>(f.Int("after", 0)), static_cast<int>(f.Int("times", 0)),
                   f.String("effect", "fail")};
    if (rule.after < 0 || rule.times < 0) f.Fail("after and times must not be negative");
    World::Get().TheFaults().Add(std::move(rule));
  });
}

}  // namespace

SectionRegistration::SectionRegistration(Section section) { Sections().push_back(std::move(section)); }

World& World::Get() {
  static World* const world = new World();  // lives as long as the process: modules use it while unloading
  // Every device call comes here: once the machine is loaded, nothing else
  // is looked at (a thread-local costs a call in a shared library).
  static std::atomic<bool> ready{false};
  if (ready.load(std::memory_order_acquire)) return *world;
  static std::once_flag loaded;
  // Loading the machine reaches the world again (the clock, the recorder);
  // those calls on the loading thread must not wait for the load itself.
  thread_local bool loading = false;
  if (!loading) {
    std::call_once(loaded, [] {
      loading = true;
      const char* path = std::getenv("SIMPC_MACHINE");
      const std::string problem =
          path && *path ? world->LoadFile(path) : world->LoadText(DefaultMachine(), "default machine");
      loading = false;
      if (!problem.empty()) {
        std::fprintf(stderr, "simpc: %s\n", problem.c_str());
        std::exit(2);
      }
      ready.store(true, std::memory_order_release);
    });
  }
  return *world;
}

std::string World::LoadFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return hostPath + ": cannot read the machine description";
  std::stringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), hostPath);
}

std::string World::LoadText(std::string_view json, std::string_view sourceName) {
  const std::string source(sourceName);
  nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded()) return source + ": not valid JSON";
  try {
    LoadJson(root, source);
  } catch (const DescriptionError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return source + ": " + e.what();
  }
  return {};
}

void World::LoadJson(const nlohmann::json& root, const std::string& source) {
  Node top(root, "", source);
  if (!root.is_object()) top.Fail("expected an object");
  for (const auto& [key, unused] : root.items()) {
    bool known = key == "clock" || key == "faults" || key == "record_file";
    for (const auto& s : Sections()) known = known || s.name == key;
    if (!known) Node(root[key], key, source).Fail("unknown member");
  }
  // Check the whole description before anything changes: load into the
  // sections, and reset them all again if any member is wrong.
  faults_.Clear();
  recorder_.Clear();
  for (const auto& s : Sections()) s.reset();
  try {
    if (auto clock = top.Child("clock")) LoadClock(*clock);
    LoadFaults(top);
    recorder_.MirrorTo(top.String("record_file", ""));
    for (const auto& s : Sections())
      if (top.Has(s.name)) s.load(Node(root[s.name], s.name, source));
  } catch (...) {
    faults_.Clear();
    for (const auto& s : Sections()) s.reset();
    throw;
  }
}

}  // namespace sim
