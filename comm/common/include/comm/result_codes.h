// The result codes of the plug-ins' exports: 0 is success, and each plug-in
// numbers its failures in its own range.
#pragma once

#include <windows.h>

constexpr DWORD COMM_OK = 0;
// Detection found more than one candidate while the option StopIsp is set.
constexpr DWORD ERR_COMM_MULTI_DEVICE = 29;

// DpcdLink
constexpr DWORD ERR_AUX_NO_GRAPHICS = 0x800;
constexpr DWORD ERR_AUX_BAD_ARG = 0x801;
constexpr DWORD ERR_AUX_READ = 0x802;
constexpr DWORD ERR_AUX_WRITE = 0x803;
constexpr DWORD ERR_AUX_UNSUPPORTED = 0x804;
constexpr DWORD ERR_AUX_NATIVE_WRITE = 0x805;
constexpr DWORD ERR_AUX_NATIVE_READ = 0x806;
constexpr DWORD ERR_AUX_TOO_LONG = 0x807;
constexpr DWORD ERR_AUX_NATIVE_TOO_LONG = 0x808;

// DdcLink (0x2201 also answers two of DpcdLink's stubs)
constexpr DWORD ERR_GFX_NO_GRAPHICS = 0x2200;
constexpr DWORD ERR_GFX_UNSUPPORTED = 0x2201;
constexpr DWORD ERR_GFX_BAD_BUFFER = 0x2202;
constexpr DWORD ERR_GFX_TOO_LONG = 0x2203;
constexpr DWORD ERR_GFX_WRITE = 0x2204;
constexpr DWORD ERR_GFX_READ = 0x2205;

// One plug-in's numbering, as the frame hands out its failures.
struct ResultCodes {
  DWORD noGraphics;
  DWORD badArgument;
  DWORD read;
  DWORD write;
  DWORD unsupported;
  DWORD tooLong;
  DWORD nativeWrite;
  DWORD nativeRead;
  DWORD nativeTooLong;
};
