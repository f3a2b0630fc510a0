// The communication plug-ins' export interface: plain C functions without
// name decoration. DpcdLink exports all 62; DdcLink the same but for
// SetI2CPageLength, GetDisplayCount and SelectDisplayByIndex (59). Byte,
// 16-bit and 32-bit arguments are unsigned; codes are those of
// comm/result_codes.h.
#pragma once

#include <windows.h>

// Declaring each export with C linkage keeps its name free of C++ decoration, and dllexport places
// that plain name in the DLL's export table, where the host finds it.
#define COMM_EXPORT extern "C" __declspec(dllexport)

COMM_EXPORT DWORD InitialDev();
COMM_EXPORT DWORD ReleaseDev();
COMM_EXPORT int GetCommID();
COMM_EXPORT DWORD GetCommName(wchar_t* name, WORD length);
COMM_EXPORT BYTE GetI2CPageLength();
// DdcLink leaves this export out, so a host that loads either plug-in has to cope with its
// absence.
COMM_EXPORT void SetI2CPageLength(BYTE length);
COMM_EXPORT int GetNativePageLength();
COMM_EXPORT DWORD I2CWrite(BYTE slave, BYTE subAddress, WORD length, BYTE* data);
COMM_EXPORT DWORD I2CRead(BYTE slave, BYTE subAddress, WORD length, BYTE* buffer);
COMM_EXPORT DWORD I2CWriteByte(BYTE slave, BYTE subAddress, BYTE value);
// Reads with no sub-address, so the slave answers from wherever its own pointer stands.
COMM_EXPORT DWORD I2CCurrentRead(BYTE slave, WORD length, BYTE* buffer);
COMM_EXPORT DWORD I2CWordWrite(BYTE slave, WORD subAddress, WORD length, BYTE* data);
// Both sub-address bytes go ahead of the data, the first before the second.
COMM_EXPORT DWORD I2C2SubWrite(BYTE slave, BYTE firstSubAddress, BYTE secondSubAddress, WORD length, BYTE* data);
COMM_EXPORT DWORD I2CWordRead(BYTE slave, WORD subAddress, WORD length, BYTE* buffer);
COMM_EXPORT DWORD I2C2SubRead(BYTE slave, BYTE firstSubAddress, BYTE secondSubAddress, WORD length, BYTE* buffer);
// These two reach a backend only in a plug-in whose profile offers native access; DdcLink's
// backends offer none.
COMM_EXPORT DWORD NativeWrite(DWORD address, WORD length, BYTE* data);
COMM_EXPORT DWORD NativeRead(DWORD address, WORD length, BYTE* buffer);
COMM_EXPORT DWORD AdjustOption();
COMM_EXPORT DWORD SetI2CSpeed(WORD speed);
COMM_EXPORT WORD GetI2CSpeed();
COMM_EXPORT int GetWaitingMode();
COMM_EXPORT DWORD SetSettingFilePath(const wchar_t* path);
COMM_EXPORT void SetCmdLine(const wchar_t* commandLine);
COMM_EXPORT int GetDeviceCount();
// This export and SelectDisplayByIndex are DpcdLink's alone; DdcLink omits both.
COMM_EXPORT int GetDisplayCount();
COMM_EXPORT int SelectDisplayByIndex(int index);
COMM_EXPORT int NeedSetMcuDefault();

// Exports that take whatever the host passes and answer a fixed value.
#define COMM_ZERO_STUBS(X) X(CompleteIspFlowInISPBoard) X(GetDeviceHandler) X(GetSMBUSDataType)
// Each list is an X-macro: passing it a one-argument macro applies that macro to every name in the
// list, in order.
#define COMM_FTDI_STUBS(X) X(SetFTDIGetAck) X(GetFTDIGetAckStatus)
// A name added here is declared with a DWORD result by the expansion below.
#define COMM_UNSUPPORTED_STUBS(X)                                                                               \
  X(AuxSnifferStart) X(BankErase) X(ConfigProgramFlash) X(DebugMessageEnd) X(DebugMessageEventFinish)           \
  X(DebugMessageEventStart) X(DebugMessageGetString) X(DebugMessageGetValue) X(DebugMessageStart)               \
  X(GetAuxSnifferConfigPara) X(GetUsbDevicePath) X(I2CReadSegment) X(I2CWriteSegment) X(IspEnable)              \
  X(ReadAuxSniffer) X(ReadFlashData) X(RemoveDevice) X(ResetFirmware) X(SectorErase) X(SelectUsbByDevicePath)   \
  X(SelectUsbByIndex) X(SetAuxMode) X(SetNewKorvaneUSBMode) X(SetSMBUSDataType) X(SetWaitingMode)              \
  X(TypeCUsbReadReg) X(TypeCUsbReadSysDevice) X(TypeCUsbWriteReg) X(TypeCUsbWriteSysDevice) X(WriteFlashData)

// The stubs are declared without parameters because they read nothing the host passes.
#define COMM_DECLARE_INT_STUB(name) COMM_EXPORT int name();
#define COMM_DECLARE_CODE_STUB(name) COMM_EXPORT DWORD name();
// The zero stubs answer an int; the FTDI and unsupported stubs answer a DWORD code.
COMM_ZERO_STUBS(COMM_DECLARE_INT_STUB)
COMM_FTDI_STUBS(COMM_DECLARE_CODE_STUB)
COMM_UNSUPPORTED_STUBS(COMM_DECLARE_CODE_STUB)
#undef COMM_DECLARE_INT_STUB
#undef COMM_DECLARE_CODE_STUB
