// The C exports of the VCP features on whatever machine the build runs on:
// each is there by its name, and a monitor that nothing shows, or no id at
// all, gets the failure value.
#include <gtest/gtest.h>

#include "vcp_exports.h"

namespace {

constexpr wchar_t kNobody[] = L"MONITOR\\NONE000\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\9999";

TEST(VcpExports, FailForAMonitorNothingShowsAndForNoId) {
  test::DisplayKit module;
  ASSERT_TRUE(module.Loaded());
  const test::VcpExports c(module);
  ASSERT_TRUE(c.Bound());
  for (const wchar_t* id : {kNobody, static_cast<const wchar_t*>(nullptr)}) {
    EXPECT_EQ(c.Take(c.getAblitiy(id)), "");
    EXPECT_EQ(c.Take(c.getWinAblitiy(id)), "");
    EXPECT_EQ(c.getVcpValue(id, 0x10), -1);
    EXPECT_EQ(c.getWinVcpValue(id, 0x10), -1);
    EXPECT_EQ(c.Take(c.getVcpStringValue(id, 0xF0)), "");
    EXPECT_FALSE(c.setVcpValue(id, 0x10, 1));
    EXPECT_FALSE(c.setWinVcpValue(id, 0x10, 1));
    EXPECT_FALSE(c.setVcpStringValue(id, 0xF0, L"A"));
  }
  EXPECT_FALSE(c.setVcpStringValue(kNobody, 0xF0, nullptr));
}

}  // namespace
