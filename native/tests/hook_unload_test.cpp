// A host that frees DisplayKit right after it started the hook ends with its
// own status: the hook thread holds DisplayKit from before it exists, so the
// free never waits for it (under Windows' loader lock, which the thread
// needs to start). The free races the thread's start, so it is run 20 times.
#include <gtest/gtest.h>

#include "platform/testing/child_process.h"
#include "test_paths.h"

namespace {

TEST(HookStartedAndFreed, HostEndsWithItsOwnStatus) {
  for (int run = 0; run < 20; ++run) {
    const auto outcome =
        platform::testing::RunProgram(test::ProgramFolder() + L"\\displaykit_free_at_start_host.exe", {}, test::ProgramFolder());
    ASSERT_EQ(outcome.exitStatus, 0u) << "run " << run << ": " << outcome.standardError;
  }
}

}  // namespace
