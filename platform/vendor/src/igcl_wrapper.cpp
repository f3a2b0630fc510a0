// The loader of the Control Library: ctlInit loads "ControlLib.dll" (when it
// is not loaded yet) and forwards; every other function looks its own name
// up in the loaded library and forwards the call. Each answers
// CTL_RESULT_ERROR_NOT_INITIALIZED when the library is not loaded (ctlInit
// too, when it cannot load it) or lacks the function; a ctlClose that
// succeeds unloads the library.
#include <mutex>

#include "vendor/igcl.h"

namespace {

std::recursive_mutex g_mutex;
HMODULE g_library = nullptr;

template <typename Function>
Function Find(const char* name) {
  return g_library ? reinterpret_cast<Function>(GetProcAddress(g_library, name)) : nullptr;
}

}  // namespace

extern "C" ctl_result_t ctlInit(ctl_init_args_t* pInitDesc, ctl_api_handle_t* phAPIHandle) {
  std::lock_guard lock(g_mutex);
  if (!g_library) g_library = LoadLibraryW(L"ControlLib.dll");
  auto init = Find<ctlInit_fn>("ctlInit");
  return init ? init(pInitDesc, phAPIHandle) : CTL_RESULT_ERROR_NOT_INITIALIZED;
}

extern "C" ctl_result_t ctlClose(ctl_api_handle_t hAPIHandle) {
  std::lock_guard lock(g_mutex);
  auto close = Find<ctlClose_fn>("ctlClose");
  if (!close) return CTL_RESULT_ERROR_NOT_INITIALIZED;
  const ctl_result_t result = close(hAPIHandle);
  if (result == CTL_RESULT_SUCCESS) {
    FreeLibrary(g_library);
    g_library = nullptr;
  }
  return result;
}

#define CTL_FORWARD(name, params, args)                                \
  extern "C" ctl_result_t name params {                               \
    std::lock_guard lock(g_mutex);                                    \
    auto forward = Find<name##_fn>(#name);                            \
    return forward ? forward args : CTL_RESULT_ERROR_NOT_INITIALIZED; \
  }
CTL_FORWARDED_FUNCTIONS(CTL_FORWARD)
#undef CTL_FORWARD
