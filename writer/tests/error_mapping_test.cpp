#include <gtest/gtest.h>

#include "writer/api/error_mapping.h"

namespace {

using writer::api::GetErrorMessage;
using writer::api::MapErrorCode;
using writer::core::ErrorCode;

TEST(ErrorMapping, Placeholder) { EXPECT_EQ(MapErrorCode(ErrorCode::Success), 0); }

}  // namespace
