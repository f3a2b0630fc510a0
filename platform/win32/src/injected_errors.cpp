#include "injected_fault.h"
#include "layer.h"

namespace winapi {

DWORD ErrorOfEffect(std::string_view effect) { return CodeOfEffect<DWORD>(effect, ERROR_GEN_FAILURE); }

std::optional<DWORD> InjectedError(std::string_view point) { return InjectedCode<DWORD>(point, ERROR_GEN_FAILURE); }

}  // namespace winapi
