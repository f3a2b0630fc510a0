// What the plug-in tests share: a host that loads a plug-in by name and binds
// its exports, simulated AMD machines, a settings file in a folder of the
// test's own, and the calls the simulated driver and bus recorded.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "comm/plugin_exports.h"
#include "platform/host_path.h"
#include "sim/recorder.h"
#include "test_paths.h"

namespace test {

// The scaler maker's OUI as DPCD holds it.
inline constexpr const char* kMakerOui = "4B 56 4E";

// One display in a machine description: a monitor of the display tree. By
// default an attached and active (for AMD: connected and mapped) DisplayPort
// monitor whose sink OUI is the maker's and whose scaler answers at 0x94.
nlohmann::json ScalerDisplay(const std::string& name, std::vector<int> slaves = {0x94});
// The display with a second slave at 0x96 whose registers take two-byte
// sub-addresses (the word transfers).
nlohmann::json WithWordAddressedSlave(nlohmann::json display);
// An AMD adapter with one output (ADL adapter `index`) showing these displays.
nlohmann::json AmdAdapter(int index, std::vector<nlohmann::json> displays);
// An NVIDIA or Intel adapter with one output for each of these displays.
nlohmann::json NvidiaAdapter(std::vector<nlohmann::json> displays);
nlohmann::json IntelAdapter(std::vector<nlohmann::json> displays);
// Two Intel adapters with a scaler each, "KVN First" on the first output of
// the first and "KVN Second" on output `secondIndex` of the second (the
// outputs before it without a monitor): two cards of one model, or of two.
std::string TwoIntelAdapters(bool identicalCards, int secondIndex = 0);
// The Control Library's information text of an attached output: its index
// on its adapter and its type (1 DisplayPort, 2 HDMI, 5 CRT).
std::string IntelOutputInfo(int index, int type);
// The display on another connector ("hdmi-a": DDC lines only).
nlohmann::json On(const std::string& connector, nlohmann::json display);
// A machine with these adapters (each kind's driver installs all its files).
std::string Machine(std::vector<nlohmann::json> adapters);
// The machine with these fault rules (docs/sim.md, faults).
std::string WithFaults(const std::string& machine, nlohmann::json faults);
// A machine without an AMD driver.
std::string MachineWithoutAmd();
void LoadMachine(const std::string& description);

// A plug-in loaded by its file name, with its exports bound.
class Plugin {
 public:
  explicit Plugin(const wchar_t* fileName);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  HMODULE Module() const { return module_; }
  FARPROC Export(const char* name) const { return module_ ? GetProcAddress(module_, name) : nullptr; }

#define COMM_TEST_EXPORT(name) decltype(&::name) name = nullptr;
#define COMM_TEST_EXPORTS(X)                                                                                      \
  X(InitialDev) X(ReleaseDev) X(GetCommID) X(GetCommName) X(GetI2CPageLength) X(SetI2CPageLength)               \
  X(GetNativePageLength) X(I2CWrite) X(I2CRead) X(I2CWriteByte) X(I2CCurrentRead) X(I2CWordWrite) X(I2C2SubWrite) \
  X(I2CWordRead) X(I2C2SubRead) X(NativeWrite) X(NativeRead) X(AdjustOption) X(SetI2CSpeed) X(GetI2CSpeed)       \
  X(GetWaitingMode) X(SetSettingFilePath) X(SetCmdLine) X(GetDeviceCount) X(GetDisplayCount)                     \
  X(SelectDisplayByIndex) X(NeedSetMcuDefault)
  COMM_TEST_EXPORTS(COMM_TEST_EXPORT)

 private:
  HMODULE module_ = nullptr;
};

// A settings file in a scratch folder named after the running test.
class Settings {
 public:
  Settings();
  const std::wstring& Path() const { return path_; }
  bool Exists() const;
  void Write(const std::string& content) const;
  // The keys of one section, as the file holds them (names as written).
  std::map<std::string, std::string> Section(const std::string& section) const;
  std::vector<std::string> KeysInOrder(const std::string& section) const;

 private:
  ScratchFolder folder_;
  std::wstring path_;
};

std::wstring TestFolderName(const wchar_t* prefix);

// A table of plug-in cases that read the plug-ins' log file beside the test
// program: no log is there as a case starts or after it ends.
template <typename Case>
class LoggedCases : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ForgetLog(); }
  void TearDown() override { ForgetLog(); }
  void ForgetLog() const { std::filesystem::remove(platform::HostPath(log_)); }

  const std::wstring log_ = ProgramFolder() + L"\\IspLog.txt";
  Settings settings_;
};

// Both plug-ins loaded by name, reading one settings file of the test's own.
class BothPlugins : public ::testing::Test {
 protected:
  // Loads the machine, writes the settings when there are any, and points
  // both plug-ins at them.
  void Use(const std::string& machine, const std::string& settings = "");
  // Use, then a detection by `plugin` that must find the device; the
  // recorder is emptied afterwards.
  void Detected(Plugin& plugin, const std::string& machine, const std::string& settings = "");

  Settings settings_;
  Plugin dpcd_{L"DpcdLink.dll"};
  Plugin ddc_{L"DdcLink.dll"};
};

// The messages of a plug-in log file, in order, each without its time stamp
// (each must have one) and with its line ends as the file holds them; none
// when there is no file.
std::vector<std::string> LogMessages(const std::wstring& path);
// A message as a plug-in log file holds it: in text mode each line feed
// ends in a carriage return and line feed, and the writer adds one more.
std::string AsLogged(const std::string& message);

// The details of the recorded calls of one device and call name, in order.
std::vector<std::string> Recorded(const std::string& device, const std::string& call = "");
void ForgetRecorded();
// n bytes counting up from `first`.
std::vector<BYTE> Counting(std::size_t n, BYTE first = 0);
// Hex text of bytes, as the simulator writes them ("94 23").
std::string Hex(const std::vector<BYTE>& bytes);

// Every kind of read of both plug-ins, each run after `prepare` has set the
// plug-in and its machine up: each must fail with its plug-in's read code and
// leave the caller's buffer as it was. A current read over DdcLink is checked
// only with `ddcCurrentRead` (its CUI backend has none).
void ExpectEveryReadFailsUntouched(Plugin& dpcd, Plugin& ddc, bool ddcCurrentRead,
                                   const std::function<void(Plugin&)>& prepare);

}  // namespace test
