// Our declarations of the Intel CUI SDK's COM object ("IgfxExt.CUIExternal")
// as the plug-ins use it: the interface with its three methods at their
// positions in the method table, and the two request records that
// GetDeviceData and SetDeviceData carry.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstddef>
#include <cstdint>

inline constexpr IID IID_ICUIExternal = {0xF932C038, 0x6484, 0x45CA, {0x8F, 0xA1, 0x7C, 0x8C, 0x27, 0x9F, 0x7A, 0xEE}};
inline constexpr wchar_t kCuiProgId[] = L"IgfxExt.CUIExternal";

// The methods the plug-ins do not use: placeholders for their positions.
#define CUI_UNUSED_METHOD(n) \
  virtual HRESULT STDMETHODCALLTYPE Unused##n() { return E_FAIL; }

struct ICUIExternal : IUnknown {
  CUI_UNUSED_METHOD(3) CUI_UNUSED_METHOD(4) CUI_UNUSED_METHOD(5) CUI_UNUSED_METHOD(6) CUI_UNUSED_METHOD(7)
  CUI_UNUSED_METHOD(8) CUI_UNUSED_METHOD(9) CUI_UNUSED_METHOD(10) CUI_UNUSED_METHOD(11)
  // Position 12: device `index` of the display `deviceName` ("\\.\Display1"):
  // its uid, type and status; type 0 with status 0 when there is none.
  virtual HRESULT STDMETHODCALLTYPE EnumAttachableDevices(BSTR deviceName, DWORD index, DWORD* uid, DWORD* type,
                                                          DWORD* status) = 0;
  CUI_UNUSED_METHOD(13) CUI_UNUSED_METHOD(14) CUI_UNUSED_METHOD(15) CUI_UNUSED_METHOD(16) CUI_UNUSED_METHOD(17)
  CUI_UNUSED_METHOD(18) CUI_UNUSED_METHOD(19) CUI_UNUSED_METHOD(20) CUI_UNUSED_METHOD(21) CUI_UNUSED_METHOD(22)
  CUI_UNUSED_METHOD(23) CUI_UNUSED_METHOD(24) CUI_UNUSED_METHOD(25) CUI_UNUSED_METHOD(26) CUI_UNUSED_METHOD(27)
  CUI_UNUSED_METHOD(28) CUI_UNUSED_METHOD(29) CUI_UNUSED_METHOD(30) CUI_UNUSED_METHOD(31) CUI_UNUSED_METHOD(32)
  CUI_UNUSED_METHOD(33) CUI_UNUSED_METHOD(34) CUI_UNUSED_METHOD(35) CUI_UNUSED_METHOD(36) CUI_UNUSED_METHOD(37)
  CUI_UNUSED_METHOD(38) CUI_UNUSED_METHOD(39) CUI_UNUSED_METHOD(40) CUI_UNUSED_METHOD(41) CUI_UNUSED_METHOD(42)
  // Positions 43 and 44: one request record of `size` bytes; the reply code
  // in `error` (0: done).
  virtual HRESULT STDMETHODCALLTYPE GetDeviceData(REFGUID request, DWORD size, BYTE* record, DWORD* error) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDeviceData(REFGUID request, DWORD size, BYTE* record, DWORD* error) = 0;
};
#undef CUI_UNUSED_METHOD

// Bits of a display device's status.
constexpr DWORD CUI_STATUS_DISABLED = 0x1;
constexpr DWORD CUI_STATUS_PRIMARY = 0x100;
constexpr DWORD CUI_STATUS_SECONDARY = 0x200;

// I2C over the DisplayPort AUX channel and native DPCD access.
inline constexpr GUID CUI_AUX_REQUEST = {0xBFB9816C, 0xAEB0, 0x434B, {0x99, 0xF3, 0x0F, 0x94, 0xE6, 0xBE, 0xBF, 0x0D}};
constexpr DWORD CUI_AUX_I2C_WRITE = 0;       // the last piece
constexpr DWORD CUI_AUX_I2C_WRITE_MORE = 4;  // more to follow
constexpr DWORD CUI_AUX_I2C_READ = 1;
constexpr DWORD CUI_AUX_I2C_READ_MORE = 5;
constexpr DWORD CUI_AUX_NATIVE_WRITE = 8;
constexpr DWORD CUI_AUX_NATIVE_READ = 9;
constexpr std::size_t CUI_AUX_DATA_SIZE = 16;
struct CUI_AUX_REQUEST_RECORD {
  DWORD uid;
  DWORD operation;
  DWORD dataSize;  // after a read, the size returned
  DWORD address;   // the slave byte or the DPCD address
  BYTE data[CUI_AUX_DATA_SIZE];
};
static_assert(sizeof(CUI_AUX_REQUEST_RECORD) == 32);

// Reply codes of AUX requests.
constexpr DWORD IGFX_AUX_INVALID_DEVICE = 67;
constexpr DWORD IGFX_AUX_INVALID_ADDRESS = 68;
constexpr DWORD IGFX_AUX_INVALID_DATA_SIZE = 69;
constexpr DWORD IGFX_AUX_DEFER = 70;
constexpr DWORD IGFX_AUX_TIMEOUT = 71;
constexpr DWORD IGFX_AUX_INCOMPLETE_WRITE = 72;

// Plain I2C on the display's DDC lines, one request per transfer.
inline constexpr GUID CUI_I2C_REQUEST = {0xAD295110, 0x93E4, 0x4776, {0x87, 0x10, 0x93, 0xA7, 0x2C, 0x92, 0xDA, 0x5A}};
constexpr DWORD CUI_I2C_READ = 1;
constexpr DWORD CUI_I2C_WRITE = 2;
constexpr std::size_t CUI_I2C_DATA_SIZE = 131;
struct CUI_I2C_REQUEST_RECORD {
  DWORD uid;
  DWORD operation;
  DWORD dataSize;  // after a read, the size returned
  DWORD slave;
  DWORD offset;  // the sub-address, one byte or 16 bits
  DWORD reserved;
  BYTE flag;  // 1
  BYTE data[CUI_I2C_DATA_SIZE];
};
static_assert(offsetof(CUI_I2C_REQUEST_RECORD, data) == 25);
static_assert(sizeof(CUI_I2C_REQUEST_RECORD) == 156);
