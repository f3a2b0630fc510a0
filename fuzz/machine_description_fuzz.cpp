// The simulated PC's machine description: the input is the file's text,
// loaded over an empty machine. Loading it replaces the machine, or refuses
// it with a problem that names the file and leaves the machine empty.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "sim/amd_gpus.h"
#include "sim/displays.h"
#include "sim/drivers.h"
#include "sim/world.h"

namespace {

// The call record and the flash are kept in files the description names;
// those would be written wherever an input says.
bool NamesAFile(const nlohmann::json& value) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items())
      if (key == "file" || key == "record_file" || NamesAFile(member)) return true;
  }
  if (value.is_array()) {
    for (const auto& element : value)
      if (NamesAFile(element)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (NamesAFile(nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false))) return 0;

  auto& world = sim::World::Get();
  FUZZ_CHECK(world.LoadText("{}", "empty.json").empty());
  const std::string problem = world.LoadText(text, "machine.json");
  if (problem.empty()) return 0;
  FUZZ_CHECK(problem.starts_with("machine.json: "));
  // What the sections took before the one that was wrong is gone again.
  FUZZ_CHECK(sim::Displays::Get().Adapters().empty());
  FUZZ_CHECK(sim::AmdAdapters().empty() && !sim::DriverLibraryInstalled("amd", "atiadlxx.dll"));
  return 0;
}
