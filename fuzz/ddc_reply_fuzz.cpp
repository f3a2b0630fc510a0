// The monitors' DDC/CI replies. The input is read twice:
// - as the reply bytes themselves, handed to the decoders the three paths
//   share at each path's read size: the text reply, the capabilities chunk
//   and the value;
// - as what a simulated monitor holds and how its replies are spoiled (byte
//   0: the read fault, with bit 3 a reply count the Control Library
//   reports, with bit 4 an Intel request that names its adapter by LUID,
//   and in its top two bits the path that reads; byte 1: that count
//   and the length of a short reply; bytes 2 and 3: the value; the rest: the
//   text of feature 0xF0 and, in printable bytes, the capabilities string),
//   read through one path's requests, so that an input costs one path's
//   reads and not three.
// Nothing is read past the bytes a reply has, a text is hex of at most what
// the path's read holds, and an unspoiled reply gives back what the monitor
// holds.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "logging.h"
#include "monitor_api.h"
#include "sim/displays.h"
#include "sim/world.h"
#include "vendor_ddc_packet.h"

namespace {

struct Path {
  const wchar_t* gpu;
  const char* adapterName;
  std::size_t textReply;  // the bytes a text read asks for
};

const Path kPaths[] = {{L"nvidia", "\\\\.\\DISPLAY1", 512}, {L"intel", "\\\\.\\DISPLAY2", 128},
                       {L"amd", "\\\\.\\DISPLAY3", 131}};

// Texts of hex digit pairs, one blank between them: the count of bytes, or
// -1 when the text is not one.
int HexBytes(const std::string& hex) {
  if (hex.empty()) return 0;
  if (hex.size() % 3 != 2) return -1;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const char c = hex[i];
    const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i % 3 == 2 ? c != ' ' : !digit) return -1;
  }
  return static_cast<int>(hex.size() / 3 + 1);
}

std::vector<std::uint8_t> Sized(std::span<const std::uint8_t> bytes, std::size_t size) {
  std::vector<std::uint8_t> reply(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
  reply.resize(size, 0);
  return reply;
}

void DecodeReplies(std::span<const std::uint8_t> input) {
  for (const Path& path : kPaths) {
    const auto reply = Sized(input, path.textReply);
    const auto text = VcpTextOfReply(reply);
    if (text) {
      const int length = reply[1] - 0x85;
      FUZZ_CHECK(reply[0] == kDdcAddress && length >= 1);
      FUZZ_CHECK(static_cast<std::size_t>(length) <= path.textReply - kVcpTextStart);
      FUZZ_CHECK(*text == BytesToHex(reply.data() + kVcpTextStart, static_cast<std::size_t>(length)));
    }
  }
  const auto chunk = Sized(input, kCapabilitiesReplySize);
  std::string capabilities = "x";
  const std::size_t length =
      AppendCapabilitiesChunk(capabilities, std::span<const std::uint8_t, kCapabilitiesReplySize>(chunk.data(), chunk.size()));
  FUZZ_CHECK(length >= 1 && length <= kCapabilitiesChunk && capabilities.size() == length + 1);
  FUZZ_CHECK(capabilities.compare(1, length, reinterpret_cast<const char*>(chunk.data()) + 5, length) == 0);
  FUZZ_CHECK(length == kCapabilitiesChunk || capabilities.back() == '\0');
  const int value = VcpValue(Sized(input, kVcpValueReplySize));
  FUZZ_CHECK(value >= 0 && value <= 0xFFFF);
}

const char* const kReadFaults[] = {nullptr, "bad_checksum", "bad_source", "bad_opcode", "zero_length", "short", "no_reply"};

// One adapter of each kind, each with one monitor; what a monitor holds and
// the faults are set for each input.
std::string MachineText() {
  std::string adapters;
  for (const char* description : {"NVIDIA GeForce", "Intel(R) UHD Graphics", "AMD Radeon"})
    adapters += std::string(adapters.empty() ? "" : ", ") + R"({"description": ")" + description +
                R"(", "outputs": [{"monitors": [{"device_id": "M"}]}]})";
  return R"({"displays": {"adapters": [)" + adapters + "]}}";
}

void SpoilReplies(std::uint8_t fault, std::uint8_t count) {
  sim::Faults& faults = sim::World::Get().TheFaults();
  if (const char* effect = kReadFaults[fault % 7])
    faults.Add({"ddcci.read", 0, 0, effect == std::string("short") ? "short:" + std::to_string(count) : effect});
  if (fault & 0x08) faults.Add({"igcl.reply_count", 0, 0, std::to_string(count)});
}

std::vector<sim::DdcMonitor*> Monitors() {
  std::vector<sim::DdcMonitor*> monitors;
  for (const auto& adapter : *sim::Displays::Get().Tree())
    monitors.push_back(adapter.outputs[0].monitors[0].link->Monitor());
  return monitors;
}

// The LUID of the machine's Intel adapter, as the display configuration
// gives it.
LUID IntelLuid() {
  static const LUID luid = [] {
    for (const auto& adapter : *sim::Displays::Get().Tree())
      if (adapter.gpu == "intel") return LUID{adapter.luid.low, adapter.luid.high};
    return LUID{};
  }();
  return luid;
}

// Back to the machine as it was loaded: the monitors hold nothing and have
// no reply pending, no fault is set, nothing is recorded and the clock
// stands at 0. Done after each input, so that an input frees all it took
// and libFuzzer does not run it again to look for a leak.
void ResetMachine() {
  for (sim::DdcMonitor* monitor : Monitors()) *monitor = sim::DdcMonitor();
  sim::World& world = sim::World::Get();
  world.TheFaults().Clear();
  world.TheRecorder().Clear();
  world.TheClock().SetStart({});
  world.TheClock().ClearSleeps();
}

// Printable bytes, none that a JSON text would have to escape.
std::string Printable(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    const char c = static_cast<char>(0x20 + b % 0x5F);
    text += c == '"' || c == '\\' ? '.' : c;
  }
  return text;
}

void ReadThroughThePaths(std::span<const std::uint8_t> input) {
  if (input.size() < 4) return;
  const std::uint8_t fault = input[0], count = input[1];
  const std::uint16_t value = static_cast<std::uint16_t>(input[2] << 8 | input[3]);
  const auto rest = input.subspan(4);
  const std::vector<std::uint8_t> text(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(rest.size() / 2));
  const std::string capabilities = Printable(rest);
  SpoilReplies(fault, count);
  for (sim::DdcMonitor* monitor : Monitors()) {
    monitor->Features()[0x10] = {value, 0xFFFF};
    monitor->Texts()[0xF0] = text;
    monitor->Capabilities() = capabilities;
  }
  const bool whole = kReadFaults[fault % 7] == nullptr;

  const Path& path = kPaths[(fault >> 6) % std::size(kPaths)];
  const bool byLuid = (fault & 0x10) != 0;
  auto request = [&](MonitorRequestType type, std::uint32_t code) {
    MonitorApi r;
    r.adapterName = path.adapterName;
    r.gpuType = path.gpu;
    if (byLuid) r.adapterLuid = IntelLuid();
    r.requestType = type;
    r.vcpCode = code;
    r.SendRequest();
    return r;
  };
  const MonitorApi get = request(RequestGetVcp, 0x10);
  FUZZ_CHECK(get.vcpValue >= -1 && get.vcpValue <= 0xFFFF);
  if (whole) FUZZ_CHECK(get.vcpValue == value);

  const MonitorApi textRead = request(RequestGetVcpString, 0xF0);
  const int hexBytes = HexBytes(textRead.vcpText);
  FUZZ_CHECK(hexBytes >= 0 && static_cast<std::size_t>(hexBytes) <= path.textReply - kVcpTextStart);
  if (whole && !text.empty() && text.size() <= 121)  // what every path's read holds
    FUZZ_CHECK(textRead.vcpText == BytesToHex(text.data(), text.size()));

  const MonitorApi ability = request(RequestCapabilities, 0xFFFFFFFF);
  FUZZ_CHECK(ability.capabilities.size() <= kCapabilitiesPages * 8 * kCapabilitiesChunk);
  // A string whose zero ends a full chunk is followed by the next chunk's
  // bytes up to their zero.
  if (whole && !ability.capabilities.empty())
    FUZZ_CHECK(ability.capabilities.starts_with(std::string_view(capabilities.c_str(), capabilities.size() + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every spoiled reply is logged; the log would only fill the disk.
  el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Enabled, "false");
  // libFuzzer keeps reading the coverage counters of every instrumented
  // module it has seen: the drivers, which each request loads and frees,
  // stay loaded for the whole run.
  FUZZ_CHECK(sim::World::Get().LoadText(MachineText()).empty());
  for (const wchar_t* driver : {L"nvapi64.dll", L"ControlLib.dll", L"atiadlxx.dll"}) FUZZ_CHECK(LoadLibraryW(driver));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  DecodeReplies(input);
  ReadThroughThePaths(input);
  ResetMachine();
  return 0;
}
