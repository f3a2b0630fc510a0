/*
 * Simulates a scaler-access library. Each entry point records itself, asks the world's fault rules
 * for an effect through Spoil, and then passes Gate, which charges the I2C bus for what crossed
 * the wire and stops refused or spoilt calls with their code. Calls that get through act on shared
 * state: the connected platform link, ISP mode, SRAM banked by the extend address, I2C registers,
 * DDC/CI VCP values and the flash chip. Answer then charges the flash's busy time and copies the
 * result into the error outputs. Most ISP calls need DEVICEConnect and then ISPSetISPMode(1)
 * first, and the calls hold mutex_ throughout.
 */
#include "sim/nvt_library.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <span>
#include <string_view>

#include "sim/world.h"

namespace sim {

namespace {

// These are the library's result codes: 0 for success, 1 when no device is connected, and 2 when a
// call got no answer or was refused.
constexpr std::uint8_t kOk = 0;
constexpr std::uint8_t kNotConnected = 1;
constexpr std::uint8_t kNoAnswer = 2;
// This is the platform id of the AMD driver path, where page writes need page-write mode and
// 500-family pages travel in 128-byte pieces.
constexpr int kAmdPlatform = 3;
constexpr std::size_t kPageSize = 512;
constexpr std::size_t kAmdChunkSize = 128;
// The bit of the multi-function value that allows page writes over AMD.
constexpr std::uint8_t kPageWriteModeBit = 0x20;
// The SRAM address where SPI command answers are mirrored.
constexpr std::uint16_t kSpiAnswerWindow = 0xF880;

// Formats upper-case hex, zero-padded to the given digits; for example, Hex(0x5, 2) is "05".
std::string Hex(std::uint32_t value, int digits = 0) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string Bytes(const std::uint8_t* data, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += (i ? " " : "") + Hex(data[i], 2);
  return text;
}

// Keeps only the low 16 bits of the byte sum; for example, 512 bytes of 0xFF sum to 130560, which
// gives 0xFE00.
std::uint16_t Sum16(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint16_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// What an injected fault makes of a call.
struct Effect {
  enum Kind { None, Fail, BadReply, Ignore, Result, Timeout } kind = None;
  std::uint8_t result = 0;
};

// No effect means None. "result:N" answers N, read in any base strtoul accepts and cut to a byte,
// so "result:0x10" gives 16; the 7 skips the prefix. Any other text counts as a plain failure.
Effect ParseEffect(const std::optional<std::string>& effect) {
  if (!effect) return {};
  if (*effect == "bad_reply") return {Effect::BadReply};
  if (*effect == "ignore") return {Effect::Ignore};
  if (*effect == "timeout") return {Effect::Timeout};
  if (effect->starts_with("result:"))
    return {Effect::Result, static_cast<std::uint8_t>(std::strtoul(effect->c_str() + 7, nullptr, 0))};
  return {Effect::Fail};
}

// Hits the call's fault point, and nvt.transfer for a call over the bus. A
// bad reply is a failure for a call that has no reply to spoil.
Effect Spoil(const char* call, bool overTheBus, bool hasReply = false) {
  Faults& faults = World::Get().TheFaults();
  // The call's own point is hit on every call, so its count advances even when nvt.transfer
  // decides the effect.
  auto effect = faults.Hit(std::string("nvt.") + call);
  if (overTheBus) {
    // nvt.transfer is hit as well, which advances its count, but its effect is used only when the
    // call's own point gave none.
    auto transfer = faults.Hit("nvt.transfer");
    if (!effect) effect = std::move(transfer);
  }
  Effect parsed = ParseEffect(effect);
  if (parsed.kind == Effect::BadReply && !hasReply) parsed.kind = Effect::Fail;
  return parsed;
}

// What one call carries besides the link's framing: its arguments and data
// out, its answer back. Timing values stay in the library.
struct Wire {
  std::size_t out = 0;
  std::size_t back = 0;
};

// Each call: the adapter's two address bytes, the library's command byte and
// the scaler's status byte.
constexpr std::size_t kFramingBytes = 4;
// A call nobody answers: its address byte, not acknowledged.
constexpr std::size_t kUnansweredBytes = 1;
// A timed-out call: its request went out (address, command and arguments).
constexpr std::size_t kRequestFramingBytes = 2;
// How long the library waits for an answer before it gives up, unless the
// call names its own time-out.
constexpr Clock::Duration kLibraryTimeout = std::chrono::milliseconds(1000);

// Where a spoilt or refused call stops: a failure or refusal answers its
// code, an ignored call answers success having done nothing. The link is
// charged for what went over it; without a connection nothing did.
std::optional<std::uint8_t> Gate(I2cBus& bus, const Effect& effect, std::optional<std::uint8_t> refused, Wire wire,
                                 Clock::Duration timeout = kLibraryTimeout) {
  // Only a not-connected refusal charges no bytes; a no-answer refusal still sends its address
  // byte.
  const bool linked = refused != kNotConnected;
  // A time-out charges the request and the whole wait, 1000 ms unless the call names its own, and
  // then answers no-answer.
  if (effect.kind == Effect::Timeout) {
    if (linked) bus.Carry(wire.out, kRequestFramingBytes);
    bus.TimeOut(timeout);
    return kNoAnswer;
  }
  if (effect.kind == Effect::Fail || refused) {
    if (linked) bus.Carry(0, kUnansweredBytes);
    // A spoilt failure answers no-answer even when the call would also have been refused.
    return effect.kind == Effect::Fail ? kNoAnswer : refused;
  }
  // A call that gets through charges its full traffic plus four framing bytes; for example, a
  // 512-byte standard page write with 4 argument bytes carries 520 bytes.
  bus.Carry(wire.out + wire.back, kFramingBytes);
  // An ignored call has carried its traffic but changes nothing.
  if (effect.kind == Effect::Ignore) return kOk;
  // An empty result tells the caller to go on and do its work.
  return std::nullopt;
}

// What a call that did its work answers.
std::uint8_t Final(const Effect& effect) { return effect.kind == Effect::Result ? effect.result : 0; }

}  // namespace

void NvtLibrary::Record(const char* call, std::string detail) {
  // A page the AMD path sends in pieces takes them one after another; any other call ends it.
  if (std::string_view(call) != "ISP_500WritePage") piecesTaken_ = 0;
  World::Get().TheRecorder().Record("nvt", call, std::move(detail));
}

NvtLibrary& NvtLibrary::Get() {
  World::Get();  // the machine description configures this first
  static NvtLibrary* const library = new NvtLibrary();  // modules use it while they unload
  return *library;
}

// These MCU ids take the 500 family's address-based calls; the standard page calls refuse them,
// and the 500 calls refuse all other ids.
bool NvtLibrary::Is500Family(std::uint16_t mcuId) {
  constexpr std::uint16_t kIds[] = {0xA100, 0xA300, 0xA310, 0xA500, 0xA511, 0xA580, 0xA901};
  return std::ranges::find(kIds, mcuId) != std::end(kIds);
}

// Restarts the chip from the setup: flash, bus account, ISP state and SRAM are reset, and port 3
// reads 0xFF until it is set. The load and unload counts and the I2C registers are kept.
void NvtLibrary::Configure(const NvtSetup& setup) {
  std::lock_guard lock(mutex_);
  flash_.Configure(setup.flashJedecId, setup.flashSize, setup.flashStatus, setup.flashFile, setup.flashContent,
                   setup.flashTimes);
  bus_.Reset();
  setup_ = setup;
  present_ = true;
  inIsp_ = false;
  multiFunction_ = 0;
  extendAddress_ = 0;
  port3_ = 0xFF;
  sram_ = setup.sram;
  piecesTaken_ = 0;
  connected_ = 0;
  pendingReply_.clear();
}

// Marks the device absent, so calls that check the link are refused as not connected. The flash is
// given no size.
void NvtLibrary::Reset() {
  std::lock_guard lock(mutex_);
  setup_ = NvtSetup{};
  present_ = false;
  inIsp_ = false;
  connected_ = 0;
  sram_.clear();
  flash_.Configure({}, 0, 0, "");
}

// A fresh load drops any connection and pending reply, returns the bus to its default speed, and
// counts the load.
void NvtLibrary::ModuleAttached() {
  World::Get();
  std::lock_guard lock(mutex_);
  ++loads_;
  connected_ = 0;
  bus_.SetSpeedKhz(I2cBus::kDefaultSpeedKhz);  // a new session of the library
  pendingReply_.clear();
  Record("DllMain", "attach");
}

// An unload drops the connection and any pending reply, and counts the unload.
void NvtLibrary::ModuleDetached() {
  std::lock_guard lock(mutex_);
  ++unloads_;
  connected_ = 0;
  pendingReply_.clear();
  Record("DllMain", "detach");
}

std::uint8_t NvtLibrary::Answer(std::uint8_t result, int* error, int* error2) {
  // The boot code answers once the flash has done what the call asked.
  bus_.Busy(flash_.TakeBusyTime());
  // Both error outputs, when given, receive the same code as the return value.
  if (error) *error = result;
  if (error2) *error2 = result;
  return result;
}

// Returns the link entry whose platform matches the connected id, or null when there is none.
const NvtLink* NvtLibrary::Link() const {
  const auto it = std::ranges::find(setup_.links, connected_, &NvtLink::platform);
  return it == setup_.links.end() ? nullptr : &*it;
}

// The checks run in order: no device or no connection means not-connected, for which Gate charges
// nothing. A silent link or missing ISP mode means no-answer.
std::optional<std::uint8_t> NvtLibrary::Refuse(bool needsIsp) const {
  if (!present_ || connected_ == 0) return kNotConnected;
  const NvtLink* link = Link();
  if (!link || !link->answers) return kNoAnswer;
  if (needsIsp && !inIsp_) return kNoAnswer;
  return std::nullopt;
}

// The extend address supplies the high 16 bits; for example, extend 0x0001 with address 0x2000
// gives 0x12000.
std::uint32_t NvtLibrary::SramAddress(std::uint16_t address) const {
  return std::uint32_t{extendAddress_} << 16 | address;
}

// Answers without any device, connection or bus traffic.
std::uint16_t NvtLibrary::GetVersion() {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("GetVersion", "");
  return setup_.libraryVersion;
}

// Always succeeds and changes nothing; a connection comes only from DEVICEConnect.
std::uint8_t NvtLibrary::Open(int reserved) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("Open", std::to_string(reserved));
  return kOk;
}

// Drops the connection, so later bus calls are refused as not connected.
std::uint8_t NvtLibrary::Close() {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("Close", "");
  connected_ = 0;
  pendingReply_.clear();
  return kOk;
}

std::uint8_t NvtLibrary::DeviceConnect(std::uint8_t platformId, std::uint8_t* buffer, std::uint8_t* displayPort,
                                       int flag) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("DEVICEConnect", "platform=" + std::to_string(platformId) + " flag=" + std::to_string(flag));
  (void)buffer;  // the caller's 16 bytes carry nothing this library needs
  // Failure answers an id that is not the one asked for.
  const std::uint8_t refused = platformId == 0 ? 0xFF : 0;
  // Any effect at all refuses the connect. This call is not over the bus, so nvt.transfer is not
  // hit.
  if (Spoil("DEVICEConnect", false).kind != Effect::None) return refused;
  const auto link = std::ranges::find(setup_.links, int{platformId}, &NvtLink::platform);
  // A connect needs a present device and a link entry for the platform. Platform 0 fails with
  // 0xFF, and every other failure answers 0.
  if (!present_ || platformId == 0 || link == setup_.links.end()) return refused;
  connected_ = platformId;
  pendingReply_.clear();
  if (displayPort) *displayPort = link->displayPort ? 1 : 0;
  return platformId;
}

std::uint8_t NvtLibrary::DdcciCmd(const std::uint8_t* writeData, int writeLength, std::uint8_t* readBuffer,
                                  int readLength, int handshakeDelayMs, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  // A null buffer or a non-positive length counts as nothing written or read.
  const std::size_t written = writeData && writeLength > 0 ? static_cast<std::size_t>(writeLength) : 0;
  const std::size_t wanted = readBuffer && readLength > 0 ? static_cast<std::size_t>(readLength) : 0;
  Record("DDCCICmd", "write=[" + Bytes(writeData, written) + "] read=" + std::to_string(wanted) +
                         " delay=" + std::to_string(handshakeDelayMs));
  const Effect effect = Spoil("DDCCICmd", true, true);
  if (auto early = Gate(bus_, effect, Refuse(false), {written, wanted})) return Answer(*early, error);

  // The library completes the frame's checksum itself; the caller's last byte is a placeholder.
  if (written >= 5 && writeData[0] == 0x6E && (writeData[2] & 0x80)) {
    const std::uint8_t opcode = writeData[3];
    const std::uint8_t code = writeData[4];
    pendingReply_.clear();
    // A Get VCP request (0x01) prepares the reply: 0x6E, 0x88, opcode 0x02, result 0 or 1 for an
    // unlisted code, the code, type 0, then the maximum and the current value as big-endian pairs.
    if (opcode == 0x01) {
      const auto feature = setup_.vcp.find(code);
      const NvtVcpFeature value = feature == setup_.vcp.end() ? NvtVcpFeature{} : feature->second;
      pendingReply_ = {0x6E, 0x88, 0x02, static_cast<std::uint8_t>(feature == setup_.vcp.end() ? 0x01 : 0x00),
                       code, 0x00, static_cast<std::uint8_t>(value.maximum >> 8),
                       static_cast<std::uint8_t>(value.maximum), static_cast<std::uint8_t>(value.value >> 8),
                       static_cast<std::uint8_t>(value.value)};
      // The checksum starts at 0x50 and XORs in every reply byte; for example, bytes that XOR to
      // 0x3E end the frame with 0x6E.
      pendingReply_.push_back(std::accumulate(pendingReply_.begin(), pendingReply_.end(), std::uint8_t{0x50},
                                              [](std::uint8_t a, std::uint8_t b) { return a ^ b; }));
    } else if (opcode == 0x03 && written >= 7) {
      // A Set VCP request (0x03) stores the big-endian value from bytes 5 and 6, creating the
      // entry for a code the setup did not list.
      setup_.vcp[code].value = static_cast<std::uint16_t>(writeData[5] << 8 | writeData[6]);
    }
  } else if (written) {
    // Any other non-empty write cancels a pending reply.
    pendingReply_.clear();
  }
  // The handshake delay is charged as a bus wait between the write and the read.
  bus_.Wait(std::chrono::milliseconds(handshakeDelayMs));
  if (wanted) {
    // Nothing asked, or a spoilt reply: the DDC/CI null message.
    std::vector<std::uint8_t> reply = pendingReply_;
    if (reply.empty() || effect.kind == Effect::BadReply) reply = {0x6E, 0x80, 0xBE};
    // The whole buffer is zeroed first, so a reply shorter than asked leaves zeros after it; each
    // reply can be read only once.
    std::fill_n(readBuffer, wanted, 0);
    std::copy_n(reply.begin(), std::min(wanted, reply.size()), readBuffer);
    pendingReply_.clear();
  }
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::SetSpeed(int port, int speedKhz, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("SetSpeed", "port=" + std::to_string(port) + " khz=" + std::to_string(speedKhz));
  const Effect effect = Spoil("SetSpeed", true);
  if (auto early = Gate(bus_, effect, Refuse(false), {3, 0})) return Answer(*early, error);
  // A non-positive speed answers no-answer after its bytes have been charged. Otherwise later
  // transfers are timed at the new speed.
  if (speedKhz <= 0) return Answer(kNoAnswer, error);
  bus_.SetSpeedKhz(speedKhz);
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress,
                                    const std::uint8_t* data, std::uint16_t length, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("WriteBytes", "dev=" + Hex(deviceAddress, 2) + " reg=" + Hex(registerAddress, 2) + " [" +
                           Bytes(data, data ? length : 0) + "]");
  const Effect effect = Spoil("WriteBytes", true);
  if (auto early = Gate(bus_, effect, Refuse(false), {2u + (data ? length : 0u), 0})) return Answer(*early, error);
  if (!data) return Answer(kNoAnswer, error);
  // The device address is the high byte of the key and the register the low byte. The register
  // wraps within 0 to 255, so 4 bytes from 0xFE go to 0xFE, 0xFF, 0x00 and 0x01.
  for (std::uint16_t i = 0; i < length; ++i)
    i2cRegisters_[static_cast<std::uint16_t>(deviceAddress << 8 | ((registerAddress + i) & 0xFF))] = data[i];
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, std::uint8_t* buffer,
                                   std::uint16_t length, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ReadBytes", "dev=" + Hex(deviceAddress, 2) + " reg=" + Hex(registerAddress, 2) +
                          " len=" + std::to_string(length));
  const Effect effect = Spoil("ReadBytes", true);
  if (auto early = Gate(bus_, effect, Refuse(false), {4, length})) return Answer(*early, error);
  if (!buffer) return Answer(kNoAnswer, error);
  for (std::uint16_t i = 0; i < length; ++i) {
    const auto it = i2cRegisters_.find(static_cast<std::uint16_t>(deviceAddress << 8 | ((registerAddress + i) & 0xFF)));
    // A register never written reads 0xFF.
    buffer[i] = it == i2cRegisters_.end() ? 0xFF : it->second;
  }
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspReadSram(std::uint16_t address, std::uint8_t* value, int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPReadSRAM", "addr=" + Hex(address, 4) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPReadSRAM", true, true);
  if (auto early = Gate(bus_, effect, Refuse(true), {2, 1})) return Answer(*early, error);
  const auto it = sram_.find(SramAddress(address));
  // SRAM that was never written reads 0.
  const std::uint8_t byte = it == sram_.end() ? 0 : it->second;
  // A bad reply hands back the inverted byte, so 0x5A reads as 0xA5.
  if (value) *value = effect.kind == Effect::BadReply ? static_cast<std::uint8_t>(~byte) : byte;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspWriteSram(std::uint16_t address, std::uint8_t value, int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPWriteSRAM", "addr=" + Hex(address, 4) + " value=" + Hex(value, 2) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPWriteSRAM", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {3, 0})) return Answer(*early, error);
  sram_[SramAddress(address)] = value;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspChipErase(int timing, int* error) {
  World& world = World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPChipErase", "timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPChipErase", true);
  // The erase waits as long as its caller allows.
  if (auto early = Gate(bus_, effect, Refuse(true), {0, 0}, std::chrono::milliseconds(timing)))
    return Answer(*early, error);
  // A hit on nvt.flash_write skips the erase but still answers as if it had been done.
  if (!world.TheFaults().Hit("nvt.flash_write")) flash_.EraseChip();
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, int timing, int* error) {
  World& world = World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPBlockErase", "first=" + std::to_string(firstBlock) + " last=" + std::to_string(lastBlock) +
                              " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPBlockErase", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {2, 0})) return Answer(*early, error);
  if (lastBlock < firstBlock) return Answer(kNoAnswer, error);
  constexpr std::uint32_t kBlock = 65536;
  // Blocks are 64 KiB, so blocks 1 to 2 erase 128 KiB starting at 0x10000.
  const std::uint32_t count = lastBlock - firstBlock + 1u;
  // A flash_write hit skips the erase silently; otherwise a range that flash_ refuses answers
  // no-answer.
  if (!world.TheFaults().Hit("nvt.flash_write") &&
      !flash_.Erase(firstBlock * kBlock, count * kBlock))
    return Answer(kNoAnswer, error);
  return Answer(Final(effect), error);
}

// Shared by the page-write calls, which already hold the lock. family500 chooses between the
// 500-family and the standard boot code, and a call for the wrong family or without data answers
// no-answer.
std::uint8_t NvtLibrary::WriteFlash(const char* call, std::uint32_t address, const std::uint8_t* data,
                                    std::size_t length, bool family500, int* error, int* error2, bool* taken) {
  World& world = World::Get();
  const Effect effect = Spoil(call, true);
  // The command word, then the page number or (500 family) the address.
  const std::size_t arguments = family500 ? 6 : 4;
  if (auto early = Gate(bus_, effect, Refuse(true), {arguments + length, 0})) return Answer(*early, error, error2);
  if (Is500Family(setup_.mcuId) != family500 || !data) return Answer(kNoAnswer, error, error2);
  // Over the AMD driver the boot code writes pages only in page-write mode.
  const bool amd = connected_ == kAmdPlatform;
  if (amd && !(multiFunction_ & kPageWriteModeBit)) return Answer(kNoAnswer, error, error2);
  // taken is set as soon as the boot code accepts the page, before programming, so a page the
  // flash then rejects still counts as taken.
  if (taken) *taken = true;
  if (!world.TheFaults().Hit("nvt.flash_write") &&
      !flash_.Program(address, {data, length}))
    return Answer(kNoAnswer, error, error2);
  return Answer(Final(effect), error, error2);
}

std::uint8_t NvtLibrary::IspWritePage(std::uint16_t cmdAddr, std::uint16_t page, const std::uint8_t* data,
                                      int timing, int* error, int* error2) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPWritePage", "cmd=" + Hex(cmdAddr, 4) + " page=" + Hex(page, 4) + " timing=" + std::to_string(timing) +
                             " sum=" + Hex(data ? Sum16({data, kPageSize}) : 0, 4));
  // The 16-bit sum of the 512 bytes is recorded; the flash address is the page number times 256.
  return WriteFlash("ISPWritePage", std::uint32_t{page} * 256, data, kPageSize, false, error, error2);
}

std::uint8_t NvtLibrary::Isp870aWritePage(std::uint16_t cmdAddr, std::uint16_t page, const std::uint8_t* data,
                                          int timing, int* error, int* error2) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISP_870A_WritePage", "cmd=" + Hex(cmdAddr, 4) + " page=" + Hex(page, 4) +
                                   " timing=" + std::to_string(timing));
  return WriteFlash("ISP_870A_WritePage", std::uint32_t{page} * 256, data, kPageSize, false, error, error2);
}

std::uint8_t NvtLibrary::Isp500WritePage(std::uint16_t cmdAddr, std::uint32_t address, const std::uint8_t* data,
                                         int timing, int* error, int* error2) {
  World::Get();
  std::lock_guard lock(mutex_);
  // Over AMD one call carries 128 bytes: the four pieces sent to one page's
  // address fill that page in order. A piece to another address, a fifth
  // piece, or a piece after any other call starts the page again.
  const bool inPieces = connected_ == kAmdPlatform;
  const std::size_t length = inPieces ? kAmdChunkSize : kPageSize;
  Record("ISP_500WritePage", "cmd=" + Hex(cmdAddr, 4) + " addr=" + Hex(address, 6) + " timing=" +
                                 std::to_string(timing) + " sum=" + Hex(data ? Sum16({data, length}) : 0, 4));
  // Other platforms send the page whole, to its own address.
  if (!inPieces) return WriteFlash("ISP_500WritePage", address, data, length, true, error, error2);
  if (piecesTaken_ == 0 || pieceAddress_ != address || piecesTaken_ == kPageSize / kAmdChunkSize) {
    pieceAddress_ = address;
    piecesTaken_ = 0;
  }
  // Piece n goes n times 128 bytes past the page address, so the third piece sent to 0x4000 lands
  // at 0x4100.
  const auto target = static_cast<std::uint32_t>(address + piecesTaken_ * kAmdChunkSize);
  bool taken = false;
  const std::uint8_t result = WriteFlash("ISP_500WritePage", target, data, length, true, error, error2, &taken);
  // A piece the boot code did not take leaves the page to be sent again from its start.
  piecesTaken_ = taken ? piecesTaken_ + 1 : 0;
  return result;
}

std::uint8_t NvtLibrary::IspGetPage(std::uint8_t mode, std::uint16_t page, std::uint8_t* buffer, int timing,
                                    int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPGetPage", "mode=" + std::to_string(mode) + " page=" + Hex(page, 4) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPGetPage", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {3, kPageSize})) return Answer(*early, error);
  // Accepts only the standard family; mode and timing are recorded but change nothing.
  if (Is500Family(setup_.mcuId) || !buffer || !flash_.Read(std::uint32_t{page} * 256, {buffer, kPageSize}))
    return Answer(kNoAnswer, error);
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::Isp500GetPage(std::uint8_t mode, std::uint32_t address, std::uint8_t* buffer, int timing,
                                       int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISP_500GetPage", "mode=" + std::to_string(mode) + " addr=" + Hex(address, 6) +
                               " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISP_500GetPage", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {5, kPageSize})) return Answer(*early, error);
  // Accepts only the 500 family, and reads 512 bytes from the address as given.
  if (!Is500Family(setup_.mcuId) || !buffer || !flash_.Read(address, {buffer, kPageSize}))
    return Answer(kNoAnswer, error);
  return Answer(Final(effect), error);
}

// Sums one 512-byte page read from the flash. A bad reply answers the bitwise complement, so
// 0xFE00 becomes 0x01FF.
std::uint8_t NvtLibrary::PageChecksum(const char* call, std::uint32_t address, std::uint16_t* checksum,
                                      bool family500, int* error, int* error2) {
  const Effect effect = Spoil(call, true, true);
  if (auto early = Gate(bus_, effect, Refuse(true), {family500 ? 4u : 2u, 2})) return Answer(*early, error, error2);
  std::vector<std::uint8_t> page(kPageSize);
  if (Is500Family(setup_.mcuId) != family500 || !checksum || !flash_.Read(address, page))
    return Answer(kNoAnswer, error, error2);
  const std::uint16_t sum = Sum16(page);
  *checksum = effect.kind == Effect::BadReply ? static_cast<std::uint16_t>(~sum) : sum;
  return Answer(Final(effect), error, error2);
}

std::uint8_t NvtLibrary::IspGetChecksum(std::uint16_t page, std::uint16_t* checksum, int timing, int* error,
                                        int* error2) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPGetChecksum", "page=" + Hex(page, 4) + " timing=" + std::to_string(timing));
  // The standard boot code names a page by its number, as its page writes do.
  return PageChecksum("ISPGetChecksum", std::uint32_t{page} * 256, checksum, false, error, error2);
}

std::uint8_t NvtLibrary::Isp500GetChecksum(std::uint32_t address, std::uint16_t* checksum, int timing, int* error,
                                           int* error2) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISP_500GetChecksum", "addr=" + Hex(address, 6) + " timing=" + std::to_string(timing));
  return PageChecksum("ISP_500GetChecksum", address, checksum, true, error, error2);
}

std::uint8_t NvtLibrary::IspSetExtendAddr(std::uint16_t address, int timing, int* error, int* error2) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPSetExtendAddr", "addr=" + Hex(address, 4) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPSetExtendAddr", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {2, 0})) return Answer(*early, error, error2);
  // This sets the high 16 bits that ISPReadSRAM and ISPWriteSRAM use. Entering or leaving ISP mode
  // clears it.
  extendAddress_ = address;
  return Answer(Final(effect), error, error2);
}

std::uint8_t NvtLibrary::IspGetVersion(std::uint8_t* version, int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPGetVersion", "timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPGetVersion", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {0, 1})) return Answer(*early, error);
  if (version) *version = setup_.ispVersion;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspSetMultiFunc(std::uint8_t value, int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPSetMultiFunc", "value=" + Hex(value, 2) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPSetMultiFunc", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {1, 0})) return Answer(*early, error);
  // Bit 0x20 allows page writes over AMD. Entering or leaving ISP mode clears the value.
  multiFunction_ = value;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspSpiCmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength,
                                   int timing, int* error) {
  World& world = World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPSPICmd", "[" + Bytes(buffer, buffer ? writeLength : 0) + "] read=" + std::to_string(readLength) +
                          " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPSPICmd", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {writeLength, readLength})) return Answer(*early, error);
  if (!buffer || writeLength == 0) return Answer(kNoAnswer, error);
  const std::uint8_t opcode = buffer[0];
  // Only these opcodes can be skipped by a nvt.flash_write hit, which leaves the answer all 0xFF.
  const bool changesArray = opcode == 0x02 || opcode == 0x20 || opcode == 0x52 || opcode == 0xD8 ||
                            opcode == 0x60 || opcode == 0xC7;
  std::vector<std::uint8_t> answer(readLength, 0xFF);
  if (!(changesArray && world.TheFaults().Hit("nvt.flash_write")))
    answer = flash_.Command({buffer, writeLength}, readLength);
  // The answer lands in the scaler's SPI window and at the buffer's start.
  for (std::size_t i = 0; i < answer.size(); ++i) sram_[kSpiAnswerWindow + i] = answer[i];
  // The answer overwrites the start of the caller's buffer, where the command was.
  std::copy(answer.begin(), answer.end(), buffer);
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspSetPort3(std::uint8_t value, int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPSetPort3", "value=" + Hex(value, 2) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPSetPort3", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {1, 0})) return Answer(*early, error);
  port3_ = value;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspGetPort3(std::uint8_t* value, int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPGetPort3", "timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISPGetPort3", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {0, 1})) return Answer(*early, error);
  if (value) *value = port3_;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::IspSetIspMode(int mode, std::uint16_t* mcuId, std::uint8_t* buffer,
                                       std::uint8_t bufferLength, int handshakeDelayMs, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("ISPSetISPMode", "mode=" + std::to_string(mode) + " [" + Bytes(buffer, buffer ? bufferLength : 0) +
                              "] delay=" + std::to_string(handshakeDelayMs));
  const Effect effect = Spoil("ISPSetISPMode", true);
  // The mode and the buffer out, the MCU id back on entering.
  const Wire wire{1u + (buffer ? bufferLength : 0u), mode == 1 ? 2u : 0u};
  if (auto early = Gate(bus_, effect, Refuse(false), wire)) return Answer(*early, error);
  // Only 0 (leave) and 1 (enter) are modes; any other value answers no-answer after its bytes have
  // been charged.
  if (mode != 0 && mode != 1) return Answer(kNoAnswer, error);
  bus_.Wait(std::chrono::milliseconds(handshakeDelayMs));
  inIsp_ = mode == 1;
  // Entering or leaving clears the multi-function value and the extend address, so both must be
  // set again after each change of mode.
  multiFunction_ = 0;
  extendAddress_ = 0;
  // The MCU id is handed back only on entering.
  if (mode == 1 && mcuId) *mcuId = setup_.mcuId;
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::Isp500SectorErase(std::uint32_t address, int timing, int* error) {
  World& world = World::Get();
  std::lock_guard lock(mutex_);
  Record("ISP_500SectorErase", "addr=" + Hex(address, 6) + " timing=" + std::to_string(timing));
  const Effect effect = Spoil("ISP_500SectorErase", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {4, 0})) return Answer(*early, error);
  if (!Is500Family(setup_.mcuId)) return Answer(kNoAnswer, error);
  if (!world.TheFaults().Hit("nvt.flash_write") &&
      !flash_.Erase(address & ~0xFFFu, 4096))
    return Answer(kNoAnswer, error);
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::WriteBuffer500(std::uint32_t address, const std::uint8_t* data, std::uint16_t length,
                                        int timing, int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("500WriteBuffer", "addr=" + Hex(address, 6) + " len=" + std::to_string(length) +
                               " timing=" + std::to_string(timing));
  const Effect effect = Spoil("500WriteBuffer", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {6u + (data ? length : 0u), 0})) return Answer(*early, error);
  if (!data) return Answer(kNoAnswer, error);
  // Writes to SRAM at the full 32-bit address given, without the extend address.
  for (std::uint16_t i = 0; i < length; ++i) sram_[address + i] = data[i];
  return Answer(Final(effect), error);
}

std::uint8_t NvtLibrary::ReadBuffer500(std::uint32_t address, std::uint8_t* buffer, std::uint16_t length, int timing,
                                       int* error) {
  World::Get();
  std::lock_guard lock(mutex_);
  Record("500ReadBuffer", "addr=" + Hex(address, 6) + " len=" + std::to_string(length) +
                              " timing=" + std::to_string(timing));
  const Effect effect = Spoil("500ReadBuffer", true);
  if (auto early = Gate(bus_, effect, Refuse(true), {6, length})) return Answer(*early, error);
  if (!buffer) return Answer(kNoAnswer, error);
  for (std::uint16_t i = 0; i < length; ++i) {
    const auto it = sram_.find(address + i);
    // SRAM that was never written reads 0.
    buffer[i] = it == sram_.end() ? 0 : it->second;
  }
  return Answer(Final(effect), error);
}

int NvtLibrary::ModuleLoads() const {
  std::lock_guard lock(mutex_);
  return loads_;
}

int NvtLibrary::ModuleUnloads() const {
  std::lock_guard lock(mutex_);
  return unloads_;
}

bool NvtLibrary::ModuleLoaded() const {
  std::lock_guard lock(mutex_);
  // Counts as loaded while more attaches than detaches have been seen.
  return loads_ > unloads_;
}

int NvtLibrary::ConnectedPlatform() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

bool NvtLibrary::InIspMode() const {
  std::lock_guard lock(mutex_);
  return inIsp_;
}

std::uint8_t NvtLibrary::MultiFunction() const {
  std::lock_guard lock(mutex_);
  return multiFunction_;
}

int NvtLibrary::SpeedKhz() const {
  std::lock_guard lock(mutex_);
  return bus_.SpeedKhz();
}

BusAccount NvtLibrary::Bus() const {
  std::lock_guard lock(mutex_);
  return bus_.Account();
}

// Takes the full banked address, with the extend address already in the high 16 bits.
std::uint8_t NvtLibrary::Sram(std::uint32_t bankedAddress) const {
  std::lock_guard lock(mutex_);
  const auto it = sram_.find(bankedAddress);
  return it == sram_.end() ? 0 : it->second;
}

std::uint8_t NvtLibrary::FlashStatus() const {
  std::lock_guard lock(mutex_);
  return flash_.Status();
}

std::vector<std::uint8_t> NvtLibrary::FlashContent() const {
  std::lock_guard lock(mutex_);
  return flash_.Content();
}

}  // namespace sim
