// The standard handles and the console code pages.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Standard output is a handle that WriteFile accepts. An unknown handle number is refused with
// ERROR_INVALID_HANDLE.
TEST(Console, StandardHandlesTakeWriteFile) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out);
  EXPECT_NE(GetStdHandle(STD_ERROR_HANDLE), out);
  DWORD written = 0;
  // Sixteen bytes: fifteen characters plus the newline.
  ASSERT_TRUE(WriteFile(out, "standard output\n", 16, &written, nullptr));
  EXPECT_EQ(written, 16u);

  SetLastError(0);
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
