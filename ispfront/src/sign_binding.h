// Binding to the signature library. It is never unloaded: each load adds to
// the library's load count.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "vendor/sign_check.h"

namespace ispfront {

using vendor::SignParamRecord;

class CVxSignVerify {
 public:
  CVxSignVerify() = default;
  CVxSignVerify(const CVxSignVerify&) = delete;
  CVxSignVerify& operator=(const CVxSignVerify&) = delete;
  virtual ~CVxSignVerify() = default;

  // False (and the module freed) when it or one of its two exports is missing.
  bool LoadSignDll(const std::wstring& path);
  // 0 for a valid signature, 0x4003 for an invalid one, 0x4004 without the export.
  int CallVerifySignature(SignParamRecord* record, const std::uint8_t* key);
  // 0 when signed, 0x4002 when not, 0x4004 without the export.
  int CallSignFw(SignParamRecord* record);

 private:
  HMODULE module_ = nullptr;
  vendor::sign_check::SignFwFn signFw_ = nullptr;
  vendor::sign_check::VerifySignatureFn verifySignature_ = nullptr;
};

}  // namespace ispfront
