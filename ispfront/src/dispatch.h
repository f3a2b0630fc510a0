// Running one validated command through IspEngine or SignCheck.
#pragma once

#include "call_state.h"
#include "isp_settings.h"

namespace ispfront {

// The action's result code (ispfront::IspFrontResult or the engine's own).
int DispatchOperation(const CallState& call, IspParamRecord* record, SignParamRecord* sign, void* device);
// The dispatch, then "Success!" or "Fail, Error code:0x%X!!" on the wide stdout.
int RunOperation(const CallState& call, IspParamRecord* record, SignParamRecord* sign, void* device);

}  // namespace ispfront
