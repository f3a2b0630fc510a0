// A scratch folder named after the running test, so that tests running at
// the same time never share one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_paths.h"

namespace test {

inline std::wstring NameOfThisTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring name;
  for (const char* part : {info->test_suite_name(), info->name()}) {
    if (!name.empty()) name += L'-';
    for (const char* c = part; *c; ++c) name += *c == '/' ? L'-' : static_cast<wchar_t>(*c);
  }
  return name;
}

class TestFolder : public ScratchFolder {
 public:
  TestFolder() : ScratchFolder(L"scratch-" + NameOfThisTest()) {}
};

}  // namespace test
