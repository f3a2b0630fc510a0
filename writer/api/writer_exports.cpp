// The one-call interface: version, the reachable displays, a blocking update.
#define WRITER_API __declspec(dllexport)
#include "writer/api/writer_api.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "writer/api/error_mapping.h"
#include "platform/export_guard.h"
#include "writer/api/firmware_update_job.h"
#include "writer/domain/firmware_file.h"
#include "writer/core/config_provider.h"
#include "writer/transport/transport_factory.h"

// LumoBridge, a 32-bit program, reads these records as they are laid out there.
static_assert(sizeof(void*) != 4 || (sizeof(WriterMonitorInfo) == 8 && offsetof(WriterMonitorInfo, index) == 0 &&
                                     offsetof(WriterMonitorInfo, name) == 4));
// On 64-bit builds the first operand is true and nothing is checked. On 32-bit builds, percent
// takes the first 4 bytes and the text pointer the next 4.
static_assert(sizeof(void*) != 4 || (sizeof(WriterProgress) == 8 && offsetof(WriterProgress, percent) == 0 &&
                                     offsetof(WriterProgress, text) == 4));
// 24 bytes are six 4-byte fields, with the phase number at offset 0.
static_assert(sizeof(void*) != 4 ||
              (sizeof(WriterCoreProgressInfo) == 24 && offsetof(WriterCoreProgressInfo, phaseName) == 4 &&
               offsetof(WriterCoreProgressInfo, current) == 8 && offsetof(WriterCoreProgressInfo, total) == 12 &&
               offsetof(WriterCoreProgressInfo, overallPercent) == 16 &&
               offsetof(WriterCoreProgressInfo, message) == 20));

namespace {

using namespace writer;

// The flag is set before writer.ini is read, so a missing file is tried once per process and
// logging then stays silent.
bool initialized = false;
// The names handed out by the last Writer_GetMonitors.
std::vector<std::string> displayNames;

void EnsureInitialized() {
  if (initialized) return;
  initialized = true;
  core::IniConfigProvider config;
  if (config.Load("writer.ini") == core::ErrorCode::Success) core::ConfigureLogging(config);
}

// The platforms on which a display answers the probe; the first one ends the search.
std::vector<core::Platform> ProbeDisplays() {
  transport::TransportFactory factory;
  // The platforms are tried in the order listed. A transport that connects but fails verification
  // is disconnected and the next platform is tried.
  for (const core::Platform platform : {core::Platform::Intel, core::Platform::NVIDIA, core::Platform::AMD}) {
    const auto transport = factory.CreateTransport(platform);
    // A platform without a transport, or one whose connect fails, is skipped without a disconnect.
    if (!transport || transport->Connect(0) != core::ErrorCode::Success) continue;
    const bool answered = transport->VerifyConnection() == core::ErrorCode::Success;
    transport->Disconnect();
    // The result holds at most one platform, so the count is 0 or 1.
    if (answered) return {platform};
  }
  return {};
}

}  // namespace

extern "C" {

// A string literal, valid for the whole life of the process.
WRITER_API const char* __cdecl Writer_GetVersion(void) { return "1.0.0"; }

// Each null pointer is skipped, so a caller may ask for only some of the numbers.
WRITER_API void __cdecl Writer_GetVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch) {
  if (major) *major = 1;
  if (minor) *minor = 0;
  if (patch) *patch = 0;
}

WRITER_API const char* __cdecl Writer_GetErrorMessage(WriterResult code) { return api::GetErrorMessage(code); }

// GCC's alias attribute binds the WriterCore_ names to the same function bodies as the Writer_
// names.
WRITER_API const char* __cdecl WriterCore_GetVersion(void) __attribute__((alias("Writer_GetVersion"), nothrow));
WRITER_API void __cdecl WriterCore_GetVersionNumbers(int32_t* major, int32_t* minor, int32_t* patch)
    __attribute__((alias("Writer_GetVersionNumbers"), nothrow));
WRITER_API const char* __cdecl WriterCore_GetErrorMessage(WriterResult code)
    __attribute__((alias("Writer_GetErrorMessage"), nothrow));

// Returns the number found even when it exceeds capacity; a null out or a capacity of 0 only asks
// for that count. The name pointers stay valid until the next call clears displayNames.
WRITER_API int32_t __cdecl Writer_GetMonitors(WriterMonitorInfo* out, int32_t capacity) {
  return platform::Guarded(int32_t{0}, [&] {
    EnsureInitialized();
    displayNames.clear();
    const std::vector<core::Platform> found = ProbeDisplays();
    const auto count = static_cast<int32_t>(found.size());
    if (out && capacity > 0) {
      const int32_t n = std::min(count, capacity);
      // Room first, so that no name moves while the table fills.
      displayNames.reserve(static_cast<std::size_t>(n));
      for (int32_t i = 0; i < n; ++i) {
        // For example, index 0 gives "Display 0 (" followed by the platform name and ")".
        displayNames.push_back("Display " + std::to_string(i) + " (" + core::GetPlatformName(found[i]) + ")");
        out[i].index = i;
        out[i].name = displayNames.back().c_str();
      }
    }
    return count;
  });
}

// Blocks until the update ends. Each call builds its own session inside a job, so nothing carries
// over between calls.
WRITER_API WriterResult __cdecl Writer_UpdateFirmware(int32_t index, const char* firmwarePath,
                                                      WriterProgressCallback callback, void* context) {
  return platform::Guarded(WriterResult{WRITER_ERR_UNKNOWN}, [&]() -> WriterResult {
    EnsureInitialized();
    // A negative index casts to a huge unsigned value in the check below, so -1 becomes 4294967295
    // and fails with WRITER_ERR_NO_DISPLAY_FOUND.
    if (!firmwarePath) return WRITER_ERR_INVALID_PARAMETER;
    if (!domain::FirmwareFileExists(firmwarePath)) return WRITER_ERR_FILE_NOT_FOUND;
    // The index only has to name a supported platform; the display is the one detection finds.
    if (static_cast<uint32_t>(index) >= transport::TransportFactory().GetSupportedPlatforms().size())
      return WRITER_ERR_NO_DISPLAY_FOUND;

    api::FirmwareUpdateJob job(std::make_unique<api::WriterCoreSessionImpl>());
    // When detection finds no display, its code is returned before any job settings are made.
    if (const WriterResult code = job.Session().SetTargetDevice(index); code != WRITER_SUCCESS) return code;
    if (!domain::FirmwareFileExists(firmwarePath)) return WRITER_ERR_FILE_NOT_FOUND;
    job.SetFirmwarePath(firmwarePath);
    job.SetRulesPath({});
    job.SetBackupStep(true);
    job.SetConfigured(true);
    if (callback) job.SetProgressCallback(callback, context);
    return job.Run();
  });
}

}  // extern "C"
