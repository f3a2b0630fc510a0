// The exports both plug-ins share. No exception leaves an export: one that
// escapes the frame answers the export's failure code.
#include "comm/plugin_exports.h"

#include <algorithm>
#include <cwchar>

#include "comm/comm_app.h"
#include "comm/settings.h"
#include "platform/export_guard.h"

namespace {

// The failure codes of the loaded plug-in's profile.
const ResultCodes& Codes() { return ThePluginProfile().codes; }

// Runs a transfer on the app object; an exception answers onFailure instead.
DWORD Transfer(TransferKind kind, BYTE slave, DWORD address, BYTE* data, WORD length, DWORD onFailure) {
  return platform::Guarded(onFailure, [&] { return TheCommApp().Transfer({kind, slave, address, data, length}); });
}

// Joins two sub-address bytes with the first as the high byte: 0x12 and 0x34 give 0x1234.
DWORD Word(BYTE first, BYTE second) { return static_cast<DWORD>(first) << 8 | second; }

}  // namespace

// An exception answers the profile's no-graphics code.
COMM_EXPORT DWORD InitialDev() {
  return platform::Guarded(Codes().noGraphics, [] { return TheCommApp().InitialDev(); });
}

COMM_EXPORT DWORD ReleaseDev() {
  return platform::Guarded(COMM_OK, [] { return TheCommApp().ReleaseDev(); });
}

COMM_EXPORT int GetCommID() { return ThePluginProfile().commId; }

// A buffer too small for the name gets its first length - 1 characters and
// the terminator; a missing buffer or a length of 0 gets nothing.
COMM_EXPORT DWORD GetCommName(wchar_t* name, WORD length) {
  if (!name || length == 0) return COMM_OK;
  const wchar_t* own = ThePluginProfile().commName;
  // Example: a 4-character buffer and a 6-character name copy 3 characters and the terminator.
  const std::size_t n = std::min<std::size_t>(std::wcslen(own), length - 1u);
  std::wmemcpy(name, own, n);
  name[n] = L'\0';
  return COMM_OK;
}

COMM_EXPORT BYTE GetI2CPageLength() {
  // An exception answers the page length already cached in the options.
  return platform::Guarded(g_CommOption.I2CPageLen, [] { return TheCommApp().GetI2CPageLength(); });
}

COMM_EXPORT int GetNativePageLength() { return ThePluginProfile().nativePageLength; }

COMM_EXPORT DWORD I2CWrite(BYTE slave, BYTE subAddress, WORD length, BYTE* data) {
  return Transfer(TransferKind::Write, slave, subAddress, data, length, Codes().write);
}

COMM_EXPORT DWORD I2CRead(BYTE slave, BYTE subAddress, WORD length, BYTE* buffer) {
  return Transfer(TransferKind::Read, slave, subAddress, buffer, length, Codes().read);
}

COMM_EXPORT DWORD I2CWriteByte(BYTE slave, BYTE subAddress, BYTE value) {
  // Sends its own value argument as the one-byte data buffer.
  return Transfer(TransferKind::ByteWrite, slave, subAddress, &value, 1, Codes().write);
}

COMM_EXPORT DWORD I2CCurrentRead(BYTE slave, WORD length, BYTE* buffer) {
  // A current read has no sub-address, so 0 is passed.
  return Transfer(TransferKind::CurrentRead, slave, 0, buffer, length, Codes().read);
}

COMM_EXPORT DWORD I2CWordWrite(BYTE slave, WORD subAddress, WORD length, BYTE* data) {
  return Transfer(TransferKind::WordWrite, slave, subAddress, data, length, Codes().write);
}

COMM_EXPORT DWORD I2C2SubWrite(BYTE slave, BYTE firstSubAddress, BYTE secondSubAddress, WORD length, BYTE* data) {
  // Both sub-address bytes travel as one word address, so this is a word write.
  return Transfer(TransferKind::WordWrite, slave, Word(firstSubAddress, secondSubAddress), data, length,
                  Codes().write);
}

COMM_EXPORT DWORD I2CWordRead(BYTE slave, WORD subAddress, WORD length, BYTE* buffer) {
  return Transfer(TransferKind::WordRead, slave, subAddress, buffer, length, Codes().read);
}

COMM_EXPORT DWORD I2C2SubRead(BYTE slave, BYTE firstSubAddress, BYTE secondSubAddress, WORD length, BYTE* buffer) {
  return Transfer(TransferKind::WordRead, slave, Word(firstSubAddress, secondSubAddress), buffer, length,
                  Codes().read);
}

COMM_EXPORT DWORD NativeWrite(DWORD address, WORD length, BYTE* data) {
  // Native transfers use no slave, and the address goes through whole.
  return Transfer(TransferKind::NativeWrite, 0, address, data, length, Codes().nativeWrite);
}

COMM_EXPORT DWORD NativeRead(DWORD address, WORD length, BYTE* buffer) {
  return Transfer(TransferKind::NativeRead, 0, address, buffer, length, Codes().nativeRead);
}

// The speed is only stored for GetI2CSpeed; the call always answers unsupported.
COMM_EXPORT DWORD SetI2CSpeed(WORD speed) {
  TheCommApp().m_wI2CSpeed = speed;
  return Codes().unsupported;
}

COMM_EXPORT WORD GetI2CSpeed() { return TheCommApp().m_wI2CSpeed; }

COMM_EXPORT int GetWaitingMode() { return 0; }

// A missing path, or one that does not fit in 260 characters with its
// terminator, leaves the settings path as it was.
COMM_EXPORT DWORD SetSettingFilePath(const wchar_t* path) {
  if (!path) return COMM_OK;
  // wcsnlen stops at MAX_PATH, so a result of MAX_PATH means no terminator was found within that
  // many characters.
  const std::size_t n = wcsnlen(path, MAX_PATH);
  if (n >= MAX_PATH) return COMM_OK;
  std::wmemcpy(g_szSettingFilePath, path, n);
  g_szSettingFilePath[n] = L'\0';
  return COMM_OK;
}

COMM_EXPORT void SetCmdLine(const wchar_t* commandLine) {
  // A null command line is stored as empty.
  platform::Guarded([commandLine] { g_strCmdLine = commandLine ? commandLine : L""; });
}

COMM_EXPORT int GetDeviceCount() {
  return platform::Guarded(0, [] { return TheCommApp().GetDeviceCount(); });
}

COMM_EXPORT int NeedSetMcuDefault() { return ThePluginProfile().needSetMcuDefault; }

// The stub lists below expand with these macros: zero stubs answer 0, FTDI stubs answer
// ERR_GFX_UNSUPPORTED whatever the profile, and the rest answer the profile's unsupported code.
#define COMM_ZERO_STUB(name) \
  COMM_EXPORT int name() { return 0; }
#define COMM_FTDI_STUB(name) \
  COMM_EXPORT DWORD name() { return ERR_GFX_UNSUPPORTED; }
#define COMM_UNSUPPORTED_STUB(name) \
  COMM_EXPORT DWORD name() { return Codes().unsupported; }
COMM_ZERO_STUBS(COMM_ZERO_STUB)
COMM_FTDI_STUBS(COMM_FTDI_STUB)
COMM_UNSUPPORTED_STUBS(COMM_UNSUPPORTED_STUB)
