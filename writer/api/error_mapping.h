// The one crossing from internal codes to public ones. The two are distinct
// types, so an ErrorCode cannot leave an export without passing through here.
#pragma once

#include "writer/api/result_codes.h"
#include "writer/core/error_code.h"

namespace writer::api {

// Every internal code without a public counterpart, negative ones included, is 9999.
WriterResult MapErrorCode(core::ErrorCode code);

// The English text of a public code; "Unknown error" for any other value. Never null.
const char* GetErrorMessage(WriterResult code);

}  // namespace writer::api
