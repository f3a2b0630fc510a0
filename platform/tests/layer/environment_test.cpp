// The environment of our layer is the process's, shared with getenv.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ProcessEnvironment, IsSharedWithTheCRuntime) {
  // The wide value reaches getenv as its UTF-8 bytes.
  ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_LAYER_VAR", L"\u00E9t\u00E9"));
  ASSERT_NE(std::getenv("SUITE_LAYER_VAR"), nullptr);
  EXPECT_STREQ(std::getenv("SUITE_LAYER_VAR"), "\xC3\xA9t\xC3\xA9");
  setenv("SUITE_FROM_HOST", "host", 1);
  wchar_t buf[8];
  // The lowercase name finds SUITE_FROM_HOST without regard to case, and the result 4 is the
  // length without the terminator.
  EXPECT_EQ(GetEnvironmentVariableW(L"suite_from_host", buf, 8), 4u);
  EXPECT_STREQ(buf, L"host");
  // A null value removes the variable, as getenv then shows; a name holding '=' is refused.
  ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_LAYER_VAR", nullptr));
  EXPECT_EQ(std::getenv("SUITE_LAYER_VAR"), nullptr);
  SetLastError(0);
  EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
