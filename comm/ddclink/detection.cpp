/*
 * Chooses the graphics backend for this session and reports whether a device was found. In auto
 * mode it tries AMD, then Intel through ChooseIntelSdk, then NVIDIA, and stops at the first that
 * finds a device, storing its type in GraphicsType. In manual mode it detects only the configured
 * type. With StopIsp set, more than one device turns a success into ERR_COMM_MULTI_DEVICE.
 */
#include "detection.h"

#include "comm/comm_app.h"
#include "comm/isp_log.h"
#include "comm/settings.h"

namespace {

// True only with StopIsp on and more than one device: a count of 2 logs and stops, while 0 or 1
// never does.
bool StopsForSeveral(int count) {
  if (!g_CommOption.StopIsp || count <= 1) return false;
  DebugLog(L"Find multi Device stop isp, find %d display!!!", count);
  return true;
}

}  // namespace

DWORD GFXInitialDev() {
  CCommLinkApp& app = TheCommApp();
  DebugLog(L"---------------GFXInitialDev-------------");
  WriteDetectedDeviceCount(0);

  if (g_CommOption.DetectType == DETECT_AUTO) {
    DebugLog(L"Auto Detect Graphics !!!");
    if (CCommLinkApp::DetectWith(app.Amd())) {
      g_CommOption.GraphicsType = GRAPHICS_AMD;
      // GraphicsType stays AMD even when the multi-device check then returns the error.
      if (StopsForSeveral(CCommLinkApp::CountOf(app.Amd()))) return ERR_COMM_MULTI_DEVICE;
      DebugLog(L"AMD graphics!!!");
      return COMM_OK;
    }
    DebugLog(L"not find AMD graphics");
    if (app.ChooseIntelSdk()) {
      g_CommOption.GraphicsType = GRAPHICS_INTEL;
      DebugLog(L"INTEL graphics!!!");
      const int count = CCommLinkApp::CountOf(app.IntelInUse());
      DebugLog(app.m_nIntelSdkType == INTEL_SDK_IGCL ? L"INTEL IGCL SDK, Display count %d!!!"
                                                     : L"INTEL CUI SDK, Display count %d!!!",
               count);
      return StopsForSeveral(count) ? ERR_COMM_MULTI_DEVICE : COMM_OK;
    }
    DebugLog(L"not find Intel graphics!!!");
    if (CCommLinkApp::DetectWith(app.Nvidia())) {
      g_CommOption.GraphicsType = GRAPHICS_NVIDIA;
      AlwaysLog(L"NVIDIA graphics!!!");
      return StopsForSeveral(CCommLinkApp::CountOf(app.Nvidia())) ? ERR_COMM_MULTI_DEVICE : COMM_OK;
    }
    DebugLog(L"not find Nvidia graphics!!!");
    DebugLog(L"not find any graphics!!!");
    return ERR_GFX_NO_GRAPHICS;
  }

  if (g_CommOption.DetectType == DETECT_MANUAL) {
    const int type = g_CommOption.GraphicsType;
    // Any type other than Intel or AMD runs the NVIDIA detection.
    const bool found = type == GRAPHICS_INTEL ? app.ChooseIntelSdk()
                                              : CCommLinkApp::DetectWith(type == GRAPHICS_AMD ? app.Amd() : app.Nvidia());
    // Every list counts here, whether or not this detection found a device.
    if (g_CommOption.StopIsp && app.AnyListHoldsSeveral()) return ERR_COMM_MULTI_DEVICE;
    return found ? COMM_OK : ERR_GFX_NO_GRAPHICS;
  }
  // Any other DetectType detects nothing and still reports success.
  return COMM_OK;
}
