// DisplayKit loaded as a caller loads it, with its C exports bound by name.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "displaykit/qlm_monitor.h"

namespace test {

// Loads DisplayKit with LoadLibraryW and binds each export it uses to a pointer typed from its own
// declaration, so a changed signature in the header no longer compiles here. Copying is deleted
// because a copy would share module_, and both destructors would then call FreeLibrary on the same
// handle.
class DisplayKit {
 public:
  // By name from the program folder, or from a full path.
  explicit DisplayKit(const std::wstring& nameOrPath = L"DisplayKit.dll") : module_(LoadLibraryW(nameOrPath.c_str())) {
    // When the load fails, every pointer keeps its null default and Loaded() is false. The
    // wrappers below call through their pointers unchecked, so a test must check Loaded() before
    // calling any of them.
    if (!module_) return;
    init_ = Bind<decltype(&QlmMonitorInit)>("QlmMonitorInit");
    getMonitors_ = Bind<decltype(&QlmMonitorGetMonitors)>("QlmMonitorGetMonitors");
    freeString_ = Bind<decltype(&QlmMonitorFreeString)>("QlmMonitorFreeString");
    getWinList_ = Bind<decltype(&QlmMonitorGetWinList)>("QlmMonitorGetWinList");
    setWinConfig_ = Bind<decltype(&QlmMonitorSetWinConfig)>("QlmMonitorSetWinConfig");
    getWinConfig_ = Bind<decltype(&QlmMonitorGetWinConfig)>("QlmMonitorGetWinConfig");
    getScreenAndWinInfo_ = Bind<decltype(&QlmMonitorGetScreenAndWinInfo)>("QlmMonitorGetScreenAndWinInfo");
    setWinPosAndSize_ = Bind<decltype(&QlmMonitorSetWinPosAndSize)>("QlmMonitorSetWinPosAndSize");
    setLogCallback_ = Bind<decltype(&QlmMonitoSetLogCallback)>("QlmMonitoSetLogCallback");
    setWindowChangeCallback_ = Bind<decltype(&QlmMonitoSetWindowChangeCallback)>("QlmMonitoSetWindowChangeCallback");
    setMonitorChangeCallback_ =
        Bind<decltype(&QlmMonitoSetMonitorChangeCallback)>("QlmMonitoSetMonitorChangeCallback");
    setMonitorAttrChangeCallback_ =
        Bind<decltype(&QlmMonitoSetMonitorAttrChangeCallback)>("QlmMonitoSetMonitorAttrChangeCallback");
    setWinHook_ = Bind<decltype(&QlmMonitorSetWinHook)>("QlmMonitorSetWinHook");
    unsetWinHook_ = Bind<decltype(&QlmMonitorUnsetWinHook)>("QlmMonitorUnsetWinHook");
    hasDriver_ = Bind<decltype(&QlmMonitorHasDriver)>("QlmMonitorHasDriver");
  }
  ~DisplayKit() { Unload(); }
  DisplayKit(const DisplayKit&) = delete;
  DisplayKit& operator=(const DisplayKit&) = delete;

  // True only when the library loaded and all fifteen bound exports were found; one missing name
  // is enough to make it false.
  bool Loaded() const {
    return module_ && init_ && getMonitors_ && freeString_ && getWinList_ && setWinConfig_ && getWinConfig_ &&
           getScreenAndWinInfo_ && setWinPosAndSize_ && setLogCallback_ && setWindowChangeCallback_ &&
           setMonitorChangeCallback_ && setMonitorAttrChangeCallback_ && setWinHook_ && unsetWinHook_ && hasDriver_;
  }
  // module_ is nulled so that the destructor after an explicit Unload frees nothing a second time.
  // The bound pointers are not cleared and still point into the released library, so no wrapper
  // may be called after Unload.
  void Unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }

  bool Init() const { return init_(); }
  // The monitor list, released again as the caller must.
  std::string GetMonitors() const { return Take(getMonitors_()); }
  std::string GetWinList() const { return Take(getWinList_()); }
  void SetWinConfig(const std::wstring& appName, const std::wstring& text) const {
    setWinConfig_(appName.c_str(), text.c_str());
  }
  std::string GetWinConfig(const std::wstring& appName) const { return Take(getWinConfig_(appName.c_str())); }
  std::string GetScreenAndWinInfo(const std::wstring& monitorId) const {
    return Take(getScreenAndWinInfo_(monitorId.c_str()));
  }
  bool SetWinPosAndSize(int x, int y, int width, int height, int window) const {
    return setWinPosAndSize_(x, y, width, height, window);
  }
  void FreeString(char* text) const { freeString_(text); }
  bool HasDriver() const { return hasDriver_(); }
  // A raw lookup for exports the constructor does not bind; a name the library lacks gives null.
  FARPROC Export(const char* name) const { return GetProcAddress(module_, name); }
  void SetLogCallback(void* callback) const { setLogCallback_(callback); }
  void SetWindowChangeCallback(CWindowChangeCallback callback) const { setWindowChangeCallback_(callback); }
  void SetMonitorChangeCallback(CMonitorChangeCallback callback) const { setMonitorChangeCallback_(callback); }
  void SetMonitorAttrChangeCallback(CMonitorAttrChangeCallback callback) const {
    setMonitorAttrChangeCallback_(callback);
  }
  void SetWinHook() const { setWinHook_(); }
  void UnsetWinHook() const { unsetWinHook_(); }

  // A text result, released again as the caller must.
  std::string Take(char* text) const {
    // A null result fails the current test without ending it and gives an empty string. The text
    // is copied before freeString_ runs, because the buffer is the library's and cannot be read
    // once it is released.
    EXPECT_NE(text, nullptr);
    std::string copy = text ? text : "";
    freeString_(text);
    return copy;
  }
  // An export by name, as the type of its declaration; null when missing.
  template <typename Function>
  Function Bind(const char* name) const {
    return reinterpret_cast<Function>(GetProcAddress(module_, name));
  }

 private:
  // The handle from the constructor: null when the load failed or after Unload, so each load is
  // freed at most once.
  HMODULE module_;
  // Every pointer starts null, so a failed load or a missing export leaves a null that Loaded()
  // detects.
  decltype(&QlmMonitorInit) init_ = nullptr;
  decltype(&QlmMonitorGetMonitors) getMonitors_ = nullptr;
  decltype(&QlmMonitorFreeString) freeString_ = nullptr;
  decltype(&QlmMonitorGetWinList) getWinList_ = nullptr;
  decltype(&QlmMonitorSetWinConfig) setWinConfig_ = nullptr;
  decltype(&QlmMonitorGetWinConfig) getWinConfig_ = nullptr;
  decltype(&QlmMonitorGetScreenAndWinInfo) getScreenAndWinInfo_ = nullptr;
  decltype(&QlmMonitorSetWinPosAndSize) setWinPosAndSize_ = nullptr;
  decltype(&QlmMonitoSetLogCallback) setLogCallback_ = nullptr;
  decltype(&QlmMonitoSetWindowChangeCallback) setWindowChangeCallback_ = nullptr;
  decltype(&QlmMonitoSetMonitorChangeCallback) setMonitorChangeCallback_ = nullptr;
  decltype(&QlmMonitoSetMonitorAttrChangeCallback) setMonitorAttrChangeCallback_ = nullptr;
  decltype(&QlmMonitorSetWinHook) setWinHook_ = nullptr;
  decltype(&QlmMonitorUnsetWinHook) unsetWinHook_ = nullptr;
  decltype(&QlmMonitorHasDriver) hasDriver_ = nullptr;
};

// A fixture text with the brand id this DisplayKit is built for in place of
// every "QLM".
inline std::string Branded(std::string text) {
  // Each match is replaced in place; a text without "QLM" comes back unchanged, and "QLM 27 Pro"
  // becomes the brand id followed by " 27 Pro".
  for (auto at = text.find("QLM"); at != std::string::npos; at = text.find("QLM", at + 3))
    text.replace(at, 3, TEST_BRAND_ID);
  return text;
}

}  // namespace test
