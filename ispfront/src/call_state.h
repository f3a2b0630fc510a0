// What one export call keeps while it runs: calls into IspFront must not
// overlap.
#pragma once

#include "ispfront/ispfront.h"
#include "qe_string.h"

namespace ispfront {

struct CallState {
  CVxQeString moduleFolderPath;  // IspFront's folder; kept until unloaded
  void* ui1 = nullptr;
  void* ui2 = nullptr;
  DeviceReacquire reacquire = nullptr;
};

}  // namespace ispfront
