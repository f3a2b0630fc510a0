/*
 * Loads the signature library by path, binds its two exports and turns their boolean answers into
 * result codes. A call through an unbound export gives kIspSignCheckUnavailable instead.
 */
#include "sign_binding.h"

#include "ispfront/ispfront.h"

namespace ispfront {

bool CVxSignVerify::LoadSignDll(const std::wstring& path) {
  if (module_) FreeLibrary(module_);
  module_ = LoadLibraryW(path.c_str());
  if (!module_) return false;
  namespace s = vendor::sign_check;
  verifySignature_ = reinterpret_cast<s::VerifySignatureFn>(GetProcAddress(module_, s::kVerifySignatureExport));
  signFw_ = reinterpret_cast<s::SignFwFn>(GetProcAddress(module_, s::kSignFwExport));
  // Both exports are required. With either missing, the module and both pointers are cleared, so
  // the Call methods report the library unavailable.
  if (verifySignature_ && signFw_) return true;
  FreeLibrary(module_);
  module_ = nullptr;
  verifySignature_ = nullptr;
  signFw_ = nullptr;
  return false;
}

int CVxSignVerify::CallVerifySignature(SignParamRecord* record, const std::uint8_t* key) {
  if (!verifySignature_) return kIspSignCheckUnavailable;
  return verifySignature_(record, key) ? kIspSuccess : kIspSignatureInvalid;
}

int CVxSignVerify::CallSignFw(SignParamRecord* record) {
  if (!signFw_) return kIspSignCheckUnavailable;
  return signFw_(record) ? kIspSuccess : kIspSignFailed;
}

}  // namespace ispfront
