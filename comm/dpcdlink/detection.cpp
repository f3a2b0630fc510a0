/*
 * Picks the graphics vendor whose backend will carry DpcdLink's AUX traffic and returns the result
 * code. The detected device count is reset to zero first. Automatic detection tries AMD, then
 * Intel through ChooseIntelSdk, then NVIDIA, and records the first vendor that yields a device in
 * GraphicsType. Manual detection asks only the vendor GraphicsType already names. With StopIsp
 * set, a success becomes ERR_COMM_MULTI_DEVICE when more than one device was found.
 */
#include "detection.h"

#include "comm/comm_app.h"
#include "comm/isp_log.h"
#include "comm/settings.h"

namespace {

// Only the given backend's list is counted: two or more devices with StopIsp set give the
// multi-device error, fewer give COMM_OK.
DWORD FoundIn(const IGraphicsBackend* backend) {
  return g_CommOption.StopIsp && CCommLinkApp::CountOf(backend) >= 2 ? ERR_COMM_MULTI_DEVICE : COMM_OK;
}

}  // namespace

DWORD AUXInitialDev() {
  CCommLinkApp& app = TheCommApp();
  DebugLog(L"---------------AUXInitialDev-------------");
  // Reset before any search, so every failing path below leaves the recorded count at zero.
  WriteDetectedDeviceCount(0);

  if (g_CommOption.DetectType == DETECT_AUTO) {
    DebugLog(L"AUX DETECT AUTO!!!");
    if (CCommLinkApp::DetectWith(app.Amd())) {
      DebugLog(L"AMD AUX!!!");
      g_CommOption.GraphicsType = GRAPHICS_AMD;
      return FoundIn(app.Amd());
    }
    DebugLog(L"not find AMD graphics!!!");
    if (app.ChooseIntelSdk()) {
      g_CommOption.GraphicsType = GRAPHICS_INTEL;
      DebugLog(L"INTEL AUX!!!");
      return FoundIn(app.IntelInUse());
    }
    DebugLog(L"not find Intel graphics!!!");
    if (CCommLinkApp::DetectWith(app.Nvidia())) {
      g_CommOption.GraphicsType = GRAPHICS_NVIDIA;
      DebugLog(L"NVIDIA AUX!!!");
      return FoundIn(app.Nvidia());
    }
    DebugLog(L"not find Nvidia graphics!!!");
    DebugLog(L"not find any graphics!!!");
    return ERR_AUX_NO_GRAPHICS;
  }

  if (g_CommOption.DetectType == DETECT_MANUAL) {
    DebugLog(L"AUX DETECT MANUAL!!!");
    const int type = g_CommOption.GraphicsType;
    // Any type other than Intel or AMD is treated as NVIDIA.
    const bool found = type == GRAPHICS_INTEL ? app.ChooseIntelSdk()
                                              : CCommLinkApp::DetectWith(type == GRAPHICS_AMD ? app.Amd() : app.Nvidia());
    if (!found) {
      DebugLog(L"AUX DETECT MANUAL fail!");
      return ERR_AUX_NO_GRAPHICS;
    }
    DebugLog(L"AUX DETECT MANUAL success!");
    // Every list counts here, those of earlier enumerations of other vendors too.
    return g_CommOption.StopIsp && app.AnyListHoldsSeveral() ? ERR_COMM_MULTI_DEVICE : COMM_OK;
  }
  // A DetectType that is neither automatic nor manual finds nothing.
  return ERR_AUX_NO_GRAPHICS;
}
