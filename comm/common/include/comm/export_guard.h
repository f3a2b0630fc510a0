// No exception leaves an export: a body that throws answers `onFailure`.
#pragma once

template <typename Result, typename Body>
Result Guarded(Result onFailure, Body&& body) noexcept {
  try {
    return static_cast<Result>(body());
  } catch (...) {
    return onFailure;
  }
}
