/*
 * Helpers for the plug-in tests. JSON builders nest displays into adapters and adapters into a
 * machine text, which LoadMachine hands to the simulated world. Plugin loads a DLL and binds each
 * export named in COMM_TEST_EXPORTS. Settings reads one test's INI file through a small section
 * reader, and LogMessages splits a plug-in log at its time stamps. BothPlugins strings these
 * together: load the machine, write the settings, point both plug-ins at the file and, in
 * Detected, run a detection and then empty the recorder so Recorded sees only later calls.
 */
#include "comm_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>

#include "comm/result_codes.h"
#include "sim/world.h"

namespace test {

namespace {

// Copies each byte into a wide character, which suits the ASCII test names this is given.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Strips spaces, tabs and carriage returns, the last because getline splits only at '\n'. For
// example " a = b\r" becomes "a = b", and an all-blank line becomes "".
std::string Trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t\r");
  const auto last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Section headers match regardless of case, so "[dpcdlink]" finds DpcdLink. The unsigned char cast
// keeps tolower defined for bytes above 127.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// key=value lines of one section, in file order.
std::vector<std::pair<std::string, std::string>> ReadSection(const std::wstring& path, const std::string& section) {
  // If the file is missing, the stream fails, the loop never runs and the list is empty.
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  std::vector<std::pair<std::string, std::string>> keys;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    line = Trimmed(line);
    // Every header switches the flag, so the keys after the next header are left out. A section
    // written twice contributes its keys twice.
    if (line.starts_with("[")) {
      inside = SameIgnoringCase(line, "[" + section + "]");
      continue;
    }
    // The line is split at its first '=', so a value may itself hold '='. Lines without '=' are
    // skipped.
    const auto equals = line.find('=');
    if (inside && equals != std::string::npos)
      keys.emplace_back(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
  }
  return keys;
}

}  // namespace

// Each slave address becomes one {"address": n} entry of the display's i2c list.
nlohmann::json ScalerDisplay(const std::string& name, std::vector<int> slaves) {
  nlohmann::json i2c = nlohmann::json::array();
  for (int slave : slaves) i2c.push_back({{"address", slave}});
  // The scaler alone answers on the bus: the monitor's own DDC/CI side is off.
  return {{"device_id", "MONITOR\\KVN2701\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\" + name},
          {"name", name}, {"manufacturer", "KVN"}, {"connector", "displayport"}, {"sink_oui", kMakerOui},
          {"i2c", i2c}, {"ddcci", false}};
}

nlohmann::json WithWordAddressedSlave(nlohmann::json display) {
  display["i2c"].push_back({{"address", "0x96"}, {"sub_address_bytes", 2}});
  return display;
}

// Adapter index n sits on PCI bus 3 + n, so two AMD adapters get different buses.
nlohmann::json AmdAdapter(int index, std::vector<nlohmann::json> displays) {
  return {{"description", "AMD Radeon RX 7600"},
          {"pci", {{"bus", 3 + index}}},
          {"outputs", {{{"adl_index", index}, {"monitors", displays}}}}};
}

namespace {

// Unlike AmdAdapter, each display gets an output of its own.
nlohmann::json AdapterWithOutputs(const char* description, std::vector<nlohmann::json> displays) {
  nlohmann::json outputs = nlohmann::json::array();
  for (auto& display : displays) outputs.push_back({{"monitors", {display}}});
  return {{"description", description}, {"outputs", outputs}};
}

}  // namespace

nlohmann::json NvidiaAdapter(std::vector<nlohmann::json> displays) {
  return AdapterWithOutputs("NVIDIA GeForce RTX 3060", std::move(displays));
}

nlohmann::json IntelAdapter(std::vector<nlohmann::json> displays) {
  return AdapterWithOutputs("Intel(R) UHD Graphics 770", std::move(displays));
}

// With identical cards, both adapters share one description and device id; otherwise both differ.
// For example, secondIndex 2 puts two empty outputs first, so "KVN Second" lands on output 2.
std::string TwoIntelAdapters(bool identicalCards, int secondIndex) {
  nlohmann::json first = IntelAdapter({ScalerDisplay("KVN First")});
  first["device_id"] = "PCI\\VEN_8086&DEV_4680";
  nlohmann::json second = IntelAdapter({ScalerDisplay("KVN Second")});
  if (!identicalCards) {
    second["description"] = "Intel(R) Arc(TM) A380 Graphics";
    second["device_id"] = "PCI\\VEN_8086&DEV_56A5";
  } else {
    second["device_id"] = first["device_id"];
  }
  auto& outputs = second["outputs"];
  const auto empty = nlohmann::json::object({{"monitors", nlohmann::json::array()}});
  for (int i = 0; i < secondIndex; ++i) outputs.insert(outputs.begin(), empty);
  return Machine({first, second});
}

// Index 1 and type 2 give "Dislay Index :1, ProtocolConverterType:0,
// Type:2,AttachedDisplayMuxType:0, ...".
std::string IntelOutputInfo(int index, int type) {
  return "Dislay Index :" + std::to_string(index) + ", ProtocolConverterType:0, Type:" + std::to_string(type) +
         ",AttachedDisplayMuxType:0, ProtocolConverterOutput:0 DisplayConfigFlags:3";
}

nlohmann::json On(const std::string& connector, nlohmann::json display) {
  display["connector"] = connector;
  return display;
}

// Places the adapters under displays.adapters and returns the JSON as text.
std::string Machine(std::vector<nlohmann::json> adapters) {
  return nlohmann::json{{"displays", {{"adapters", adapters}}}}.dump();
}

// Parses the machine text, sets its top-level "faults" (replacing any earlier rules), and returns
// the result as text again.
std::string WithFaults(const std::string& machine, nlohmann::json faults) {
  nlohmann::json description = nlohmann::json::parse(machine);
  description["faults"] = std::move(faults);
  return description.dump();
}

// An empty object: the machine has no displays and no adapters.
std::string MachineWithoutAmd() { return "{}"; }

// LoadText returns an error text, empty on success. A failing ASSERT here returns only from this
// helper.
void LoadMachine(const std::string& description) {
  ASSERT_EQ(sim::World::Get().LoadText(description, "test machine"), "");
}

// A load failure is reported, not thrown, and every export then stays nullptr. Each export is
// looked up by its own name and cast to the type of its declaration; an export the DLL lacks stays
// nullptr.
Plugin::Plugin(const wchar_t* fileName) : module_(LoadLibraryW(fileName)) {
  EXPECT_NE(module_, nullptr) << "cannot load the plug-in, error " << GetLastError();
  if (!module_) return;
#define COMM_TEST_BIND(name) name = reinterpret_cast<decltype(&::name)>(GetProcAddress(module_, #name));
  COMM_TEST_EXPORTS(COMM_TEST_BIND)
#undef COMM_TEST_BIND
}

// Copying is deleted, so each loaded module is freed exactly once.
Plugin::~Plugin() {
  if (module_) FreeLibrary(module_);
}

// Suite "Settings/LoaderRanges" and test "ReplaceOrKeepTheValue/MultiKvFive" give
// "comm-Settings_LoaderRanges-ReplaceOrKeepTheValue_MultiKvFive". Slashes are replaced because
// they would nest folders. This must be called while a test is running.
std::wstring TestFolderName(const wchar_t* prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name = std::wstring(prefix) + L"-" + Widen(info->test_suite_name()) + L"-" + Widen(info->name());
  for (auto& c : name)
    if (c == L'/' || c == L'\\') c = L'_';
  return name;
}

// folder_ is declared before path_, so it is built first and path_ can be derived from it.
Settings::Settings() : folder_(TestFolderName(L"comm")), path_(folder_ / L"Setting.ini") {}

bool Settings::Exists() const { return std::filesystem::exists(platform::HostPath(path_)); }

// Opening the stream truncates the file, so the content replaces everything. Binary mode keeps
// "\n" as written.
void Settings::Write(const std::string& content) const {
  std::ofstream(platform::HostPath(path_), std::ios::binary) << content;
}

// When a key appears twice, the later value wins.
std::map<std::string, std::string> Settings::Section(const std::string& section) const {
  std::map<std::string, std::string> out;
  for (auto& [key, value] : ReadSection(path_, section)) out[key] = value;
  return out;
}

// Keeps duplicate keys and their file order, which Section would merge.
std::vector<std::string> Settings::KeysInOrder(const std::string& section) const {
  std::vector<std::string> out;
  for (auto& [key, value] : ReadSection(path_, section)) out.push_back(key);
  return out;
}

// A missing file reads as empty text, giving no messages. Each message keeps its trailing "\r\n",
// because next + 2 starts the following message at '['. For example "[stamp] a\r\n[stamp] b\r\n"
// yields "a\r\n" and "b\r\n".
std::vector<std::string> LogMessages(const std::wstring& path) {
  std::ifstream in(platform::HostPath(path), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  std::vector<std::string> out;
  // In ECMAScript, [^] matches any character including line feeds, so the group takes the whole
  // rest of the message.
  const std::regex stamped(R"(\[\d{4}-\d{2}-\d{2}, \d{2}:\d{2}:\d{2}\] ([^]*))");
  for (std::size_t at = 0; at < text.size();) {
    // A line runs to the next time stamp: a message may hold line feeds.
    std::size_t next = text.find("\r\n[", at);
    next = next == std::string::npos ? text.size() : next + 2;
    std::smatch m;
    const std::string line = text.substr(at, next - at);
    EXPECT_TRUE(std::regex_match(line, m, stamped)) << line;
    // A line without a stamp fails the expectation above and is kept whole.
    out.push_back(m.size() > 1 ? m[1].str() : line);
    at = next;
  }
  return out;
}

std::string AsLogged(const std::string& message) {
  std::string out;
  // "a\nb" becomes "a\r\nb\r\n"; the appended '\n' supplies the final line end.
  for (char c : message + '\n') out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::vector<std::string> Recorded(const std::string& device, const std::string& call) {
  std::vector<std::string> out;
  // An empty call name keeps every call of the device.
  for (const auto& c : sim::World::Get().TheRecorder().CallsOf(device))
    if (call.empty() || c.call == call) out.push_back(c.detail);
  return out;
}

void ForgetRecorded() { sim::World::Get().TheRecorder().Clear(); }

void BothPlugins::Use(const std::string& machine, const std::string& settings) {
  LoadMachine(machine);
  // With no settings, the file is left as it stands, so the plug-ins create it themselves.
  if (!settings.empty()) settings_.Write(settings);
  dpcd_.SetSettingFilePath(settings_.Path().c_str());
  ddc_.SetSettingFilePath(settings_.Path().c_str());
}

void BothPlugins::Detected(Plugin& plugin, const std::string& machine, const std::string& settings) {
  Use(machine, settings);
  // A failed ASSERT returns only from this helper; the caller keeps running.
  ASSERT_EQ(plugin.InitialDev(), COMM_OK);
  ForgetRecorded();
}

std::vector<BYTE> Counting(std::size_t n, BYTE first) {
  std::vector<BYTE> bytes(n);
  // BYTE wraps around, so Counting(3, 0xFE) gives FE FF 00.
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

std::string Hex(const std::vector<BYTE>& bytes) {
  std::string out;
  char digits[4];
  for (BYTE b : bytes) {
    // Four characters hold " XX" and the terminator. The first byte has no leading space, so
    // {0x94, 0x23} gives "94 23".
    std::snprintf(digits, sizeof digits, "%s%02X", out.empty() ? "" : " ", b);
    out += digits;
  }
  return out;
}

void ExpectEveryReadFailsUntouched(Plugin& dpcd, Plugin& ddc, bool ddcCurrentRead,
                                   const std::function<void(Plugin&)>& prepare) {
  struct Case {
    const char* name;
    std::function<DWORD(Plugin&, BYTE*)> read;
    DWORD dpcdCode;
    DWORD ddcCode;  // 0: DdcLink has no such transfer
  };
  const Case cases[] = {
      {"read", [](Plugin& p, BYTE* b) { return p.I2CRead(0x94, 0x10, 2, b); }, ERR_AUX_READ, ERR_GFX_READ},
      {"word read", [](Plugin& p, BYTE* b) { return p.I2CWordRead(0x96, 0x1234, 2, b); }, ERR_AUX_READ, ERR_GFX_READ},
      {"current read", [](Plugin& p, BYTE* b) { return p.I2CCurrentRead(0x94, 2, b); }, ERR_AUX_READ,
       ddcCurrentRead ? ERR_GFX_READ : 0},
      {"native read", [](Plugin& p, BYTE* b) { return p.NativeRead(0x400, 2, b); }, ERR_AUX_NATIVE_READ, 0},
  };
  // prepare runs once for each plug-in, before all of that plug-in's cases.
  for (Plugin* plugin : {&dpcd, &ddc}) {
    prepare(*plugin);
    for (const Case& c : cases) {
      const DWORD code = plugin == &dpcd ? c.dpcdCode : c.ddcCode;
      // A code of 0 skips the case: DdcLink's native read, and its current read unless
      // ddcCurrentRead is set.
      if (!code) continue;
      SCOPED_TRACE(std::string(plugin == &dpcd ? "DpcdLink " : "DdcLink ") + c.name);
      // The buffer is four bytes, but every read asks for two, so a write past the requested
      // length also shows in the hex text.
      std::vector<BYTE> buffer(4, 0xEE);
      EXPECT_EQ(c.read(*plugin, buffer.data()), code);
      EXPECT_EQ(Hex(buffer), "EE EE EE EE");
    }
  }
}

}  // namespace test
