// IspFront's exports: one ISP command line each.
#include <afxwin.h>
#include <windows.h>

#include <memory>
#include <new>

#include "call_state.h"
#include "dispatch.h"
#include "ispfront/ispfront.h"
#include "parse_command_line.h"
#include "paths.h"
#include "platform/export_guard.h"

namespace ispfront {

namespace {

// The one CallState of the DLL, shared by every export call: CallScope sets and clears its
// per-call fields, so overlapping calls would overwrite each other's callbacks.
CallState g_call;

// The per-call parts of the state live as long as the call.
class CallScope {
 public:
  CallScope(void* ui1, void* ui2, DeviceReacquire reacquire) {
    g_call.ui1 = ui1;
    g_call.ui2 = ui2;
    g_call.reacquire = reacquire;
  }
  ~CallScope() {
    g_call.ui1 = g_call.ui2 = nullptr;
    g_call.reacquire = nullptr;
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

int RunIspCommandCore(const wchar_t* commandLine, void* device, void* ui1, void* ui2, DeviceReacquire reacquire) {
  // Given a value up to 0xFFFF instead of a pointer, MFC's CString constructor loads that string
  // resource; a resource that does not load leaves the text empty, which is refused below.
  const CString text(commandLine);
  if (text.IsEmpty()) return kIspRefused;
  // Set before the settings are made so SetFolder sees it; unlike the fields CallScope manages, it
  // stays set after the call.
  g_call.moduleFolderPath = ModuleFolder(GetModuleHandleW(L"IspFront.dll"));

  std::unique_ptr<IspSettings> settings(new (std::nothrow) IspSettings);
  if (!settings) return kIspRefused;
  SetFolder(*settings, g_call.moduleFolderPath);

  // From here to every return the UI pointers and the callback are set, through parsing and
  // RunOperation alike.
  CallScope scope(ui1, ui2, reacquire);
  if (!ReadCommandLine(*settings, std::wstring_view(text.GetString(), text.GetLength()))) return kIspRefused;

  std::unique_ptr<IspParamRecord> record(new (std::nothrow) IspParamRecord(settings->param));
  std::unique_ptr<SignParamRecord> sign(new (std::nothrow) SignParamRecord(settings->sign));
  if (!record || !sign) return kIspRefused;
  return RunOperation(g_call, record.get(), sign.get(), device);
}

int RunGuarded(const wchar_t* commandLine, void* device, void* ui1, void* ui2, DeviceReacquire reacquire) {
  return platform::Guarded(kIspRefused, [&] { return RunIspCommandCore(commandLine, device, ui1, ui2, reacquire); });
}

}  // namespace

}  // namespace ispfront

CWinApp theApp(L"IspFront");

extern "C" __declspec(dllexport) int RunIspCommand(const wchar_t* commandLine, void* device, void* ui1, void* ui2) {
  // No re-acquire callback here, so a device reset under communication type 6 keeps the old device
  // object.
  return ispfront::RunGuarded(commandLine, device, ui1, ui2, nullptr);
}

extern "C" __declspec(dllexport) int RunIspCommandEx(const wchar_t* commandLine, void* device, void* ui1, void* ui2,
                                                     ispfront::DeviceReacquire reacquire) {
  return ispfront::RunGuarded(commandLine, device, ui1, ui2, reacquire);
}
