// The Intel driver's CUI object "IgfxExt.CUIExternal", simulated: an
// in-process server (IgfxExt.dll) whose display devices are the outputs of
// the Intel adapters of the display tree, one device (index 0) per output
// with a monitor. A device's uid is 0x100 + the output's position among the
// Intel outputs; its type follows the monitor's connector (1 CRT, 2 eDP,
// 3 DVI, 5 HDMI, 7 DisplayPort) unless the monitor names one; its status has bit 0 while the monitor is
// not attached, else bit 8 on the primary output and bit 9 on another one on
// the desktop.
//
// Requests reach the monitor's link: the AUX record carries native DPCD
// access and I2C over AUX (write pieces that more follow are gathered until
// the last, which puts the whole message on the bus; each read piece reads on
// from where the last ended), the I2C record one transfer on the DDC lines
// (the offset sent first, two bytes when it is above 0xFF).
//
// Every call is recorded (device "cui"). Fault points "cui.create" (the
// object cannot be created), "cui.EnumAttachableDevices", "cui.GetDeviceData"
// and "cui.SetDeviceData": "fail" answers E_FAIL, a number is the reply code
// of a request that did nothing. At "cui.reply_size" a number is the size a
// successful read reports, whatever it got.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/displays.h"
#include "sim_driver/driver_module.h"
#include "vendor/igfx_cui.h"

namespace {

using sim_driver::Hex;
using sim_driver::Printf;

constexpr DWORD kFirstUid = 0x100;
constexpr DWORD kNoAnswer = 1;

void Record(const char* call, std::string detail) {
  sim::World::Get().TheRecorder().Record("cui", call, std::move(detail));
}

// The size a read reports: what it got, or what a rule at "cui.reply_size"
// says (an object that reports more or fewer bytes than it got).
DWORD ReportedSize(int got) {
  const auto reported = sim_driver::Spoiled("cui.reply_size", got);
  return static_cast<DWORD>(reported ? *reported : got);
}

struct Device {
  DWORD uid;
  sim::Output output;
};

std::vector<Device> Devices() {
  std::vector<Device> out;
  for (const auto& adapter : sim::Displays::Get().Adapters()) {
    if (adapter.gpu != "intel") continue;
    for (const auto& output : adapter.outputs) out.push_back({kFirstUid + static_cast<DWORD>(out.size()), output});
  }
  return out;
}

std::shared_ptr<sim::DisplayLink> LinkOf(DWORD uid) {
  for (const auto& d : Devices()) {
    if (d.uid != uid) continue;
    const sim::Monitor* monitor = d.output.Reached();
    return monitor ? monitor->link : nullptr;
  }
  return nullptr;
}

DWORD TypeOf(const sim::Monitor& monitor) {
  if (monitor.cuiType) return *monitor.cuiType;
  switch (monitor.connector) {
    case 1: return 1;
    case 16: return 2;
    case 2:
    case 3: return 3;
    case 10:
    case 11: return 5;
    default: return 7;
  }
}

bool SameName(const std::string& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The objects not yet released, which the server holds for the rest of the
// process as a real one does: a client may leave one unreleased (the
// plug-ins do at unload, where a COM call under the loader lock could hang).
class LiveObjects {
 public:
  static void Add(const void* object) {
    std::lock_guard lock(Mutex());
    List().push_back(object);
  }
  static void Remove(const void* object) {
    std::lock_guard lock(Mutex());
    std::erase(List(), object);
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  // Never destroyed, so that it still holds them when the process ends.
  static std::vector<const void*>& List() {
    static auto* list = new std::vector<const void*>;
    return *list;
  }
};

class CuiExternal final : public ICUIExternal {
 public:
  CuiExternal() { LiveObjects::Add(this); }
  ~CuiExternal() { LiveObjects::Remove(this); }
  CuiExternal(const CuiExternal&) = delete;
  CuiExternal& operator=(const CuiExternal&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_ICUIExternal)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<ICUIExternal*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    Record("Release", Printf("references %u", left));
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE EnumAttachableDevices(BSTR deviceName, DWORD index, DWORD* uid, DWORD* type,
                                                  DWORD* status) override {
    const std::wstring name = deviceName ? deviceName : L"";
    Record("EnumAttachableDevices", Printf("name %s index %u", Narrow(name).c_str(), index));
    if (!uid || !type || !status) return E_POINTER;
    if (sim_driver::Spoiled("cui.EnumAttachableDevices", -1)) return E_FAIL;
    for (const auto& d : Devices()) {
      if (!SameName(d.output.gdiName, name)) continue;
      const sim::Monitor* monitor = d.output.Reached();
      *uid = d.uid;
      *type = monitor && index == 0 ? TypeOf(*monitor) : 0;
      *status = !monitor || index != 0  ? 0
                : !monitor->attached    ? CUI_STATUS_DISABLED
                : d.output.primary      ? CUI_STATUS_PRIMARY
                : d.output.attachedToDesktop ? CUI_STATUS_SECONDARY
                                             : 0;
      return S_OK;
    }
    return E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceData(REFGUID request, DWORD size, BYTE* record, DWORD* error) override {
    return Request("GetDeviceData", request, size, record, error);
  }
  HRESULT STDMETHODCALLTYPE SetDeviceData(REFGUID request, DWORD size, BYTE* record, DWORD* error) override {
    return Request("SetDeviceData", request, size, record, error);
  }

 private:
  HRESULT Request(const char* call, REFGUID request, DWORD size, BYTE* record, DWORD* error) {
    if (!record || !error) {
      Record(call, "null");
      return E_POINTER;
    }
    if (IsEqualGUID(request, CUI_AUX_REQUEST) && size == sizeof(CUI_AUX_REQUEST_RECORD)) {
      auto& r = *reinterpret_cast<CUI_AUX_REQUEST_RECORD*>(record);
      const bool write = r.operation == CUI_AUX_I2C_WRITE || r.operation == CUI_AUX_I2C_WRITE_MORE ||
                         r.operation == CUI_AUX_NATIVE_WRITE;
      Record(call, Printf("aux uid 0x%X op %u size %u address 0x%X", r.uid, r.operation, r.dataSize, r.address) +
                       (write ? " data" + Hex(r.data, std::min<std::size_t>(r.dataSize, CUI_AUX_DATA_SIZE)) : ""));
      if (const auto spoiled = Spoiled(call, *error)) return *spoiled;
      *error = Aux(r);
      return S_OK;
    }
    if (IsEqualGUID(request, CUI_I2C_REQUEST) && size == sizeof(CUI_I2C_REQUEST_RECORD)) {
      auto& r = *reinterpret_cast<CUI_I2C_REQUEST_RECORD*>(record);
      const bool write = r.operation == CUI_I2C_WRITE;
      Record(call, Printf("i2c uid 0x%X op %u size %u slave 0x%02X offset 0x%X flag %u", r.uid, r.operation,
                          r.dataSize, r.slave, r.offset, r.flag) +
                       (write ? " data" + Hex(r.data, std::min<std::size_t>(r.dataSize, CUI_I2C_DATA_SIZE)) : ""));
      if (const auto spoiled = Spoiled(call, *error)) return *spoiled;
      *error = I2c(r);
      return S_OK;
    }
    Record(call, Printf("unknown request of %u bytes", size));
    return E_INVALIDARG;
  }

  // E_FAIL for "fail"; a number becomes the reply code of a request that did nothing.
  static std::optional<HRESULT> Spoiled(const char* call, DWORD& error) {
    const auto status = sim_driver::Spoiled((std::string("cui.") + call).c_str(), -1);
    if (!status) return std::nullopt;
    if (*status == -1) return E_FAIL;
    error = static_cast<DWORD>(*status);
    return S_OK;
  }

  DWORD Aux(CUI_AUX_REQUEST_RECORD& r) {
    const auto link = LinkOf(r.uid);
    if (!link || link->GetWire() != sim::DisplayLink::Wire::DisplayPort) return IGFX_AUX_INVALID_DEVICE;
    if (r.dataSize > CUI_AUX_DATA_SIZE) return IGFX_AUX_INVALID_DATA_SIZE;
    const std::span<std::uint8_t> data(r.data, r.dataSize);
    const auto address = static_cast<std::uint8_t>(r.address);
    switch (r.operation) {
      case CUI_AUX_NATIVE_WRITE: return link->NativeWrite(r.address, data) ? 0 : IGFX_AUX_INVALID_DATA_SIZE;
      case CUI_AUX_NATIVE_READ:
        if (!link->NativeRead(r.address, data)) return IGFX_AUX_INVALID_DATA_SIZE;
        r.dataSize = ReportedSize(static_cast<int>(data.size()));
        return 0;
      case CUI_AUX_I2C_READ:
      case CUI_AUX_I2C_READ_MORE: {
        pending_.Drop();
        const int got = link->Transfer(address | 1, {}, data);
        if (got < 0) return IGFX_AUX_TIMEOUT;
        r.dataSize = ReportedSize(got);
        return 0;
      }
      case CUI_AUX_I2C_WRITE:
      case CUI_AUX_I2C_WRITE_MORE: {
        const auto message = pending_.Add(r.uid, r.address, data, r.operation == CUI_AUX_I2C_WRITE_MORE);
        if (!message) return 0;
        return link->Transfer(address, *message, {}) < 0 ? IGFX_AUX_TIMEOUT : 0;
      }
      default: return IGFX_AUX_INVALID_ADDRESS;
    }
  }

  static DWORD I2c(CUI_I2C_REQUEST_RECORD& r) {
    const auto link = LinkOf(r.uid);
    if (!link) return IGFX_AUX_INVALID_DEVICE;
    if (r.dataSize > CUI_I2C_DATA_SIZE) return IGFX_AUX_INVALID_DATA_SIZE;
    std::vector<std::uint8_t> bytes;
    if (r.offset > 0xFF) bytes.push_back(static_cast<std::uint8_t>(r.offset >> 8));
    bytes.push_back(static_cast<std::uint8_t>(r.offset));
    const auto slave = static_cast<std::uint8_t>(r.slave);
    if (r.operation == CUI_I2C_WRITE) {
      bytes.insert(bytes.end(), r.data, r.data + r.dataSize);
      return link->Transfer(slave, bytes, {}) < 0 ? kNoAnswer : 0;
    }
    if (r.operation != CUI_I2C_READ) return IGFX_AUX_INVALID_ADDRESS;
    const int got = link->Transfer(slave, bytes, std::span(r.data, r.dataSize));
    if (got < 0) return kNoAnswer;
    r.dataSize = ReportedSize(got);
    return 0;
  }

  std::atomic<ULONG> references_{1};
  // The I2C-over-AUX write being gathered, by device uid.
  sim_driver::PendingWrite pending_;
};

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IClassFactory)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    Record("create", "");
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (sim_driver::Spoiled("cui.create", -1)) return E_FAIL;
    auto* cui = new CuiExternal();
    const HRESULT result = cui->QueryInterface(riid, object);
    cui->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  return sim_driver::AttachWhenInstalled("intel", self);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID riid, LPVOID* object) {
  return g_factory.QueryInterface(riid, object);
}
