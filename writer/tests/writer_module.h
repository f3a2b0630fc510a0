// Writer.dll as a caller sees it: loaded by name, every export bound with
// GetProcAddress. A missing export fails the test that loads the module.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "writer/api/writer_api.h"

namespace writer::test {

// Loads Writer.dll in its constructor and binds each of the 27 exports to a typed pointer member.
// A failed load or bind is reported with ADD_FAILURE, which is not fatal, so the test goes on and
// the unbound members stay null. Copying is deleted because the destructor frees the module handle
// and a copy would free it a second time.
class WriterModule {
 public:
  WriterModule() {
    module_ = LoadLibraryW(L"Writer.dll");
    // On a failed load it returns before binding, leaving every pointer null and Loaded() false.
    // The call is written ::GetLastError because the member GetLastError hides the Win32 function
    // inside the class.
    if (!module_) {
      ADD_FAILURE() << "Writer.dll does not load: " << ::GetLastError();
      return;
    }
    Bind(GetVersion, "Writer_GetVersion");
    Bind(GetVersionNumbers, "Writer_GetVersionNumbers");
    Bind(GetMonitors, "Writer_GetMonitors");
    Bind(UpdateFirmware, "Writer_UpdateFirmware");
    Bind(GetErrorMessage, "Writer_GetErrorMessage");
    Bind(CoreGetVersion, "WriterCore_GetVersion");
    Bind(CoreGetVersionNumbers, "WriterCore_GetVersionNumbers");
    Bind(CoreGetErrorMessage, "WriterCore_GetErrorMessage");
    Bind(CreateSession, "WriterCore_CreateSession");
    Bind(DestroySession, "WriterCore_DestroySession");
    Bind(SetProgressCallback, "WriterCore_SetProgressCallback");
    Bind(SetErrorCallback, "WriterCore_SetErrorCallback");
    Bind(SetTargetDevice, "WriterCore_SetTargetDevice");
    Bind(Initialize, "WriterCore_Initialize");
    Bind(LoadRules, "WriterCore_LoadRules");
    Bind(LoadFirmware, "WriterCore_LoadFirmware");
    Bind(DetectInterface, "WriterCore_DetectInterface");
    Bind(CheckPermission, "WriterCore_CheckPermission");
    Bind(SetupResources, "WriterCore_SetupResources");
    Bind(BackupData, "WriterCore_BackupData");
    Bind(ExecuteFlashing, "WriterCore_ExecuteFlashing");
    Bind(RetryPhase, "WriterCore_RetryPhase");
    Bind(ValidateResult, "WriterCore_ValidateResult");
    Bind(Deinitialize, "WriterCore_Deinitialize");
    Bind(GetCurrentPhase, "WriterCore_GetCurrentPhase");
    Bind(IsRunning, "WriterCore_IsRunning");
    Bind(GetLastError, "WriterCore_GetLastError");
  }
  // Frees only a handle that was obtained; after this the bound pointers point into an unloaded
  // module.
  ~WriterModule() {
    if (module_) FreeLibrary(module_);
  }
  WriterModule(const WriterModule&) = delete;
  WriterModule& operator=(const WriterModule&) = delete;

  // Each type is taken by decltype from the declaration in writer_api.h, so a signature change
  // there changes the pointer type here too.
  decltype(&Writer_GetVersion) GetVersion = nullptr;
  decltype(&Writer_GetVersionNumbers) GetVersionNumbers = nullptr;
  decltype(&Writer_GetMonitors) GetMonitors = nullptr;
  decltype(&Writer_UpdateFirmware) UpdateFirmware = nullptr;
  decltype(&Writer_GetErrorMessage) GetErrorMessage = nullptr;
  decltype(&WriterCore_GetVersion) CoreGetVersion = nullptr;
  decltype(&WriterCore_GetVersionNumbers) CoreGetVersionNumbers = nullptr;
  decltype(&WriterCore_GetErrorMessage) CoreGetErrorMessage = nullptr;
  decltype(&WriterCore_CreateSession) CreateSession = nullptr;
  decltype(&WriterCore_DestroySession) DestroySession = nullptr;
  decltype(&WriterCore_SetProgressCallback) SetProgressCallback = nullptr;
  decltype(&WriterCore_SetErrorCallback) SetErrorCallback = nullptr;
  decltype(&WriterCore_SetTargetDevice) SetTargetDevice = nullptr;
  decltype(&WriterCore_Initialize) Initialize = nullptr;
  decltype(&WriterCore_LoadRules) LoadRules = nullptr;
  decltype(&WriterCore_LoadFirmware) LoadFirmware = nullptr;
  decltype(&WriterCore_DetectInterface) DetectInterface = nullptr;
  decltype(&WriterCore_CheckPermission) CheckPermission = nullptr;
  decltype(&WriterCore_SetupResources) SetupResources = nullptr;
  decltype(&WriterCore_BackupData) BackupData = nullptr;
  decltype(&WriterCore_ExecuteFlashing) ExecuteFlashing = nullptr;
  decltype(&WriterCore_RetryPhase) RetryPhase = nullptr;
  decltype(&WriterCore_ValidateResult) ValidateResult = nullptr;
  decltype(&WriterCore_Deinitialize) Deinitialize = nullptr;
  decltype(&WriterCore_GetCurrentPhase) GetCurrentPhase = nullptr;
  decltype(&WriterCore_IsRunning) IsRunning = nullptr;
  decltype(&WriterCore_GetLastError) GetLastError = nullptr;

  bool Loaded() const { return module_ != nullptr; }
  // Looks up any export by name, including names outside the fixed list, without recording a
  // failure.
  FARPROC Address(const char* name) const { return GetProcAddress(module_, name); }

 private:
  template <typename Function>
  void Bind(Function& function, const char* name) {
    // Function is deduced as the member's pointer type through the reference parameter, so the
    // FARPROC is cast straight to that exact signature.
    function = reinterpret_cast<Function>(GetProcAddress(module_, name));
    if (!function) ADD_FAILURE() << "Writer.dll does not export " << name;
  }

  HMODULE module_ = nullptr;
};

}  // namespace writer::test
