// The value-or-error result of Writer's internal operations: a value, or the
// ErrorCode that says why there is none. Nothing below the exports throws.
#pragma once

#include <expected>

#include "writer/core/error_code.h"

namespace writer::core {

template <typename T>
using Result = std::expected<T, ErrorCode>;

// The error side, as in `return Fail(ErrorCode::FileNotFound);`.
inline std::unexpected<ErrorCode> Fail(ErrorCode code) { return std::unexpected<ErrorCode>(code); }

}  // namespace writer::core
