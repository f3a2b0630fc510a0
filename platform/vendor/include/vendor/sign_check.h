// The exports of the signature library "SignCheck.dll". Both answer non-zero
// for success (signed, or the signature is valid).
#pragma once

#include <cstdint>

#include "vendor/isp_records.h"

namespace vendor::sign_check {

using SignFwFn = int (*)(SignParamRecord* record);
// key: the kIspKeyBytes read from the device's flash, or null.
using VerifySignatureFn = int (*)(SignParamRecord* record, const std::uint8_t* key);

inline constexpr const char* kSignFwExport = "SignFwExport";
inline constexpr const char* kVerifySignatureExport = "VerifySignatureExport";

}  // namespace vendor::sign_check
