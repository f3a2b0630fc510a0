// A host that frees DisplayKit right after it started the hook ends with its
// own status: the hook thread holds DisplayKit from before it exists, so the
// free never waits for it (under Windows' loader lock, which the thread
// needs to start). The free races the thread's start, so each way is run 20
// times: the host ends once the thread runs, or once it closed the thread's
// hidden window and DisplayKit, which the ending thread gave back, unloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "test_paths.h"

namespace {

struct HostEnd {
  const char* name;
  std::vector<std::wstring> arguments;
};

void PrintTo(const HostEnd& end, std::ostream* os) { *os << end.name; }

class HookStartedAndFreed : public ::testing::TestWithParam<HostEnd> {};

TEST_P(HookStartedAndFreed, HostEndsWithItsOwnStatus) {
  for (int run = 0; run < 20; ++run) {
    const auto outcome = platform::testing::RunProgram(test::ProgramFolder() + L"\\displaykit_free_at_start_host.exe",
                                                       GetParam().arguments, test::ProgramFolder());
    ASSERT_EQ(outcome.exitStatus, 0u) << "run " << run << ": " << outcome.standardError;
  }
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, HookStartedAndFreed,
                         ::testing::Values(HostEnd{"WhileTheHookRuns", {}},
                                           HostEnd{"OnceTheHiddenWindowIsClosed", {L"close"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
