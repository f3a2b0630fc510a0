// Faults of the simulated PC at the layer's calls: an effect that is a
// number (decimal, unless `base` says another) is the code the call answers,
// any other word `otherwise`.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

#include "sim/world.h"

namespace winapi {

template <typename Code>
Code CodeOfEffect(std::string_view effect, Code otherwise, int base = 10) {
  Code code{};
  const auto [end, ec] = std::from_chars(effect.data(), effect.data() + effect.size(), code, base);
  return ec == std::errc() && end == effect.data() + effect.size() ? code : otherwise;
}

template <typename Code>
std::optional<Code> InjectedCode(std::string_view point, Code otherwise) {
  const auto effect = sim::World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  return CodeOfEffect(*effect, otherwise);
}

}  // namespace winapi
