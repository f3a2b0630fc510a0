/*
 * Binds a dynamically loaded I2C library and wraps each of its calls with logging. Load opens the
 * module with LoadLibraryA and Bind looks up every entry by its exported name. The module is kept
 * only when deviceConnect and ddcciCmd both resolved; otherwise Unload drops it again. Most
 * wrappers log their arguments and go through Invoke, which calls the entry only when it is bound
 * and treats 0 as success. DeviceConnect and SetSpeed check their entry themselves. Unload frees
 * the module and clears every entry and the platform id, so no wrapper reaches the library again
 * until Load succeeds.
 */
#include "writer/transport/nvt_i2c_dll.h"

#include "writer/core/hex.h"
#include "writer/core/logger.h"

namespace writer::transport {

namespace {

using core::Hex;

// Takes long long so the uint8_t, uint16_t and int values logged here all go through one
// std::to_string overload and print as decimal numbers.
std::string Num(long long value) { return std::to_string(value); }

// One library call with its outcome logged. An empty entry answers 1 (and
// sets the error outputs to 1) without calling anything.
template <typename Call, typename Value>
std::uint8_t Invoke(const std::string& prefix, const char* notLoadedText, bool bound, int* error, int* error2,
                    Call&& call, Value&& successDetail) {
  auto& log = core::Log();
  if (!bound) {
    log.Error(prefix + notLoadedText);
    if (error) *error = 1;
    if (error2) *error2 = 1;
    return 1;
  }
  const std::uint8_t result = call();
  if (result == 0) {
    // successDetail runs only after a successful call, so it can format outputs the call has just
    // filled, such as a read byte or a checksum; on failure those outputs are never printed.
    log.Debug(prefix + "success" + successDetail());
  } else {
    // Failure logs the raw result together with the error outputs as they stand after the call. A
    // null error prints as 0, and a null error2 drops its part of the message entirely.
    log.Debug(prefix + "failed, result: " + Num(result) + ", error: " + Num(error ? *error : 0) +
              (error2 ? ", error2: " + Num(*error2) : std::string()));
  }
  return result;
}

// Shortcut for wrappers that add nothing on success: it supplies the generic not-loaded text and a
// detail that yields an empty string.
template <typename Call>
std::uint8_t Invoke(const std::string& prefix, bool bound, int* error, int* error2, Call&& call) {
  return Invoke(prefix, "function not loaded", bound, error, error2, std::forward<Call>(call),
                [] { return std::string(); });
}

// GetProcAddress answers null for a name the module does not export, so a missing entry is stored
// as empty rather than keeping an older pointer. Fn is deduced from the field, which gives the
// cast its target type.
template <typename Fn>
void BindOne(HMODULE module, const char* name, Fn& entry) {
  entry = reinterpret_cast<Fn>(GetProcAddress(module, name));
}

}  // namespace

bool NvtI2cDll::Load(const std::string& fileName) {
  auto& log = core::Log();
  log.Debug("NvtI2cDll::Load() - path: " + fileName);
  // A second Load returns true at once without looking at fileName, so it cannot switch to another
  // library until Unload runs.
  if (module_) {
    log.Debug("NvtI2cDll::Load() - already loaded");
    return true;
  }
  module_ = LoadLibraryA(fileName.c_str());
  if (!module_) {
    log.Error("NvtI2cDll::Load() - LoadLibraryA failed, path: " + fileName +
              ", error: " + std::to_string(::GetLastError()));
    return false;
  }
  log.Debug("NvtI2cDll::Load() - DLL handle acquired, loading functions");
  Bind();
  // Only these two entries are required. Without either one, Unload undoes the partly bound state,
  // so IsLoaded stays false and every entry is empty again.
  if (!fn_.deviceConnect || !fn_.ddcciCmd) {
    log.Error(std::string("NvtI2cDll::Load() - critical functions not found (deviceConnect: ") +
              (fn_.deviceConnect ? "OK" : "MISSING") + ", ddcciCmd: " + (fn_.ddcciCmd ? "OK" : "MISSING") + ")");
    Unload();
    return false;
  }
  // The version entry is optional; the version is logged as four hex digits, and as 0 when the
  // entry is missing.
  log.Info("NvtI2cDll::Load() - success, version: 0x" + Hex(fn_.getVersion ? fn_.getVersion() : 0, 4));
  return true;
}

// Resolves 29 exported names into fn_, one per field, and must run only after module_ holds a
// loaded module, as Load ensures. A name the module does not export leaves its field empty, and
// the wrappers report that as not loaded.
void NvtI2cDll::Bind() {
  BindOne(module_, "NVTI2C_GetVersion", fn_.getVersion);
  BindOne(module_, "NVTI2C_Open", fn_.open);
  BindOne(module_, "NVTI2C_Close", fn_.close);
  BindOne(module_, "NVTI2C_DEVICEConnect", fn_.deviceConnect);
  BindOne(module_, "NVTI2C_DDCCICmd", fn_.ddcciCmd);
  BindOne(module_, "NVTI2C_SetSpeed", fn_.setSpeed);
  BindOne(module_, "NVTI2C_WriteBytes", fn_.writeBytes);
  BindOne(module_, "NVTI2C_ReadBytes", fn_.readBytes);
  BindOne(module_, "NVTI2C_ISPReadSRAM", fn_.ispReadSram);
  BindOne(module_, "NVTI2C_ISPWriteSRAM", fn_.ispWriteSram);
  BindOne(module_, "NVTI2C_ISPChipErase", fn_.ispChipErase);
  BindOne(module_, "NVTI2C_ISPBlockErase", fn_.ispBlockErase);
  BindOne(module_, "NVTI2C_ISPWritePage", fn_.ispWritePage);
  BindOne(module_, "NVTI2C_ISPGetPage", fn_.ispGetPage);
  BindOne(module_, "NVTI2C_ISPGetChecksum", fn_.ispGetChecksum);
  BindOne(module_, "NVTI2C_ISPSetExtendAddr", fn_.ispSetExtendAddr);
  BindOne(module_, "NVTI2C_ISPGetVersion", fn_.ispGetVersion);
  BindOne(module_, "NVTI2C_ISPSetMultiFunc", fn_.ispSetMultiFunc);
  BindOne(module_, "NVTI2C_ISPSPICmd", fn_.ispSpiCmd);
  BindOne(module_, "NVTI2C_ISPSetPort3", fn_.ispSetPort3);
  BindOne(module_, "NVTI2C_ISPGetPort3", fn_.ispGetPort3);
  BindOne(module_, "NVTI2C_ISPSetISPMode", fn_.ispSetIspMode);
  BindOne(module_, "NVTI2C_ISP_500SectorErase", fn_.isp500SectorErase);
  BindOne(module_, "NVTI2C_ISP_500WritePage", fn_.isp500WritePage);
  BindOne(module_, "NVTI2C_ISP_500GetPage", fn_.isp500GetPage);
  BindOne(module_, "NVTI2C_ISP_500GetChecksum", fn_.isp500GetChecksum);
  BindOne(module_, "NVTI2C_500WriteBuffer", fn_.writeBuffer500);
  BindOne(module_, "NVTI2C_500ReadBuffer", fn_.readBuffer500);
  BindOne(module_, "NVTI2C_ISP_870A_WritePage", fn_.isp870aWritePage);
}

void NvtI2cDll::Unload() {
  auto& log = core::Log();
  log.Debug("NvtI2cDll::Unload()");
  // FreeLibrary runs only when a module is held; with none, Unload only resets the state below.
  if (module_) {
    FreeLibrary(module_);
    log.Info("NvtI2cDll::Unload() - DLL unloaded");
  }
  // Clearing the entries together with the handle means no pointer into the freed module can be
  // called later. The destructor relies on this same reset.
  module_ = nullptr;
  platformId_ = 0;
  fn_ = Entries{};
}

// Open and Close do nothing, and log nothing, when their entry is missing, unlike the other
// wrappers.
void NvtI2cDll::Open() {
  if (fn_.open) fn_.open(0);
}

void NvtI2cDll::Close() {
  if (fn_.close) fn_.close();
}

// Has no error output, so a missing entry only logs and answers 1. Success here is not 0: the
// result is compared with the platform id that was passed in.
std::uint8_t NvtI2cDll::DeviceConnect(std::uint8_t platformId, std::uint8_t* buffer, std::uint8_t* displayPort,
                                      int flag) {
  const std::string prefix = "NvtI2cDll::DeviceConnect() - ";
  auto& log = core::Log();
  log.Debug(prefix + "platformId: " + Num(platformId) + ", flag: " + Num(flag));
  if (!fn_.deviceConnect) {
    log.Error(prefix + "deviceConnect_ not loaded");
    return 1;
  }
  // The library answers the platform id when it reached the display.
  const std::uint8_t result = fn_.deviceConnect(platformId, buffer, displayPort, flag);
  // displayPort is read only for the success log, and only when it is non-null.
  if (result == platformId)
    log.Debug(prefix + "success, displayPort: " + Num(displayPort ? *displayPort : 0));
  else
    log.Debug(prefix + "failed, result: " + Num(result));
  return result;
}

std::uint8_t NvtI2cDll::DDCCICmd(const std::uint8_t* writeData, int writeLength, std::uint8_t* readBuffer,
                                 int readLength, int handshakeDelayMs, int* error) {
  const std::string prefix = "NvtI2cDll::DDCCICmd() - ";
  core::Log().Debug(prefix + "writeLen: " + Num(writeLength) + ", readLen: " + Num(readLength) +
                    ", delayMs: " + Num(handshakeDelayMs));
  // Passes null for error2, so a missing entry sets only error to 1, and the log uses this
  // wrapper's own not-loaded text.
  return Invoke(
      prefix, "ddcciCmd_ not loaded", fn_.ddcciCmd != nullptr, error, nullptr,
      [&] { return fn_.ddcciCmd(writeData, writeLength, readBuffer, readLength, handshakeDelayMs, error); },
      [] { return std::string(); });
}

std::uint8_t NvtI2cDll::SetSpeed(int port, int speedKhz, int* error) {
  const std::string prefix = "NvtI2cDll::SetSpeed() - ";
  auto& log = core::Log();
  log.Debug(prefix + "port: " + Num(port) + ", speedKhz: " + Num(speedKhz));
  // Handles the missing entry itself so that success logs at Info and failure at Warning, rather
  // than both at Debug as Invoke does.
  if (!fn_.setSpeed) {
    log.Error(prefix + "setSpeed_ not loaded");
    if (error) *error = 1;
    return 1;
  }
  const std::uint8_t result = fn_.setSpeed(port, speedKhz, error);
  if (result == 0)
    log.Info(prefix + "success, speed set to " + Num(speedKhz));
  else
    log.Warning(prefix + "failed, result: " + Num(result));
  return result;
}

// length is 16-bit, so one call can pass at most 65535 bytes.
std::uint8_t NvtI2cDll::WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress,
                                   const std::uint8_t* data, std::uint16_t length, int* error) {
  const std::string prefix = "NvtI2cDll::WriteBytes() - ";
  core::Log().Debug(prefix + "devAddr: 0x" + Hex(deviceAddress, 2) + ", regAddr: 0x" + Hex(registerAddress, 2) +
                    ", len: " + Num(length));
  return Invoke(prefix, fn_.writeBytes != nullptr, error, nullptr,
                [&] { return fn_.writeBytes(deviceAddress, registerAddress, data, length, error); });
}

std::uint8_t NvtI2cDll::ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, std::uint8_t* buffer,
                                  std::uint16_t length, int* error) {
  const std::string prefix = "NvtI2cDll::ReadBytes() - ";
  core::Log().Debug(prefix + "devAddr: 0x" + Hex(deviceAddress, 2) + ", regAddr: 0x" + Hex(registerAddress, 2) +
                    ", len: " + Num(length));
  return Invoke(prefix, fn_.readBytes != nullptr, error, nullptr,
                [&] { return fn_.readBytes(deviceAddress, registerAddress, buffer, length, error); });
}

std::uint8_t NvtI2cDll::ISPReadSRAM(std::uint16_t address, std::uint8_t* value, int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPReadSRAM() - ";
  core::Log().Debug(prefix + "addr: 0x" + Hex(address) + ", timing: " + Num(timing));
  // The success log adds the byte that was read, or 0 when value is null.
  return Invoke(
      prefix, "function not loaded", fn_.ispReadSram != nullptr, error, nullptr,
      [&] { return fn_.ispReadSram(address, value, timing, error); },
      [&] { return ", value: 0x" + Hex(value ? *value : 0, 2); });
}

std::uint8_t NvtI2cDll::ISPWriteSRAM(std::uint16_t address, std::uint8_t value, int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPWriteSRAM() - ";
  core::Log().Debug(prefix + "addr: 0x" + Hex(address) + ", value: 0x" + Hex(value, 2) + ", timing: " + Num(timing));
  return Invoke(prefix, fn_.ispWriteSram != nullptr, error, nullptr,
                [&] { return fn_.ispWriteSram(address, value, timing, error); });
}

std::uint8_t NvtI2cDll::ISPChipErase(int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPChipErase() - ";
  core::Log().Debug(prefix + "timing: " + Num(timing));
  return Invoke(prefix, fn_.ispChipErase != nullptr, error, nullptr, [&] { return fn_.ispChipErase(timing, error); });
}

std::uint8_t NvtI2cDll::ISPBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPBlockErase() - ";
  core::Log().Debug(prefix + "startBlock: " + Num(firstBlock) + ", endBlock: " + Num(lastBlock) +
                    ", timing: " + Num(timing));
  return Invoke(prefix, fn_.ispBlockErase != nullptr, error, nullptr,
                [&] { return fn_.ispBlockErase(firstBlock, lastBlock, timing, error); });
}

std::uint8_t NvtI2cDll::ISPWritePage(std::uint16_t cmdAddr, std::uint16_t page, const std::uint8_t* data,
                                     int timing, int* error, int* error2) {
  const std::string prefix = "NvtI2cDll::ISPWritePage() - ";
  core::Log().Debug(prefix + "cmdAddr: 0x" + Hex(cmdAddr) + ", page: 0x" + Hex(page) + ", timing: " + Num(timing));
  // Both error outputs are passed through: a missing entry sets each non-null one to 1, and both
  // appear in a failure log.
  return Invoke(prefix, fn_.ispWritePage != nullptr, error, error2,
                [&] { return fn_.ispWritePage(cmdAddr, page, data, timing, error, error2); });
}

std::uint8_t NvtI2cDll::ISPGetPage(std::uint8_t newMode, std::uint16_t page, std::uint8_t* buffer, int timing,
                                   int* error) {
  const std::string prefix = "NvtI2cDll::ISPGetPage() - ";
  core::Log().Debug(prefix + "newMode: " + Num(newMode) + ", page: 0x" + Hex(page) + ", timing: " + Num(timing));
  return Invoke(prefix, fn_.ispGetPage != nullptr, error, nullptr,
                [&] { return fn_.ispGetPage(newMode, page, buffer, timing, error); });
}

std::uint8_t NvtI2cDll::ISPGetChecksum(std::uint16_t address, std::uint16_t* checksum, int timing, int* error,
                                       int* error2) {
  const std::string prefix = "NvtI2cDll::ISPGetChecksum() - ";
  core::Log().Debug(prefix + "addr: 0x" + Hex(address) + ", timing: " + Num(timing));
  // The checksum is logged only on success, as four hex digits, and as 0 when checksum is null.
  return Invoke(
      prefix, "function not loaded", fn_.ispGetChecksum != nullptr, error, error2,
      [&] { return fn_.ispGetChecksum(address, checksum, timing, error, error2); },
      [&] { return ", checksum: 0x" + Hex(checksum ? *checksum : 0, 4); });
}

std::uint8_t NvtI2cDll::ISPSetExtendAddr(std::uint16_t address, int timing, int* error, int* error2) {
  const std::string prefix = "NvtI2cDll::ISPSetExtendAddr() - ";
  core::Log().Debug(prefix + "addr: 0x" + Hex(address) + ", timing: " + Num(timing));
  // Carries error2 like ISPWritePage, so a missing entry sets both outputs.
  return Invoke(prefix, fn_.ispSetExtendAddr != nullptr, error, error2,
                [&] { return fn_.ispSetExtendAddr(address, timing, error, error2); });
}

std::uint8_t NvtI2cDll::ISPGetVersion(std::uint8_t* version, int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPGetVersion() - ";
  core::Log().Debug(prefix + "timing: " + Num(timing));
  // The success log shows the version byte, or 0 when version is null.
  return Invoke(
      prefix, "function not loaded", fn_.ispGetVersion != nullptr, error, nullptr,
      [&] { return fn_.ispGetVersion(version, timing, error); },
      [&] { return ", version: 0x" + Hex(version ? *version : 0, 2); });
}

std::uint8_t NvtI2cDll::ISPSetMultiFunc(std::uint8_t value, int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPSetMultiFunc() - ";
  core::Log().Debug(prefix + "value: 0x" + Hex(value, 2) + ", timing: " + Num(timing));
  return Invoke(prefix, fn_.ispSetMultiFunc != nullptr, error, nullptr,
                [&] { return fn_.ispSetMultiFunc(value, timing, error); });
}

std::uint8_t NvtI2cDll::ISPSPICmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength,
                                  int timing, int* error) {
  const std::string prefix = "NvtI2cDll::ISPSPICmd() - ";
  // The first buffer byte is logged only when buffer is non-null and writeLength is non-zero, so
  // an empty command never reads buffer.
  core::Log().Debug(prefix + "cmd: 0x" + Hex(buffer && writeLength ? buffer[0] : 0, 2) +
                    ", writeLen: " + Num(writeLength) + ", readLen: " + Num(readLength) + ", timing: " + Num(timing));
  return Invoke(prefix, fn_.ispSpiCmd != nullptr, error, nullptr,
                [&] { return fn_.ispSpiCmd(buffer, writeLength, readLength, timing, error); });
}

std::uint8_t NvtI2cDll::ISPSetISPMode(int mode, std::uint16_t* mcuId, std::uint8_t* buffer,
                                      std::uint8_t bufferLength, int handshakeDelayMs, int* error) {
  const std::string prefix = "NvtI2cDll::ISPSetISPMode() - ";
  core::Log().Debug(prefix + "nMode: " + Num(mode) + ", bufLen: " + Num(bufferLength) +
                    ", delayMs: " + Num(handshakeDelayMs));
  // mcuId is added to the success log only for mode 1; other modes add no detail.
  return Invoke(
      prefix, "function not loaded", fn_.ispSetIspMode != nullptr, error, nullptr,
      [&] { return fn_.ispSetIspMode(mode, mcuId, buffer, bufferLength, handshakeDelayMs, error); },
      [&] { return mode == 1 ? ", mcuId: 0x" + Hex(mcuId ? *mcuId : 0, 4) : std::string(); });
}

// The 500 variants take a 32-bit page or address where the base ISP wrappers take 16 bits; their
// logging and error handling are the same.
std::uint8_t NvtI2cDll::ISP500WritePage(std::uint16_t cmdAddr, std::uint32_t page, const std::uint8_t* data,
                                        int timing, int* error, int* error2) {
  const std::string prefix = "NvtI2cDll::ISP500WritePage() - ";
  core::Log().Debug(prefix + "cmdAddr: 0x" + Hex(cmdAddr) + ", page: 0x" + Hex(page) + ", timing: " + Num(timing));
  return Invoke(prefix, fn_.isp500WritePage != nullptr, error, error2,
                [&] { return fn_.isp500WritePage(cmdAddr, page, data, timing, error, error2); });
}

std::uint8_t NvtI2cDll::ISP500GetPage(std::uint8_t newMode, std::uint32_t page, std::uint8_t* buffer, int timing,
                                      int* error) {
  const std::string prefix = "NvtI2cDll::ISP500GetPage() - ";
  core::Log().Debug(prefix + "newMode: " + Num(newMode) + ", page: 0x" + Hex(page) + ", timing: " + Num(timing));
  return Invoke(prefix, fn_.isp500GetPage != nullptr, error, nullptr,
                [&] { return fn_.isp500GetPage(newMode, page, buffer, timing, error); });
}

std::uint8_t NvtI2cDll::ISP500GetChecksum(std::uint32_t address, std::uint16_t* checksum, int timing, int* error,
                                          int* error2) {
  const std::string prefix = "NvtI2cDll::ISP500GetChecksum() - ";
  core::Log().Debug(prefix + "addr: 0x" + Hex(address) + ", timing: " + Num(timing));
  return Invoke(
      prefix, "function not loaded", fn_.isp500GetChecksum != nullptr, error, error2,
      [&] { return fn_.isp500GetChecksum(address, checksum, timing, error, error2); },
      [&] { return ", checksum: 0x" + Hex(checksum ? *checksum : 0, 4); });
}

}  // namespace writer::transport
