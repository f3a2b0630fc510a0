// One driver request or probe at a time in the process. The paths keep
// their state over the drivers' libraries in process-wide objects (the AMD
// path's library, its entry points and buffers), and the two objects, with
// the hook thread's monitor list beside a caller's request, would otherwise
// run through one path at the same time.
#pragma once

#include <mutex>

// Held for the whole of one request or probe; none of them nests another.
[[nodiscard]] std::unique_lock<std::mutex> LockDriverRequests();
