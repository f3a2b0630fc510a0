// Binding to the ISP engine plug-in, loaded for one action at a time.
#pragma once

#include <windows.h>

#include <string>

#include "vendor/isp_engine.h"

namespace ispfront {

using vendor::IspParamRecord;

// Owns at most one loaded engine module and the export pointers taken from it. Copying is deleted
// so that two objects can never hold the same module handle and both free it.
class CVxIsp {
 public:
  CVxIsp() = default;
  CVxIsp(const CVxIsp&) = delete;
  CVxIsp& operator=(const CVxIsp&) = delete;
  virtual ~CVxIsp() = default;

  // False when the module or one of its required exports is missing.
  bool LoadEngine(const std::wstring& path);
  // Unloads the module and clears every export pointer. LoadEngine calls it before loading and
  // again when a required export is missing.
  void FreeEngine();

  // 0 when the export is missing, 1 after calling it.
  int CallSetIDev(void* device);
  // Does nothing when the export is missing, since it has no result to report.
  void CallSetUIFunction(void* ui1, void* ui2, vendor::isp_engine::DeviceReacquire reacquire);
  // The export's result, or 6 when it is missing.
  int CallIspFlash(IspParamRecord* record);
  // Same missing-export rule as CallIspFlash; key is handed to the export unchanged.
  int CallGetKeyFromFlash(IspParamRecord* record, std::uint8_t* key);
  int CallRecordFWVersion(IspParamRecord* record);
  int CallGetFWInfo(IspParamRecord* record);
  int CallDumpFlash(IspParamRecord* record);
  int CallGetUserDefinedInfoFromDDCCI(IspParamRecord* record);
  int CallSendUserDefinedInfo(IspParamRecord* record);
  int CallChipEraseFlash(IspParamRecord* record);
  int CallIspEeprom(IspParamRecord* record);
  int CallEnterISPModeExport(IspParamRecord* record);
  int CallResetMCUExport(IspParamRecord* record);
  int CallGetMergeFwInfo(IspParamRecord* record);
  int CallSetMergeFwInfo(IspParamRecord* record);
  int CallI2CWriteExport(IspParamRecord* record);
  int CallGetScalerType(IspParamRecord* record);
  // Index and count go before the record, in the order the export takes them.
  int CallBankEraseFlash(std::uint16_t index, std::uint16_t count, IspParamRecord* record);
  int CallGetProgramSetupInfo(IspParamRecord* record);
  int CallGetVerifyCopyResult(IspParamRecord* record);

 private:
  // One pointer per export, in the engine's order.
  struct Exports {
    // Each pointer is null until LoadEngine binds it, and null again after FreeEngine.
    vendor::isp_engine::SetIDevFn setIDev = nullptr;
    vendor::isp_engine::RecordFn ispFlash = nullptr;
    vendor::isp_engine::GetKeyFromFlashFn getKeyFromFlash = nullptr;
    // Bound and required by LoadEngine, although no Call method uses it.
    vendor::isp_engine::SetCommInterfaceFn setCommInterface = nullptr;
    vendor::isp_engine::RecordFn recordFWVersion = nullptr;
    vendor::isp_engine::SetUIFunctionFn setUIFunction = nullptr;
    vendor::isp_engine::RecordFn getFWInfo = nullptr;
    vendor::isp_engine::RecordFn dumpFlash = nullptr;
    vendor::isp_engine::RecordFn getUserDefinedInfoFromDDCCI = nullptr;
    vendor::isp_engine::RecordFn sendUserDefinedInfo = nullptr;
    vendor::isp_engine::RecordFn chipEraseFlash = nullptr;
    vendor::isp_engine::RecordFn ispEeprom = nullptr;
    vendor::isp_engine::RecordFn enterISPModeExport = nullptr;
    vendor::isp_engine::RecordFn resetMCUExport = nullptr;
    vendor::isp_engine::GetMergeFwInfoFn getMergeFwInfo = nullptr;
    vendor::isp_engine::RecordFn setMergeFwInfo = nullptr;
    vendor::isp_engine::RecordFn i2cWriteExport = nullptr;
    vendor::isp_engine::RecordFn getScalerType = nullptr;
    vendor::isp_engine::BankEraseFlashFn bankEraseFlash = nullptr;
    vendor::isp_engine::RecordFn getProgramSetupInfo = nullptr;
    vendor::isp_engine::RecordFn getVerifyCopyResult = nullptr;
  };

  // Null whenever no engine is loaded; LoadEngine and FreeEngine keep it in step with exports_.
  HMODULE module_ = nullptr;
  Exports exports_;
};

}  // namespace ispfront
