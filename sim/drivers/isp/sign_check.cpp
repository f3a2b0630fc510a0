// The simulated signature library. SIGN_CHECK_WITHOUT_SIGN leaves out
// SignFwExport.
#include "vendor/sign_check.h"

#include "isp_call.h"

namespace {

constexpr char kLibrary[] = "SignCheck";
constexpr int kSimulatorFailure = 0;  // not signed, not valid

// Builds the record of one library call under the library name "SignCheck"; a null record is
// copied with size zero, otherwise the whole SignParamRecord is copied.
sim::IspLibraryCall Call(const char* name, const vendor::SignParamRecord* record) {
  sim::IspLibraryCall call;
  call.library = kLibrary;
  call.name = name;
  call.record = sim_isp::CopyOf(record, record ? sizeof *record : 0);
  return call;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Noted for every reason Windows passes (process and thread attach and detach), and the load is
  // never refused.
  sim_isp::NoteAttach(kLibrary, reason);
  return TRUE;
}

extern "C" __declspec(dllexport) int VerifySignatureExport(vendor::SignParamRecord* record, const std::uint8_t* key) {
  sim::IspLibraryCall call = Call("VerifySignatureExport", record);
  // The key is copied only when given, and then always kIspKeyBytes bytes long, so the caller's
  // buffer must hold at least that many.
  if (key) call.key = sim_isp::CopyOf(key, vendor::kIspKeyBytes);
  // Hands the recorded call to sim_isp::Answer together with kSimulatorFailure and returns
  // whatever it answers.
  return sim_isp::Answer(std::move(call), kSimulatorFailure);
}

#ifndef SIGN_CHECK_WITHOUT_SIGN
extern "C" __declspec(dllexport) int SignFwExport(vendor::SignParamRecord* record) {
  return sim_isp::Answer(Call("SignFwExport", record), kSimulatorFailure);
}
#endif
