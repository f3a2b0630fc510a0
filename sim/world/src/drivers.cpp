/*
 * Decides whether a GPU driver's library file counts as installed, for the simulated loader and
 * COM class lookup. A drivers section may list the libraries each kind installs; the kinds it
 * names replace kDefaultLibraries. Kinds it leaves out fall back to their defaults only while the
 * display tree has an adapter of that kind. The lists live in a shared object that is never
 * deleted and is guarded by its own mutex.
 */
#include "sim/drivers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/displays.h"
#include "sim/world.h"

namespace sim {

namespace {

const std::map<std::string, std::vector<std::string>, std::less<>> kDefaultLibraries = {
    {"nvidia", {"nvapi64.dll", "nvapi.dll"}},
    {"intel", {"ControlLib.dll", "IgfxExt.dll"}},
    {"amd", {"atiadlxx.dll", "atiadlxy.dll"}},
};

struct Installed {
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>, std::less<>> libraries;  // kinds the section names
};

Installed& TheInstalled() {
  static Installed* const installed = new Installed();  // used by modules while they unload
  return *installed;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Records only the kinds present in the section, each kind's libraries member defaulting to its
// built-in list. The map is built without the lock and then swapped in whole.
void LoadDrivers(const Node& node) {
  node.AllowOnly({"nvidia", "intel", "amd"});
  std::map<std::string, std::vector<std::string>, std::less<>> libraries;
  for (const auto& [kind, defaults] : kDefaultLibraries) {
    auto driver = node.Child(kind);
    if (!driver) continue;
    driver->AllowOnly({"libraries"});
    libraries[kind] = driver->FileNames("libraries", defaults);
  }
  std::lock_guard lock(TheInstalled().mutex);
  TheInstalled().libraries = std::move(libraries);
}

void ResetDrivers() {
  std::lock_guard lock(TheInstalled().mutex);
  TheInstalled().libraries.clear();
}

const SectionRegistration kDriversSection{{"drivers", LoadDrivers, ResetDrivers}};

}  // namespace

// A list given by the section wins even when no adapter of that kind exists. File names compare
// without regard to case, so NVAPI64.DLL matches nvapi64.dll.
bool DriverLibraryInstalled(std::string_view gpu, std::string_view fileName) {
  std::optional<std::vector<std::string>> files;
  {
    std::lock_guard lock(TheInstalled().mutex);
    if (auto named = TheInstalled().libraries.find(gpu); named != TheInstalled().libraries.end()) files = named->second;
  }
  if (!files) {
    // The installed lock has been released by now, so Displays takes its own lock without this one
    // held.
    const auto adapters = Displays::Get().Adapters();
    const auto defaults = kDefaultLibraries.find(gpu);
    if (defaults == kDefaultLibraries.end() ||
        std::none_of(adapters.begin(), adapters.end(), [gpu](const Adapter& a) { return a.gpu == gpu; }))
      return false;
    files = defaults->second;
  }
  return std::any_of(files->begin(), files->end(),
                     [fileName](const std::string& name) { return SameIgnoringCase(name, fileName); });
}

std::optional<ComClass> RegisteredComClass(std::string_view progIdOrClsid) {
  // The CUI object that the Intel driver's IgfxExt.dll serves.
  static const ComClass kCui{"IgfxExt.CUIExternal", "{3A1E7C52-9D40-4B8E-A6F1-2C5D8E9B0A14}", "IgfxExt.dll"};
  // The class is found by its ProgID or its CLSID, in any case, and only while IgfxExt.dll counts
  // as installed for intel.
  if (!SameIgnoringCase(progIdOrClsid, kCui.progId) && !SameIgnoringCase(progIdOrClsid, kCui.clsid))
    return std::nullopt;
  if (!DriverLibraryInstalled("intel", kCui.server)) return std::nullopt;
  return kCui;
}

}  // namespace sim
