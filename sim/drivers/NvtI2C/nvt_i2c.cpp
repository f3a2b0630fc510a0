// The simulated NvtI2C.dll: every export hands its call to the simulated PC's
// NT68-family scaler (sim::NvtLibrary), which fixes what each call means.
// Built without some exports (NVTI2C_NO_DDCCI_CMD, NVTI2C_NO_DEVICE_CONNECT,
// NVTI2C_REQUIRED_ONLY) for tests of incomplete libraries.
#include "vendor/nvt_i2c.h"

#include "sim/nvt_library.h"

namespace {

// Each export looks up sim::NvtLibrary::Get() afresh on every call, so this DLL keeps no state of
// its own between calls.
sim::NvtLibrary& Library() { return sim::NvtLibrary::Get(); }

// Nothing may leave an export, not even a failed allocation.
template <typename Result, typename Call>
Result Guarded(Result failure, Call&& call) {
  // Runs the call and returns its result, converted to Result. An exception of any type is
  // swallowed and turns into `failure`, so no exception can cross the C boundary into the caller.
  try {
    return call();
  } catch (...) {
    return failure;
  }
}

// This is the BYTE status that every BYTE export except NVTI2C_DEVICEConnect answers when the
// library call throws. Because its type is BYTE, Guarded deduces Result from it without an
// explicit template argument.
constexpr BYTE kFailure = 2;

}  // namespace

// Only process attach and detach reach the library. Thread attach and detach fall through and
// answer TRUE.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // If ModuleAttached throws, this answers FALSE. On DLL_PROCESS_ATTACH, Windows then fails the
  // load of the module. On detach, Windows ignores the answer.
  return Guarded<BOOL>(FALSE, [&] {
    if (reason == DLL_PROCESS_ATTACH) Library().ModuleAttached();
    if (reason == DLL_PROCESS_DETACH) Library().ModuleDetached();
    return TRUE;
  });
}

#ifndef NVTI2C_NO_DEVICE_CONNECT
// Unlike the other BYTE exports, this one answers 0 rather than kFailure when the library throws.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_DEVICEConnect(BYTE platformId, BYTE* buffer, BYTE* displayPort, int flag) {
  return Guarded<BYTE>(0, [&] { return Library().DeviceConnect(platformId, buffer, displayPort, flag); });
}
#endif

#ifndef NVTI2C_NO_DDCCI_CMD
// The write buffer, the read buffer, their lengths, the delay and the error pointer all pass
// through unchanged. This layer checks none of them for null or for range.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_DDCCICmd(const BYTE* writeData, int writeLength, BYTE* readBuffer,
                                            int readLength, int handshakeDelayMs, int* error) {
  return Guarded(kFailure, [&] {
    return Library().DdcciCmd(writeData, writeLength, readBuffer, readLength, handshakeDelayMs, error);
  });
}
#endif

#ifndef NVTI2C_REQUIRED_ONLY
// GetVersion answers a WORD, and 0 stands for the failure when the library throws.
NVTI2C_API WORD NVTI2C_CALL NVTI2C_GetVersion(void) {
  return Guarded<WORD>(0, [] { return Library().GetVersion(); });
}

// `reserved` is handed on as given, and its meaning rests with the library.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_Open(int reserved) {
  return Guarded(kFailure, [&] { return Library().Open(reserved); });
}

// Close takes no arguments, so its lambda captures nothing.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_Close(void) {
  return Guarded(kFailure, [] { return Library().Close(); });
}

// On a thrown exception this layer writes nothing through `error`. The caller sees only kFailure
// and whatever `*error` held before.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_SetSpeed(int port, int speedKhz, int* error) {
  return Guarded(kFailure, [&] { return Library().SetSpeed(port, speedKhz, error); });
}

// The BYTE device and register addresses and the WORD length go on unchanged. Any bound on
// `length` against `data` is left to the library.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_WriteBytes(BYTE deviceAddress, BYTE registerAddress, const BYTE* data,
                                              WORD length, int* error) {
  return Guarded(kFailure, [&] { return Library().WriteBytes(deviceAddress, registerAddress, data, length, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ReadBytes(BYTE deviceAddress, BYTE registerAddress, BYTE* buffer, WORD length,
                                             int* error) {
  return Guarded(kFailure, [&] { return Library().ReadBytes(deviceAddress, registerAddress, buffer, length, error); });
}

// The ISP exports from here on each take a `timing` value and an error out-pointer, and pass both
// straight through.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPReadSRAM(WORD address, BYTE* value, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspReadSram(address, value, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPWriteSRAM(WORD address, BYTE value, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspWriteSram(address, value, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPChipErase(int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspChipErase(timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPBlockErase(BYTE firstBlock, BYTE lastBlock, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspBlockErase(firstBlock, lastBlock, timing, error); });
}

// Some ISP calls take a second error out-pointer (`error2`), and both pointers go to the library
// in the same order.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPWritePage(WORD cmdAddr, WORD page, const BYTE* data, int timing, int* error,
                                                int* error2) {
  return Guarded(kFailure, [&] { return Library().IspWritePage(cmdAddr, page, data, timing, error, error2); });
}

// `newMode` and the WORD page number are forwarded as they are.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetPage(BYTE newMode, WORD page, BYTE* buffer, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspGetPage(newMode, page, buffer, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetChecksum(WORD address, WORD* checksum, int timing, int* error,
                                                  int* error2) {
  return Guarded(kFailure, [&] { return Library().IspGetChecksum(address, checksum, timing, error, error2); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetExtendAddr(WORD address, int timing, int* error, int* error2) {
  return Guarded(kFailure, [&] { return Library().IspSetExtendAddr(address, timing, error, error2); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetVersion(BYTE* version, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspGetVersion(version, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetMultiFunc(BYTE value, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspSetMultiFunc(value, timing, error); });
}

// The single buffer is passed non-const together with separate write and read lengths. How it is
// filled is up to IspSpiCmd.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSPICmd(BYTE* buffer, BYTE writeLength, BYTE readLength, int timing,
                                             int* error) {
  return Guarded(kFailure, [&] { return Library().IspSpiCmd(buffer, writeLength, readLength, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetPort3(BYTE value, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspSetPort3(value, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetPort3(BYTE* value, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().IspGetPort3(value, timing, error); });
}

// `mcuId` and `buffer` are out-pointers forwarded unchanged, and `bufferLength` is a BYTE, so it
// is at most 255.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetISPMode(int mode, WORD* mcuId, BYTE* buffer, BYTE bufferLength,
                                                 int handshakeDelayMs, int* error) {
  return Guarded(kFailure,
                 [&] { return Library().IspSetIspMode(mode, mcuId, buffer, bufferLength, handshakeDelayMs, error); });
}

// The _500 exports take DWORD addresses and pages where their ISP counterparts above take WORD
// ones.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500SectorErase(DWORD address, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().Isp500SectorErase(address, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500WritePage(WORD cmdAddr, DWORD page, const BYTE* data, int timing,
                                                    int* error, int* error2) {
  return Guarded(kFailure, [&] { return Library().Isp500WritePage(cmdAddr, page, data, timing, error, error2); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500GetPage(BYTE newMode, DWORD page, BYTE* buffer, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().Isp500GetPage(newMode, page, buffer, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500GetChecksum(DWORD address, WORD* checksum, int timing, int* error,
                                                      int* error2) {
  return Guarded(kFailure, [&] { return Library().Isp500GetChecksum(address, checksum, timing, error, error2); });
}

// The WORD length bounds one buffered transfer to at most 65535 bytes.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_500WriteBuffer(DWORD address, const BYTE* data, WORD length, int timing,
                                                  int* error) {
  return Guarded(kFailure, [&] { return Library().WriteBuffer500(address, data, length, timing, error); });
}

NVTI2C_API BYTE NVTI2C_CALL NVTI2C_500ReadBuffer(DWORD address, BYTE* buffer, WORD length, int timing, int* error) {
  return Guarded(kFailure, [&] { return Library().ReadBuffer500(address, buffer, length, timing, error); });
}

// This has the same shape as NVTI2C_ISPWritePage, with a WORD page, but routes to
// Isp870aWritePage.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_870A_WritePage(WORD cmdAddr, WORD page, const BYTE* data, int timing,
                                                      int* error, int* error2) {
  return Guarded(kFailure, [&] { return Library().Isp870aWritePage(cmdAddr, page, data, timing, error, error2); });
}
#endif
