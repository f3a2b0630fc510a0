#include <charconv>

#include "layer.h"
#include "sim/world.h"

namespace winapi {

DWORD ErrorOfEffect(std::string_view effect) {
  DWORD code = 0;
  const auto [end, ec] = std::from_chars(effect.data(), effect.data() + effect.size(), code);
  if (ec == std::errc() && end == effect.data() + effect.size()) return code;
  return ERROR_GEN_FAILURE;
}

std::optional<DWORD> InjectedError(std::string_view point) {
  const auto effect = sim::World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  return ErrorOfEffect(*effect);
}

}  // namespace winapi
