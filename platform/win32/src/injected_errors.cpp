/*
 * Turns an injected fault's effect into the Windows error code or COM result a call answers,
 * reading numbers through CodeOfEffect.
 */
#include "injected_fault.h"
#include "layer.h"

namespace winapi {

DWORD ErrorOfEffect(std::string_view effect) { return CodeOfEffect<DWORD>(effect, ERROR_GEN_FAILURE); }

std::optional<DWORD> InjectedError(std::string_view point) { return InjectedCode<DWORD>(point, ERROR_GEN_FAILURE); }

HRESULT ResultOfEffect(std::string_view effect, HRESULT otherwise) {
  const bool hex = effect.starts_with("0x") || effect.starts_with("0X");
  if (hex) effect.remove_prefix(2);
  // HRESULTs are written as their unsigned bit pattern (0x8004...).
  const auto code = CodeOfEffect<std::uint32_t>(effect, static_cast<std::uint32_t>(otherwise), hex ? 16 : 10);
  return static_cast<HRESULT>(code);
}

std::optional<HRESULT> InjectedResult(std::string_view point, HRESULT otherwise) {
  const auto effect = sim::World::Get().TheFaults().Hit(point);
  if (!effect) return std::nullopt;
  return ResultOfEffect(*effect, otherwise);
}

}  // namespace winapi
