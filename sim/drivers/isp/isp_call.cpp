/*
 * Helpers shared by the simulated ISP plug-ins. Each export builds an IspLibraryCall, and Answer
 * looks up its result before recording it. An exception in either step returns the caller's
 * failure code instead. NoteAttach records only process load and unload.
 */
#include "isp_call.h"

namespace sim_isp {

std::vector<std::uint8_t> CopyOf(const void* data, std::size_t size) {
  if (!data) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

int Answer(sim::IspLibraryCall call, int onFailure) {
  try {
    const int result = sim::IspLibraries::Get().Result(call.name);
    sim::IspLibraries::Get().Record(std::move(call));
    return result;
  } catch (...) {
    return onFailure;
  }
}

void NoteAttach(const char* library, DWORD reason) {
  if (reason != DLL_PROCESS_ATTACH && reason != DLL_PROCESS_DETACH) return;
  try {
    sim::IspLibraryCall call;
    call.library = library;
    call.name = reason == DLL_PROCESS_ATTACH ? "load" : "unload";
    std::wstring cwd(MAX_PATH, L'\0');
    const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    // GetCurrentDirectoryW returns 0 on failure and the size it needs when MAX_PATH is too small,
    // so both cases leave an empty directory.
    cwd.resize(n < cwd.size() ? n : 0);
    call.currentDirectory = cwd;
    sim::IspLibraries::Get().Record(std::move(call));
  } catch (...) {
  }
}

}  // namespace sim_isp
