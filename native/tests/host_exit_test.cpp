// A host written in C, with nothing of ours in it, that loads DisplayKit
// itself and leaves while another of its threads asks for the monitor list,
// by returning from main or by calling exit. The exit races the list's
// driver loads and frees, so the host leaves many times, at moments spread
// over several lists; every run must end with status 0.
#include <gtest/gtest.h>

#include <string>

#include "platform/host_path.h"
#include "platform/testing/child_process.h"
#include "test_paths.h"

namespace {

struct HostExit {
  const char* name;
  const wchar_t* how;
};

void PrintTo(const HostExit& exit, std::ostream* os) { *os << exit.name; }

class CHostLeavingDuringARequest : public ::testing::TestWithParam<HostExit> {};

TEST_P(CHostLeavingDuringARequest, EndsWithItsOwnStatus) {
  const std::wstring folder = test::ProgramFolder();
  const std::string hostPath = platform::HostPath(folder + L"\\DisplayKit.dll").string();
  const std::wstring displayKit(hostPath.begin(), hostPath.end());  // ASCII, as the tests' paths are
  for (int run = 0; run < 100; ++run) {
    // Up to 20 ms after the first list, a few lists' time.
    const std::wstring microseconds = std::to_wstring(run * 7919 % 20000);
    const auto outcome = platform::testing::RunProgram(folder + L"\\displaykit_c_exit_host",
                                                       {displayKit, GetParam().how, microseconds}, folder);
    ASSERT_EQ(outcome.exitStatus, 0u) << "run " << run << ", after " << test::Ansi(microseconds)
                                      << " us: " << outcome.standardError.substr(0, 2000);
  }
}

INSTANTIATE_TEST_SUITE_P(DisplayKit, CHostLeavingDuringARequest,
                         ::testing::Values(HostExit{"ReturningFromMain", L"return"},
                                           HostExit{"CallingExit", L"exit"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
