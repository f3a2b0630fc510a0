// Our declarations of NvtI2C.dll, the NT68-family scaler vendor's I2C and ISP
// library, as Writer calls it. Every function uses the C calling convention;
// every integer argument travels as one 32-bit stack value of which the named
// width counts. Results are 8-bit, 0 for success, except NVTI2C_GetVersion (a
// 16-bit version) and NVTI2C_DEVICEConnect (the platform id when connected).
// Error outputs are signed 32-bit values the library may set.
#pragma once

#include <windows.h>

// Both the pointer types and the exports below use this convention, in which the caller removes
// the arguments, so a pointer bound by name and a direct import call the library alike.
#define NVTI2C_CALL __cdecl

#ifdef NVTI2C_BUILDING
// Defined only when compiling a library that itself provides these exports, which turns every
// declaration below into an export of that library.
#define NVTI2C_API extern "C" __declspec(dllexport)
#else
// Otherwise every declaration is an import, so a program linking to NvtI2C.dll directly calls
// through its import table.
#define NVTI2C_API extern "C" __declspec(dllimport)
#endif

// The function types, for binding by name with GetProcAddress.
typedef WORD(NVTI2C_CALL* PFN_NVTI2C_GetVersion)(void);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_Open)(int reserved);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_Close)(void);
// `buffer` is 16 bytes; `displayPort` is set non-zero for a DisplayPort link.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_DEVICEConnect)(BYTE platformId, BYTE* buffer, BYTE* displayPort, int flag);
// Both lengths are ints here, unlike the WORD lengths of the byte transfers; readBuffer needs room
// for readLength bytes, and handshakeDelayMs is passed on to the library.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_DDCCICmd)(const BYTE* writeData, int writeLength, BYTE* readBuffer,
                                               int readLength, int handshakeDelayMs, int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_SetSpeed)(int port, int speedKhz, int* error);
// Writes length bytes from data; the WORD caps one transfer at 65535 bytes, and deviceAddress and
// registerAddress are one byte each.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_WriteBytes)(BYTE deviceAddress, BYTE registerAddress, const BYTE* data,
                                                 WORD length, int* error);
// The mirror of WriteBytes: buffer must hold length bytes, up to 65535 by the WORD.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ReadBytes)(BYTE deviceAddress, BYTE registerAddress, BYTE* buffer,
                                                WORD length, int* error);
// The SRAM pair moves a single byte at a 16-bit address, 0 to 0xFFFF; the read fills *value.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPReadSRAM)(WORD address, BYTE* value, int timing, int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPWriteSRAM)(WORD address, BYTE value, int timing, int* error);
// ChipErase takes no range, while BlockErase takes a first and a last block, each 0 to 255 by its
// BYTE.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPChipErase)(int timing, int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPBlockErase)(BYTE firstBlock, BYTE lastBlock, int timing, int* error);
// Page buffers hold 512 bytes.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPWritePage)(WORD cmdAddr, WORD page, const BYTE* data, int timing,
                                                   int* error, int* error2);
// buffer receives one page, so it needs the same 512 bytes as a page written; page is a WORD, 0 to
// 65535.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPGetPage)(BYTE newMode, WORD page, BYTE* buffer, int timing, int* error);
// Reports a 16-bit checksum through *checksum, with a second error output as WritePage has.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPGetChecksum)(WORD address, WORD* checksum, int timing, int* error,
                                                     int* error2);
// Takes only the address and two error outputs; nothing is read back.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPSetExtendAddr)(WORD address, int timing, int* error, int* error2);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPGetVersion)(BYTE* version, int timing, int* error);
// One byte goes in; nothing comes back but the result and *error.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPSetMultiFunc)(BYTE value, int timing, int* error);
// The same buffer carries the command out and the answer back.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPSPICmd)(BYTE* buffer, BYTE writeLength, BYTE readLength, int timing,
                                                int* error);
// The Port3 pair: Set sends one byte, Get fills *value.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPSetPort3)(BYTE value, int timing, int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPGetPort3)(BYTE* value, int timing, int* error);
// mode 1 enters ISP mode (and fills the MCU id), 0 leaves it.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISPSetISPMode)(int mode, WORD* mcuId, BYTE* buffer, BYTE bufferLength,
                                                    int handshakeDelayMs, int* error);
// The _500 functions widen the address or page to a DWORD, so values above 0xFFFF, the limit of
// the WORD forms above, can be passed; this sector erase takes a single address rather than a
// block range.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISP_500SectorErase)(DWORD address, int timing, int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISP_500WritePage)(WORD cmdAddr, DWORD page, const BYTE* data, int timing,
                                                       int* error, int* error2);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISP_500GetPage)(BYTE newMode, DWORD page, BYTE* buffer, int timing,
                                                     int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISP_500GetChecksum)(DWORD address, WORD* checksum, int timing, int* error,
                                                         int* error2);
// WriteBuffer and ReadBuffer move length bytes, up to 65535 by the WORD, at a 32-bit address.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_500WriteBuffer)(DWORD address, const BYTE* data, WORD length, int timing,
                                                     int* error);
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_500ReadBuffer)(DWORD address, BYTE* buffer, WORD length, int timing,
                                                    int* error);
// Takes the same parameters as ISPWritePage, including the WORD page and the 512-byte data.
typedef BYTE(NVTI2C_CALL* PFN_NVTI2C_ISP_870A_WritePage)(WORD cmdAddr, WORD page, const BYTE* data, int timing,
                                                         int* error, int* error2);

// The exports themselves, for a library that provides them.
NVTI2C_API WORD NVTI2C_CALL NVTI2C_GetVersion(void);
// Each export below repeats the signature of the matching PFN_ type; a change to one needs the
// same change to the other, since callers binding by name use the type while a library built with
// NVTI2C_BUILDING defines its functions under these declarations.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_Open(int reserved);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_Close(void);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_DEVICEConnect(BYTE platformId, BYTE* buffer, BYTE* displayPort, int flag);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_DDCCICmd(const BYTE* writeData, int writeLength, BYTE* readBuffer,
                                            int readLength, int handshakeDelayMs, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_SetSpeed(int port, int speedKhz, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_WriteBytes(BYTE deviceAddress, BYTE registerAddress, const BYTE* data,
                                              WORD length, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ReadBytes(BYTE deviceAddress, BYTE registerAddress, BYTE* buffer, WORD length,
                                             int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPReadSRAM(WORD address, BYTE* value, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPWriteSRAM(WORD address, BYTE value, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPChipErase(int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPBlockErase(BYTE firstBlock, BYTE lastBlock, int timing, int* error);
// error2 is a second error output, set besides *error.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPWritePage(WORD cmdAddr, WORD page, const BYTE* data, int timing, int* error,
                                                int* error2);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetPage(BYTE newMode, WORD page, BYTE* buffer, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetChecksum(WORD address, WORD* checksum, int timing, int* error,
                                                  int* error2);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetExtendAddr(WORD address, int timing, int* error, int* error2);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetVersion(BYTE* version, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetMultiFunc(BYTE value, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSPICmd(BYTE* buffer, BYTE writeLength, BYTE readLength, int timing,
                                             int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetPort3(BYTE value, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPGetPort3(BYTE* value, int timing, int* error);
// bufferLength is a BYTE, so the buffer can be described as at most 255 bytes.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISPSetISPMode(int mode, WORD* mcuId, BYTE* buffer, BYTE bufferLength,
                                                 int handshakeDelayMs, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500SectorErase(DWORD address, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500WritePage(WORD cmdAddr, DWORD page, const BYTE* data, int timing,
                                                    int* error, int* error2);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500GetPage(BYTE newMode, DWORD page, BYTE* buffer, int timing, int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_500GetChecksum(DWORD address, WORD* checksum, int timing, int* error,
                                                      int* error2);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_500WriteBuffer(DWORD address, const BYTE* data, WORD length, int timing,
                                                  int* error);
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_500ReadBuffer(DWORD address, BYTE* buffer, WORD length, int timing, int* error);
// As with its pointer type, the page here is a WORD, not the DWORD of the _500 forms.
NVTI2C_API BYTE NVTI2C_CALL NVTI2C_ISP_870A_WritePage(WORD cmdAddr, WORD page, const BYTE* data, int timing,
                                                      int* error, int* error2);
