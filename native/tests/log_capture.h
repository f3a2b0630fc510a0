// The lines DisplayKit's core logs while a test runs, with their level.
#pragma once

#include <string>
#include <vector>

#include "logging.h"

namespace test {

class LogCapture : public el::LogDispatchCallback {
 public:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Starts capturing; each line reads "<LEVEL> <message>".
  static void Install() {
    Lines().clear();
    el::Helpers::installLogDispatchCallback<LogCapture>("test-capture");
  }

 protected:
  void handle(const el::LogDispatchData* data) noexcept override {
    Lines().push_back(std::string(el::LevelHelper::convertToString(data->logMessage()->level())) + " " +
                      data->logMessage()->message());
  }
};

}  // namespace test
