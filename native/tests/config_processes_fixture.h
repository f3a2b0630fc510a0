// Several processes (displaykit_config_worker.exe) that load the DisplayKit
// of one folder and share its config.json, as users' programs do.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config_folder_fixture.h"
#include "platform/testing/child_process.h"

namespace test {

class ConfigProcesses : public DisplayKitFolder {
 protected:
  using RunningProgram = platform::testing::RunningProgram;

  void TearDown() override {
    SetEnvironmentVariableW(L"SIMPC_MACHINE", nullptr);
    DisplayKitFolder::TearDown();
  }
  RunningProgram Start(std::vector<std::wstring> arguments) const {
    return RunningProgram(Worker(), arguments, folder_.Path());
  }
  // Each program waits at a gate once DisplayKit is loaded; all are let go at
  // one moment, when every one is ready.
  std::vector<std::unique_ptr<RunningProgram>> StartAtOnce(const std::vector<std::vector<std::wstring>>& programs) {
    const std::wstring go = folder_ / L"go";
    std::filesystem::remove(platform::HostPath(go));
    std::vector<std::unique_ptr<RunningProgram>> started;
    for (std::vector<std::wstring> arguments : programs) {
      arguments.insert(arguments.begin(), {L"gate", go});
      started.push_back(std::make_unique<RunningProgram>(Worker(), arguments, folder_.Path()));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Named("ready.").size() < programs.size() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Named("ready.").size(), programs.size()) << "programs at the gate";
    for (const std::string& ready : Named("ready.")) std::filesystem::remove(platform::HostPath(folder_.Path()) / ready);
    WriteBytes(go, "");
    return started;
  }
  // The layer's waits are virtual unless the machine says otherwise: the
  // programs started from here wait in real time, as on Windows (the Windows
  // build ignores this).
  void WaitInRealTime() const {
    const std::wstring machine = folder_ / L"real-time.json";
    WriteBytes(machine, R"({"clock": {"mode": "real"}})");
    SetEnvironmentVariableW(L"SIMPC_MACHINE", platform::HostPath(machine).wstring().c_str());
  }
  // The names in the folder that begin with `start`.
  std::set<std::string> Named(const std::string& start) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath(folder_.Path())))
      if (entry.path().filename().string().starts_with(start)) names.insert(entry.path().filename().string());
    return names;
  }
  // What lies beside config.json but DisplayKit, its log and `ignored`.
  std::set<std::string> Beside(const std::set<std::string>& ignored = {}) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath(folder_.Path()))) {
      const std::string name = entry.path().filename().string();
      if (name != "config.json" && name != "DisplayKit.dll" && name != "myeasylog.log" && !ignored.contains(name))
        names.insert(name);
    }
    return names;
  }
  nlohmann::json Settings() const { return nlohmann::json::parse(ReadBytes(config_), nullptr, false); }
  bool HoldsSettingOf(const std::string& app) const {
    const nlohmann::json settings = Settings();
    return settings.is_object() && settings.contains("WinConfig") && settings["WinConfig"].is_object() &&
           settings["WinConfig"].contains(app);
  }

 private:
  static std::wstring Worker() { return ProgramFolder() + L"\\displaykit_config_worker.exe"; }
};

}  // namespace test
