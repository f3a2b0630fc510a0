#include "driver_lock.h"

namespace {

// Constant-initialised, so it exists before any global that could send a
// request and outlives them all.
std::mutex g_driverRequests;

}  // namespace

std::unique_lock<std::mutex> LockDriverRequests() { return std::unique_lock(g_driverRequests); }
