/*
 * Wraps the COM object of the CUI interface. CreateCuiObject makes it, and EnumDevice asks it for
 * attachable devices by display name and index. IsUsable filters the answers, and GetDeviceData
 * and SetDeviceData pass requests through the object. Release drops the object and nulls the
 * pointer, so calling it twice does no harm.
 */
#include "comm/cui_graphics_base.h"

CList<STRUCT_INTEL_GRAPHICS_DEVICE> g_listAttachedDevices;

void CIntelCuiGraphicsBase::Release() {
  if (m_pCui) m_pCui->Release();
  m_pCui = nullptr;
}

// On failure, failed holds the HRESULT and step names the call that produced it, for the caller's
// log.
bool CIntelCuiGraphicsBase::CreateCuiObject(HRESULT& failed, LPCWSTR& step) {
  CoInitialize(nullptr);  // never undone: the object lives on this thread until ReleaseDev
  CLSID clsid{};
  failed = CLSIDFromProgID(kCuiProgId, &clsid);
  step = L"CLSIDFromProgID";
  if (FAILED(failed)) return false;
  // The object a former enumeration created is replaced, not leaked.
  Release();
  step = L"CoCreateInstance";
  failed = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_ICUIExternal, reinterpret_cast<void**>(&m_pCui));
  if (SUCCEEDED(failed) && m_pCui) return true;
  // A success without an object is reported as E_POINTER so callers see a failure.
  if (SUCCEEDED(failed)) failed = E_POINTER;
  m_pCui = nullptr;
  return false;
}

// Builds the name of the given display number, e.g. 2 gives \\.\Display2.
CString CIntelCuiGraphicsBase::DisplayName(int number) {
  CString name;
  name.Format(L"\\\\.\\Display%d", number);
  return name;
}

CString CIntelCuiGraphicsBase::DeviceText(LPCWSTR format, const STRUCT_INTEL_GRAPHICS_DEVICE& device) {
  CString text;
  text.Format(format, static_cast<LPCWSTR>(device.strDeviceName), device.nIndex, device.ulUid, device.ulDeviceType,
              device.ulStatus);
  return text;
}

// The record keeps the name and index even when the query fails; the BSTR copy is freed after the
// call.
HRESULT CIntelCuiGraphicsBase::EnumDevice(const CString& name, DWORD index, STRUCT_INTEL_GRAPHICS_DEVICE& device) {
  device = {};
  device.nIndex = static_cast<int>(index);
  device.strDeviceName = name;
  BSTR text = SysAllocString(name);
  const HRESULT result =
      m_pCui->EnumAttachableDevices(text, index, &device.ulUid, &device.ulDeviceType, &device.ulStatus);
  SysFreeString(text);
  return result;
}

// Disabled devices are rejected first; the rest pass only for the listed device types.
bool CIntelCuiGraphicsBase::IsUsable(const STRUCT_INTEL_GRAPHICS_DEVICE& device) {
  if (device.ulStatus & CUI_STATUS_DISABLED) return false;
  switch (device.ulDeviceType) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 7: return true;
    default: return false;
  }
}

// reply is zeroed first, so it reads 0 when there is no object.
HRESULT CIntelCuiGraphicsBase::GetDeviceData(REFGUID request, void* record, DWORD size, DWORD& reply) {
  reply = 0;
  if (!m_pCui) return E_POINTER;
  return m_pCui->GetDeviceData(request, size, static_cast<BYTE*>(record), &reply);
}

HRESULT CIntelCuiGraphicsBase::SetDeviceData(REFGUID request, void* record, DWORD size, DWORD& reply) {
  reply = 0;
  if (!m_pCui) return E_POINTER;
  return m_pCui->SetDeviceData(request, size, static_cast<BYTE*>(record), &reply);
}
