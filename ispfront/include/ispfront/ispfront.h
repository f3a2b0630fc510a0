// IspFront's two exports and their result codes, for host programs.
#pragma once

#include <cstdint>

namespace ispfront {

// Asked for a fresh device object after the device was reset (RunIspCommandEx,
// communication type 6).
using DeviceReacquire = void* (*)();

// The command line is a wide text, or a value up to 0xFFFF naming a string
// resource of IspFront whose text is the command line.
using RunIspCommandFn = int (*)(const wchar_t* commandLine, void* device, void* ui1, void* ui2);
using RunIspCommandExFn = int (*)(const wchar_t* commandLine, void* device, void* ui1, void* ui2,
                                  DeviceReacquire reacquire);

// IspFrontResult: every other non-zero result is the engine export's own.
enum IspFrontResult : std::int32_t {
  kIspRefused = -1,  // empty, malformed or refused command line; no memory
  kIspSuccess = 0,
  kIspExportMissing = 6,           // the engine export the action needs
  kIspEngineUnavailable = 0xD67,   // IspEngine not loaded, or a required export missing
  kIspNoMemory = 0xD69,            // key-from-flash copy or boot-code step
  kIspBootTooManyBanks = 0xDA0,    // the boot file needs more than 512 banks
  kIspBootFileUnreadable = 0xDA1,  // the boot file cannot be read
  kIspNoDevice = 0x2B0D,           // the re-acquire callback gave no device object
  kIspSignFailed = 0x4002,
  kIspSignatureInvalid = 0x4003,
  kIspSignCheckUnavailable = 0x4004,  // SignCheck not loaded, or an export missing
};

}  // namespace ispfront
