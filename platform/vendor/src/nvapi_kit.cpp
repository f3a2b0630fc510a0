/*
 * Loads the NVIDIA driver library on demand and routes each NvAPI_ entry point through it,
 * counting initialisations so that only the last NvAPI_Unload frees it. All state lives in the one
 * Driver from TheDriver, guarded by its recursive mutex. NvAPI_Initialize must succeed before any
 * other call: it loads the library, resolves nvapi_QueryInterface and runs the driver's own
 * Initialize, and a failure at any step frees the library again. Each other function resolves its
 * entry by id through Call, which answers NVAPI_API_NOT_INITIALIZED while nothing is loaded and
 * NVAPI_NO_IMPLEMENTATION when the driver gives no entry for the id.
 */
#include <windows.h>

#include <mutex>

#include "vendor/nvapi.h"

namespace {

// The loaded module, its query function and the count of successful NvAPI_Initialize calls not yet
// matched by NvAPI_Unload.
struct Driver {
  std::recursive_mutex mutex;
  HMODULE module = nullptr;
  NvApiQueryInterface query = nullptr;
  // 0 before the first success and after the last NvAPI_Unload; two Initialize calls make it 2,
  // and only the second Unload then frees the module.
  int initialisations = 0;
};

// A function-local static, built on first use, so every caller shares one Driver.
Driver& TheDriver() {
  static Driver driver;
  return driver;
}

// Chooses by pointer width: a 64-bit process loads nvapi64.dll, a 32-bit one nvapi.dll.
const char* LibraryName() { return sizeof(void*) == 8 ? "nvapi64.dll" : "nvapi.dll"; }

// Clears query along with the module, so a later Call sees nothing loaded and answers
// NVAPI_API_NOT_INITIALIZED instead of calling into a freed library.
void Release(Driver& d) {
  FreeLibrary(d.module);
  d.module = nullptr;
  d.query = nullptr;
}

// The lock covers only the lookup by id; the entry found then runs with the given arguments
// outside the lock.
template <typename Function, typename... Args>
NvAPI_Status Call(NvU32 id, Args... args) {
  Driver& d = TheDriver();
  Function function = nullptr;
  {
    std::lock_guard lock(d.mutex);
    if (!d.query) return NVAPI_API_NOT_INITIALIZED;
    function = reinterpret_cast<Function>(d.query(id));
  }
  return function ? function(args...) : NVAPI_NO_IMPLEMENTATION;
}

}  // namespace

NvAPI_Status NvAPI_Initialize() {
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  // Later calls only count, without reloading the library or re-running the driver's Initialize.
  if (d.initialisations > 0) {
    ++d.initialisations;
    return NVAPI_OK;
  }
  d.module = LoadLibraryA(LibraryName());
  if (!d.module) return NVAPI_LIBRARY_NOT_FOUND;
  d.query = reinterpret_cast<NvApiQueryInterface>(GetProcAddress(d.module, "nvapi_QueryInterface"));
  if (!d.query) {
    Release(d);
    return NVAPI_LIBRARY_NOT_FOUND;
  }
  // The driver's Initialize is itself found through the query function; if it is missing or fails,
  // its status goes back to the caller and the library is freed with the count left at 0.
  auto initialize = reinterpret_cast<nvapi_fn::Initialize>(d.query(nvapi_id::Initialize));
  const NvAPI_Status status = initialize ? initialize() : NVAPI_NO_IMPLEMENTATION;
  if (status != NVAPI_OK) {
    Release(d);
    return status;
  }
  d.initialisations = 1;
  return NVAPI_OK;
}

NvAPI_Status NvAPI_Unload() {
  Driver& d = TheDriver();
  std::lock_guard lock(d.mutex);
  // An Unload without a matching Initialize is refused rather than driving the count below zero.
  if (d.initialisations == 0) return NVAPI_API_NOT_INITIALIZED;
  if (--d.initialisations > 0) return NVAPI_OK;
  // Only at the last Unload is the driver's own Unload called; a driver without one counts as
  // success, and the library is freed whatever that call returns.
  auto unload = reinterpret_cast<nvapi_fn::Unload>(d.query(nvapi_id::Unload));
  const NvAPI_Status status = unload ? unload() : NVAPI_OK;
  Release(d);
  return status;
}

NvAPI_Status NvAPI_EnumNvidiaDisplayHandle(NvU32 thisEnum, NvDisplayHandle* handle) {
  return Call<nvapi_fn::EnumNvidiaDisplayHandle>(nvapi_id::EnumNvidiaDisplayHandle, thisEnum, handle);
}

NvAPI_Status NvAPI_EnumPhysicalGPUs(NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count) {
  return Call<nvapi_fn::EnumPhysicalGPUs>(nvapi_id::EnumPhysicalGPUs, handles, count);
}

NvAPI_Status NvAPI_GetAssociatedNvidiaDisplayName(NvDisplayHandle display, NvAPI_ShortString name) {
  return Call<nvapi_fn::GetAssociatedNvidiaDisplayName>(nvapi_id::GetAssociatedNvidiaDisplayName, display,
                                                        static_cast<char*>(name));
}

NvAPI_Status NvAPI_GetPhysicalGPUsFromDisplay(NvDisplayHandle display,
                                              NvPhysicalGpuHandle handles[NVAPI_MAX_PHYSICAL_GPUS], NvU32* count) {
  return Call<nvapi_fn::GetPhysicalGPUsFromDisplay>(nvapi_id::GetPhysicalGPUsFromDisplay, display, handles, count);
}

NvAPI_Status NvAPI_GetAssociatedDisplayOutputId(NvDisplayHandle display, NvU32* outputId) {
  return Call<nvapi_fn::GetAssociatedDisplayOutputId>(nvapi_id::GetAssociatedDisplayOutputId, display, outputId);
}

NvAPI_Status NvAPI_I2CWrite(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info) {
  return Call<nvapi_fn::I2CWrite>(nvapi_id::I2CWrite, gpu, info);
}

NvAPI_Status NvAPI_I2CRead(NvPhysicalGpuHandle gpu, NV_I2C_INFO* info) {
  return Call<nvapi_fn::I2CRead>(nvapi_id::I2CRead, gpu, info);
}

NvAPI_Status NvAPI_GPU_GetEDID(NvPhysicalGpuHandle gpu, NvU32 displayOutputId, NV_EDID* edid) {
  return Call<nvapi_fn::GPU_GetEDID>(nvapi_id::GPU_GetEDID, gpu, displayOutputId, edid);
}

NvAPI_Status NvAPI_GetDisplayPortInfo(NvDisplayHandle display, NvU32 outputId, NV_DISPLAY_PORT_INFO* info) {
  return Call<nvapi_fn::GetDisplayPortInfo>(nvapi_id::GetDisplayPortInfo, display, outputId, info);
}

NvAPI_Status NvAPI_GPU_GetConnectedDisplayIds(NvPhysicalGpuHandle gpu, NV_GPU_DISPLAYIDS* ids, NvU32* count,
                                              NvU32 flags) {
  return Call<nvapi_fn::GPU_GetConnectedDisplayIds>(nvapi_id::GPU_GetConnectedDisplayIds, gpu, ids, count, flags);
}

NvAPI_Status NvAPI_DISP_GetDisplayHandleFromDisplayId(NvU32 displayId, NvDisplayHandle* display) {
  return Call<nvapi_fn::DISP_GetDisplayHandleFromDisplayId>(nvapi_id::DISP_GetDisplayHandleFromDisplayId, displayId,
                                                            display);
}

NvAPI_Status NvAPI_GPU_GetConnectorInfo(NvPhysicalGpuHandle gpu, NvU32 outputId, NV_GPU_CONNECTOR_INFO* info) {
  return Call<nvapi_fn::GPU_GetConnectorInfo>(nvapi_id::GPU_GetConnectorInfo, gpu, outputId, info);
}

NvAPI_Status NvAPI_DP_AuxChannelControl(NvDisplayHandle display, NV_DP_AUX_REQUEST* request, NvU32 reserved) {
  return Call<nvapi_fn::DP_AuxChannelControl>(nvapi_id::DP_AuxChannelControl, display, request, reserved);
}
