// What both plug-ins' Intel CUI backends share: the CUI COM object, created
// at every enumeration and released by ReleaseDev alone (not at unload: the
// module's detach runs under the loader lock, where a COM call can hang or
// crash the host), its display devices by display name and index, the
// candidate list and the device in use (its uid).
// Each plug-in's CIntelCuiGraphics adds its enumeration, its choice and its
// transfers, over the AUX or the I2C request record.
#pragma once

#include <afxtempl.h>

#include "comm/candidate_backend.h"
#include "vendor/igfx_cui.h"

struct STRUCT_INTEL_GRAPHICS_DEVICE {
  int nIndex = 0;          // the device index asked for
  CString strDeviceName;   // "\\.\Display<n>"
  DWORD ulDeviceType = 0;  // 1, 2, 3, 5 or 7 in the records kept
  DWORD ulUid = 0;
  DWORD ulStatus = 0;
  CString strInfo;
};

extern CList<STRUCT_INTEL_GRAPHICS_DEVICE> g_listAttachedDevices;

class CIntelCuiGraphicsBase : public CCandidateBackend<STRUCT_INTEL_GRAPHICS_DEVICE, DWORD> {
 public:
  CIntelCuiGraphicsBase() : CCandidateBackend(g_listAttachedDevices) {}
  CIntelCuiGraphicsBase(const CIntelCuiGraphicsBase&) = delete;
  CIntelCuiGraphicsBase& operator=(const CIntelCuiGraphicsBase&) = delete;

  void Release() final;  // the COM object, when there is one

 protected:
  static constexpr int kDisplayNumbers = 10;
  static constexpr DWORD kDevicesPerDisplay = 8;

  DWORD DisplayOf(const STRUCT_INTEL_GRAPHICS_DEVICE& device) const final { return device.ulUid; }

  // CoInitialize, then the object (a failure's HRESULT in `failed`, with the
  // step that failed: "CLSIDFromProgID" or "CoCreateInstance").
  bool CreateCuiObject(HRESULT& failed, LPCWSTR& step);
  // EnumAttachableDevices of device `index` of "\\.\Display<n>".
  HRESULT EnumDevice(const CString& name, DWORD index, STRUCT_INTEL_GRAPHICS_DEVICE& device);
  // The kinds of device a candidate can be: not disabled, of type 1, 2, 3, 5 or 7.
  static bool IsUsable(const STRUCT_INTEL_GRAPHICS_DEVICE& device);
  static CString DisplayName(int number);
  // A text of the device: `format` filled with its name, index, uid, type and status.
  static CString DeviceText(LPCWSTR format, const STRUCT_INTEL_GRAPHICS_DEVICE& device);
  // DpcdLink's information text of a device neither primary nor secondary,
  // and DdcLink's line in the selection dialog.
  static constexpr LPCWSTR kMonitorText =
      L"Device Name:%s, Monitor Index:%d Monitor UID:%u, Device Type:%u, Device Status:0x%X";

  // One request record to the object; the HRESULT, with the reply code in `reply`.
  HRESULT GetDeviceData(REFGUID request, void* record, DWORD size, DWORD& reply);
  HRESULT SetDeviceData(REFGUID request, void* record, DWORD size, DWORD& reply);

  ICUIExternal* m_pCui = nullptr;
};
