// The one simulated PC of the process. It is loaded on first use from the
// machine description named by SIMPC_MACHINE, or from the embedded default
// machine when that is unset; tests may load one in code before first use.
//
// Each part of the machine (displays, scalers, drivers, ...) is a section of
// the description with a loader of its own, registered at start-up; the
// world owns the clock, the call recorder and the fault rules they share.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sim/clock.h"
#include "sim/description.h"
#include "sim/export.h"
#include "sim/faults.h"
#include "sim/recorder.h"

namespace sim {

struct Section {
  std::string name;                        // top-level member of the description
  std::function<void(const Node&)> load;   // called with the member, if present
  std::function<void()> reset;             // back to "not in this machine"
};

class SIMPC_API World {
 public:
  static World& Get();

  // Replace the machine. Return an empty text on success, else the problem
  // ("file: member: what is wrong"), and the machine is left empty.
  std::string LoadFile(const std::string& hostPath);
  std::string LoadText(std::string_view json, std::string_view sourceName = "machine");

  Clock& TheClock() { return clock_; }
  Recorder& TheRecorder() { return recorder_; }
  Faults& TheFaults() { return faults_; }

 private:
  World() = default;
  void LoadJson(const nlohmann::json& root, const std::string& source);
  Clock clock_;
  Recorder recorder_;
  Faults faults_;
};

// Registers a section; done by each part of the simulator at start-up.
struct SIMPC_API SectionRegistration {
  explicit SectionRegistration(Section section);
};

// The embedded default machine.
SIMPC_API std::string_view DefaultMachine();

}  // namespace sim
