// Environment variables: set, read, the buffer rules, names without case.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads into a 64-unit buffer. A return below 64 is the length copied. A larger return is the size
// needed, which happens for values of 63 characters or more and shows as "<too long>". A missing
// variable returns 0 and so gives an empty string.
std::wstring Variable(const wchar_t* name) {
  wchar_t buf[64];
  const DWORD n = GetEnvironmentVariableW(name, buf, 64);
  return n < 64 ? std::wstring(buf, n) : L"<too long>";
}

TEST(Environment, SetReadAndDelete) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_TEST_VAR", L"value one"));
  EXPECT_EQ(Variable(L"SUITE_TEST_VAR"), L"value one");
  // The lookup matches names without regard to case.
  EXPECT_EQ(Variable(L"suite_test_var"), L"value one");
  // Setting the name under another spelling replaces the same variable.
  ASSERT_TRUE(SetEnvironmentVariableW(L"Suite_Test_Var", L"two"));
  EXPECT_EQ(Variable(L"SUITE_TEST_VAR"), L"two");

  char narrow[16];
  // The narrow call returns the length without the NUL: 3 for "two".
  EXPECT_EQ(GetEnvironmentVariableA("SUITE_TEST_VAR", narrow, sizeof narrow), 3u);
  EXPECT_STREQ(narrow, "two");
  ASSERT_TRUE(SetEnvironmentVariableA("SUITE_TEST_VAR", "three"));
  EXPECT_EQ(Variable(L"SUITE_TEST_VAR"), L"three");

  // A null value deletes the variable.
  ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_TEST_VAR", nullptr));
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(L"SUITE_TEST_VAR", nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Environment, SmallBufferAnswersTheSizeNeeded) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_TEST_VAR", L"12345"));
  // With no buffer, the call gives the size needed including the NUL: 6 for "12345".
  EXPECT_EQ(GetEnvironmentVariableW(L"SUITE_TEST_VAR", nullptr, 0), 6u);
  wchar_t buf[6];
  // Five units is one short, so the needed size comes back again.
  EXPECT_EQ(GetEnvironmentVariableW(L"SUITE_TEST_VAR", buf, 5), 6u);
  // When the value fits, the return leaves out the NUL and gives 5.
  EXPECT_EQ(GetEnvironmentVariableW(L"SUITE_TEST_VAR", buf, 6), 5u);
  EXPECT_STREQ(buf, L"12345");
}

TEST(Environment, EmptyValueAndBadNames) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"SUITE_TEST_EMPTY", L""));
  wchar_t buf[8] = {L'x'};
  // An empty value returns 0, like a missing one, but still writes the NUL into the buffer.
  EXPECT_EQ(GetEnvironmentVariableW(L"SUITE_TEST_EMPTY", buf, 8), 0u);
  EXPECT_EQ(buf[0], L'\0');
  SetLastError(0);
  // A name containing '=' is refused.
  EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Environment, MissingVariableIsNotFound) {
  SetLastError(0);
  wchar_t buf[8];
  EXPECT_EQ(GetEnvironmentVariableW(L"SUITE_NO_SUCH_VARIABLE", buf, 8), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

}  // namespace
