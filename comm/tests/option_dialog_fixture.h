// A plug-in's option dialog run by AdjustOption with a scripted user, over a
// settings file of the test's own and a record reset to its initial values.
#pragma once

#include <gtest/gtest.h>
#include <scripted_ui_host.h>

#include <string>
#include <utility>

#include "comm/comm_option.h"
#include "comm/result_codes.h"
#include "comm_test.h"

class OptionDialogTest : public ::testing::Test {
 protected:
  explicit OptionDialogTest(std::string section) : section_(std::move(section)) {}
  void SetUp() override {
    ASSERT_TRUE(AfxDllProcessAttach(GetModuleHandleW(nullptr)));
    g_CommOption = STRUCT_COMM_OPTION{};
    SetSettingFilePath(settings_.Path().c_str());
  }
  void Run(ScriptedUiHost::Script script) {
    host_.scripts = {std::move(script)};
    EXPECT_EQ(AdjustOption(), COMM_OK);
    EXPECT_TRUE(host_.scripts.empty());
  }
  std::string Saved(const std::string& key) { return settings_.Section(section_)[key]; }

  test::Settings settings_;
  ScriptedUiHost host_;

 private:
  std::string section_;
};
