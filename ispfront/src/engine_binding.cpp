/*
 * Loads the engine module by path, looks up its exports by name into one struct of function
 * pointers, and forwards each Call method to the matching pointer. LoadEngine first releases any
 * module already loaded, then needs all eight core exports: if any one is missing it unloads the
 * module and fails, while the other thirteen exports are optional and stay null when absent. Each
 * Call method checks its pointer before use, so after a failed load or FreeEngine no export is
 * reached. CallSetIDev then returns 0, CallSetUIFunction does nothing, and every other Call method
 * returns 6.
 */
#include "engine_binding.h"

namespace ispfront {

namespace {

// The result every forwarding call reports when its export is not bound; the header tells callers
// this value, so the two must change together.
constexpr int kExportMissing = 6;

// The looked-up address is written into the caller's pointer even when the lookup fails, so a
// missing name leaves that pointer null and the && chain in LoadEngine stops at it.
template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(GetProcAddress(module, name));
  return fn != nullptr;
}

// Returns the export's own result when it is bound, else kExportMissing. The arguments are
// forwarded in the order given, so CallBankEraseFlash must keep index, count and then the record,
// as the export takes them.
template <typename Fn, typename... Args>
int CallOrMissing(Fn fn, Args... args) {
  return fn ? fn(args...) : kExportMissing;
}

}  // namespace

bool CVxIsp::LoadEngine(const std::wstring& path) {
  // Releasing first means a reload never keeps the previous module loaded, and no pointer into it
  // survives into the new binding.
  FreeEngine();
  module_ = LoadLibraryW(path.c_str());
  if (!module_) return false;
  namespace e = vendor::isp_engine;
  // The chain short-circuits at the first missing name, and the pointers bound before it point
  // into a module about to be freed; FreeEngine below clears them all for that reason.
  const bool required =
      Bind(module_, e::kSetIDev, exports_.setIDev) && Bind(module_, e::kIspFlash, exports_.ispFlash) &&
      Bind(module_, e::kSetCommInterface, exports_.setCommInterface) &&
      Bind(module_, e::kRecordFWVersion, exports_.recordFWVersion) &&
      Bind(module_, e::kGetKeyFromFlash, exports_.getKeyFromFlash) &&
      Bind(module_, e::kSetUIFunction, exports_.setUIFunction) && Bind(module_, e::kGetFWInfo, exports_.getFWInfo) &&
      Bind(module_, e::kDumpFlash, exports_.dumpFlash);
  if (!required) {
    FreeEngine();
    return false;
  }
  // Optional exports: a failed lookup is not treated as an error and leaves the pointer null,
  // which the Call methods turn into kExportMissing.
  Bind(module_, e::kGetUserDefinedInfoFromDDCCI, exports_.getUserDefinedInfoFromDDCCI);
  Bind(module_, e::kChipEraseFlash, exports_.chipEraseFlash);
  Bind(module_, e::kIspEeprom, exports_.ispEeprom);
  Bind(module_, e::kEnterISPModeExport, exports_.enterISPModeExport);
  Bind(module_, e::kResetMCUExport, exports_.resetMCUExport);
  Bind(module_, e::kGetMergeFwInfo, exports_.getMergeFwInfo);
  Bind(module_, e::kSetMergeFwInfo, exports_.setMergeFwInfo);
  Bind(module_, e::kSendUserDefinedInfo, exports_.sendUserDefinedInfo);
  Bind(module_, e::kI2CWriteExport, exports_.i2cWriteExport);
  Bind(module_, e::kGetScalerType, exports_.getScalerType);
  Bind(module_, e::kBankEraseFlash, exports_.bankEraseFlash);
  Bind(module_, e::kGetProgramSetupInfo, exports_.getProgramSetupInfo);
  Bind(module_, e::kGetVerifyCopyResult, exports_.getVerifyCopyResult);
  return true;
}

// Can run when nothing is loaded. Resetting exports_ to its defaults nulls every pointer, so no
// Call method can reach an unloaded module.
void CVxIsp::FreeEngine() {
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
  exports_ = {};
}

// Unlike the other calls, this one reports only whether the device went to the engine; it returns
// 1 without looking at anything the export gives back.
int CVxIsp::CallSetIDev(void* device) {
  if (!exports_.setIDev) return 0;
  exports_.setIDev(device);
  return 1;
}

void CVxIsp::CallSetUIFunction(void* ui1, void* ui2, vendor::isp_engine::DeviceReacquire reacquire) {
  if (exports_.setUIFunction) exports_.setUIFunction(ui1, ui2, reacquire);
}

int CVxIsp::CallIspFlash(IspParamRecord* r) { return CallOrMissing(exports_.ispFlash, r); }
int CVxIsp::CallGetKeyFromFlash(IspParamRecord* r, std::uint8_t* key) {
  return CallOrMissing(exports_.getKeyFromFlash, r, key);
}
int CVxIsp::CallRecordFWVersion(IspParamRecord* r) { return CallOrMissing(exports_.recordFWVersion, r); }
int CVxIsp::CallGetFWInfo(IspParamRecord* r) { return CallOrMissing(exports_.getFWInfo, r); }
int CVxIsp::CallDumpFlash(IspParamRecord* r) { return CallOrMissing(exports_.dumpFlash, r); }
int CVxIsp::CallGetUserDefinedInfoFromDDCCI(IspParamRecord* r) {
  return CallOrMissing(exports_.getUserDefinedInfoFromDDCCI, r);
}
int CVxIsp::CallSendUserDefinedInfo(IspParamRecord* r) { return CallOrMissing(exports_.sendUserDefinedInfo, r); }
int CVxIsp::CallChipEraseFlash(IspParamRecord* r) { return CallOrMissing(exports_.chipEraseFlash, r); }
int CVxIsp::CallIspEeprom(IspParamRecord* r) { return CallOrMissing(exports_.ispEeprom, r); }
int CVxIsp::CallEnterISPModeExport(IspParamRecord* r) { return CallOrMissing(exports_.enterISPModeExport, r); }
int CVxIsp::CallResetMCUExport(IspParamRecord* r) { return CallOrMissing(exports_.resetMCUExport, r); }
// Passes 0 as a second argument after the record, because GetMergeFwInfoFn takes one parameter
// more than the other record calls.
int CVxIsp::CallGetMergeFwInfo(IspParamRecord* r) { return CallOrMissing(exports_.getMergeFwInfo, r, 0); }
int CVxIsp::CallSetMergeFwInfo(IspParamRecord* r) { return CallOrMissing(exports_.setMergeFwInfo, r); }
int CVxIsp::CallI2CWriteExport(IspParamRecord* r) { return CallOrMissing(exports_.i2cWriteExport, r); }
int CVxIsp::CallGetScalerType(IspParamRecord* r) { return CallOrMissing(exports_.getScalerType, r); }
int CVxIsp::CallBankEraseFlash(std::uint16_t index, std::uint16_t count, IspParamRecord* r) {
  return CallOrMissing(exports_.bankEraseFlash, index, count, r);
}
int CVxIsp::CallGetProgramSetupInfo(IspParamRecord* r) { return CallOrMissing(exports_.getProgramSetupInfo, r); }
int CVxIsp::CallGetVerifyCopyResult(IspParamRecord* r) { return CallOrMissing(exports_.getVerifyCopyResult, r); }

}  // namespace ispfront
