// The simulated ISP engine plug-in. Every export notes its call with a copy
// of the record and answers the result the simulated PC holds for it.
// ISP_ENGINE_REQUIRED_ONLY leaves out every optional export,
// ISP_ENGINE_WITHOUT_DUMP_FLASH one of the required ones.
#include "vendor/isp_engine.h"

#include <algorithm>

#include "isp_call.h"

namespace {

// The library name on every call this module records, including load and unload.
constexpr char kLibrary[] = "IspEngine";
// Returned only when the simulator itself throws, never as a result the simulated PC holds.
constexpr int kSimulatorFailure = -2;

// The record is copied whole, sizeof one IspParamRecord. A null record gives an empty copy, so the
// recorded call still shows that none was passed.
sim::IspLibraryCall Call(const char* name, const vendor::IspParamRecord* record) {
  sim::IspLibraryCall call;
  call.library = kLibrary;
  call.name = name;
  call.record = sim_isp::CopyOf(record, record ? sizeof *record : 0);
  return call;
}

// Covers the exports whose only argument is the record.
int RecordCall(const char* name, vendor::IspParamRecord* record) {
  return sim_isp::Answer(Call(name, record), kSimulatorFailure);
}

}  // namespace

// Reports TRUE for every reason, so a failure to note the load never stops the module from
// loading.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  sim_isp::NoteAttach(kLibrary, reason);
  return TRUE;
}

// The device pointer is recorded as a value and never dereferenced.
extern "C" __declspec(dllexport) int SetIDev(void* device) {
  sim::IspLibraryCall call = Call("SetIDev", nullptr);
  call.pointers = {device};
  return sim_isp::Answer(std::move(call), kSimulatorFailure);
}

// The reacquire callback is cast to a data pointer so it can be recorded with the two UI pointers,
// in argument order.
extern "C" __declspec(dllexport) int SetUIFunction(void* ui1, void* ui2,
                                                   vendor::isp_engine::DeviceReacquire reacquire) {
  sim::IspLibraryCall call = Call("SetUIFunction", nullptr);
  call.pointers = {ui1, ui2, reinterpret_cast<const void*>(reacquire)};
  return sim_isp::Answer(std::move(call), kSimulatorFailure);
}

extern "C" __declspec(dllexport) int SetCommInterface() {
  return sim_isp::Answer(Call("SetCommInterface", nullptr), kSimulatorFailure);
}

extern "C" __declspec(dllexport) int IspFlash(vendor::IspParamRecord* r) { return RecordCall("IspFlash", r); }
extern "C" __declspec(dllexport) int RecordFWVersion(vendor::IspParamRecord* r) {
  return RecordCall("RecordFWVersion", r);
}
extern "C" __declspec(dllexport) int GetFWInfo(vendor::IspParamRecord* r) { return RecordCall("GetFWInfo", r); }

// The key buffer is filled before the call is recorded. It is zeroed to kIspKeyBytes, then the
// flash key is copied in, cut to that length. A shorter key leaves zeros after its end. If reading
// the flash key throws, the export returns at once and the call is never recorded.
extern "C" __declspec(dllexport) int GetKeyFromFlash(vendor::IspParamRecord* record, std::uint8_t* key) {
  try {
    const auto flashKey = sim::IspLibraries::Get().FlashKey();
    if (key) {
      std::fill(key, key + vendor::kIspKeyBytes, 0);
      std::copy_n(flashKey.begin(), std::min<std::size_t>(flashKey.size(), vendor::kIspKeyBytes), key);
    }
  } catch (...) {
    return kSimulatorFailure;
  }
  return RecordCall("GetKeyFromFlash", record);
}

#ifndef ISP_ENGINE_WITHOUT_DUMP_FLASH
// Left out when ISP_ENGINE_WITHOUT_DUMP_FLASH is defined, so loaders can be tested against a
// module that lacks a required export.
extern "C" __declspec(dllexport) int DumpFlash(vendor::IspParamRecord* r) { return RecordCall("DumpFlash", r); }
#endif

#ifndef ISP_ENGINE_REQUIRED_ONLY
// These exports exist only when ISP_ENGINE_REQUIRED_ONLY is not defined.
extern "C" __declspec(dllexport) int GetUserDefinedInfoFromDDCCI(vendor::IspParamRecord* r) {
  return RecordCall("GetUserDefinedInfoFromDDCCI", r);
}
extern "C" __declspec(dllexport) int SendUserDefinedInfo(vendor::IspParamRecord* r) {
  return RecordCall("SendUserDefinedInfo", r);
}
extern "C" __declspec(dllexport) int ChipEraseFlash(vendor::IspParamRecord* r) {
  return RecordCall("ChipEraseFlash", r);
}
extern "C" __declspec(dllexport) int IspEeprom(vendor::IspParamRecord* r) { return RecordCall("IspEeprom", r); }
extern "C" __declspec(dllexport) int EnterISPModeExport(vendor::IspParamRecord* r) {
  return RecordCall("EnterISPModeExport", r);
}
extern "C" __declspec(dllexport) int ResetMCUExport(vendor::IspParamRecord* r) {
  return RecordCall("ResetMCUExport", r);
}
extern "C" __declspec(dllexport) int SetMergeFwInfo(vendor::IspParamRecord* r) {
  return RecordCall("SetMergeFwInfo", r);
}
extern "C" __declspec(dllexport) int I2CWriteExport(vendor::IspParamRecord* r) {
  return RecordCall("I2CWriteExport", r);
}
extern "C" __declspec(dllexport) int GetScalerType(vendor::IspParamRecord* r) { return RecordCall("GetScalerType", r); }
extern "C" __declspec(dllexport) int GetProgramSetupInfo(vendor::IspParamRecord* r) {
  return RecordCall("GetProgramSetupInfo", r);
}
extern "C" __declspec(dllexport) int GetVerifyCopyResult(vendor::IspParamRecord* r) {
  return RecordCall("GetVerifyCopyResult", r);
}

// The extra integer is recorded in numbers, next to the copied record.
extern "C" __declspec(dllexport) int GetMergeFwInfo(vendor::IspParamRecord* record, int value) {
  sim::IspLibraryCall call = Call("GetMergeFwInfo", record);
  call.numbers = {value};
  return sim_isp::Answer(std::move(call), kSimulatorFailure);
}

// The record is the last argument here, while index and count go into numbers in that order.
extern "C" __declspec(dllexport) int BankEraseFlash(std::uint16_t index, std::uint16_t count,
                                                    vendor::IspParamRecord* record) {
  sim::IspLibraryCall call = Call("BankEraseFlash", record);
  call.numbers = {index, count};
  return sim_isp::Answer(std::move(call), kSimulatorFailure);
}
#endif
