/*
 * Holds the scripted behaviour of the simulated ISP libraries: a result per export name, a flash
 * key, and a log of calls in order. The isp_libraries section sets the results and the key. An
 * export with no scripted result answers 1 for the two signature-check exports and 0 for any
 * other. Each recorded call also goes to the world's recorder.
 */
#include "sim/isp_libraries.h"

#include "sim/world.h"

namespace sim {

namespace {

bool IsSignCheckExport(std::string_view name) { return name == "SignFwExport" || name == "VerifySignatureExport"; }

// results must be an object; each member is read as a whole number and set as that export's
// result.
void LoadIspLibraries(const Node& section) {
  section.AllowOnly({"results", "flash_key"});
  IspLibraries& libraries = IspLibraries::Get();
  if (auto results = section.Child("results")) {
    if (!results->Json().is_object()) results->Fail("expected an object of export names and results");
    for (const auto& [name, unused] : results->Json().items())
      libraries.SetResult(name, static_cast<int>(results->Int(name)));
  }
  libraries.SetFlashKey(section.Bytes("flash_key", {}));
}

const SectionRegistration kIspLibrariesSection({"isp_libraries", LoadIspLibraries,
                                                [] { IspLibraries::Get().Reset(); }});

}  // namespace

IspLibraries& IspLibraries::Get() {
  World::Get();  // the machine description is read first, so it cannot undo a test's settings
  static IspLibraries* const libraries = new IspLibraries();
  return *libraries;
}

void IspLibraries::SetResult(std::string_view exportName, int result) {
  std::lock_guard lock(mutex_);
  results_[std::string(exportName)] = result;
}

int IspLibraries::Result(std::string_view exportName) const {
  std::lock_guard lock(mutex_);
  const auto found = results_.find(exportName);
  if (found != results_.end()) return found->second;
  // An unscripted signature check answers 1, and any other unscripted export answers 0.
  return IsSignCheckExport(exportName) ? 1 : 0;
}

void IspLibraries::SetFlashKey(std::vector<std::uint8_t> key) {
  std::lock_guard lock(mutex_);
  flashKey_ = std::move(key);
}

std::vector<std::uint8_t> IspLibraries::FlashKey() const {
  std::lock_guard lock(mutex_);
  return flashKey_;
}

// The world's recorder is called before mutex_ is taken, so it never runs while this lock is held.
void IspLibraries::Record(IspLibraryCall call) {
  World::Get().TheRecorder().Record(call.library, call.name);
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
}

std::vector<IspLibraryCall> IspLibraries::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// Filters a copy taken under the lock, so the lock is not held while filtering.
std::vector<IspLibraryCall> IspLibraries::CallsOf(std::string_view library) const {
  std::vector<IspLibraryCall> out;
  for (auto& call : Calls())
    if (call.library == library) out.push_back(std::move(call));
  return out;
}

std::vector<std::string> IspLibraries::Sequence() const {
  std::vector<std::string> out;
  for (const auto& call : Calls()) out.push_back(call.library + "." + call.name);
  return out;
}

// Also clears the results, so every export falls back again to the defaults in Result.
void IspLibraries::Reset() {
  std::lock_guard lock(mutex_);
  results_.clear();
  flashKey_.clear();
  calls_.clear();
}

}  // namespace sim
