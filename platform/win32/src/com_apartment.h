// Whether the calling thread has entered a COM apartment (com.cpp).
#pragma once

namespace winapi {
bool ComEntered();
}  // namespace winapi
