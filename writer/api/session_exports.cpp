// The session interface: one handle per session, every call on the caller's thread.
#define WRITER_API __declspec(dllexport)
#include "writer/api/writer_api.h"

#include "platform/export_guard.h"
#include "writer/api/writer_core_session.h"

namespace {

using platform::Guarded;
using writer::api::WriterCoreSessionImpl;
using writer::api::WriterPhase;

// A handle is the WriterCoreSessionImpl pointer itself, cast to the opaque type. Only handles from
// WriterCore_CreateSession that have not been destroyed may be passed.
WriterCoreSessionImpl* Impl(WriterCoreSession session) { return reinterpret_cast<WriterCoreSessionImpl*>(session); }

// A call on a session: 7003 for a null handle, 9999 if the work inside fails unexpectedly.
template <typename Body>
WriterResult OnSession(WriterCoreSession session, Body&& body) {
  // The null check comes before Guarded, so a null handle gets its own code rather than 9999.
  if (!session) return WRITER_ERR_INVALID_SESSION;
  return Guarded(WriterResult{WRITER_ERR_UNKNOWN}, [&] { return body(*Impl(session)); });
}

// The phase-named calls that only move the phase.
WriterResult EnterPhase(WriterCoreSession session, WriterPhase phase) {
  // No check runs: for any non-null handle the phase is set and the call succeeds.
  return OnSession(session, [&](WriterCoreSessionImpl& s) {
    s.SetPhase(phase);
    return WriterResult{WRITER_SUCCESS};
  });
}

}  // namespace

extern "C" {

WRITER_API WriterCoreSession __cdecl WriterCore_CreateSession(void) {
  // If creating the session fails, the caller gets a null handle, which the other session exports
  // answer with WRITER_ERR_INVALID_SESSION or 0.
  return Guarded(WriterCoreSession{nullptr},
                 [] { return reinterpret_cast<WriterCoreSession>(new WriterCoreSessionImpl()); });
}

WRITER_API void __cdecl WriterCore_DestroySession(WriterCoreSession session) {
  // Destroying a null handle is allowed, because delete on a null pointer does nothing.
  Guarded([&] { delete Impl(session); });
}

WRITER_API WriterResult __cdecl WriterCore_SetProgressCallback(WriterCoreSession session,
                                                               WriterCoreProgressCallback callback, void* context) {
  return OnSession(session, [&](WriterCoreSessionImpl& s) {
    // A null callback is passed through to the session as it is.
    s.SetProgressCallback(callback, context);
    return WriterResult{WRITER_SUCCESS};
  });
}

WRITER_API WriterResult __cdecl WriterCore_SetErrorCallback(WriterCoreSession session, WriterCoreErrorCallback callback,
                                                            void* context) {
  return OnSession(session, [&](WriterCoreSessionImpl& s) {
    s.SetErrorCallback(callback, context);
    return WriterResult{WRITER_SUCCESS};
  });
}

WRITER_API WriterResult __cdecl WriterCore_SetTargetDevice(WriterCoreSession session, int32_t index) {
  // The index reaches the session unchanged, and the session's own checks decide the result.
  return OnSession(session, [&](WriterCoreSessionImpl& s) { return s.SetTargetDevice(index); });
}

WRITER_API WriterResult __cdecl WriterCore_Initialize(WriterCoreSession session) {
  return OnSession(session, [](WriterCoreSessionImpl& s) { return s.Initialize(); });
}

WRITER_API WriterResult __cdecl WriterCore_LoadRules(WriterCoreSession session, const char* rulesPath) {
  return OnSession(session, [&](WriterCoreSessionImpl& s) { return s.LoadRules(rulesPath); });
}

WRITER_API WriterResult __cdecl WriterCore_LoadFirmware(WriterCoreSession session, const char* firmwarePath) {
  return OnSession(session, [&](WriterCoreSessionImpl& s) { return s.LoadFirmware(firmwarePath); });
}

WRITER_API WriterResult __cdecl WriterCore_DetectInterface(WriterCoreSession session) {
  // Unlike CheckPermission and BackupData, this phase goes through EnterCheckedPhase and can fail.
  return OnSession(session, [](WriterCoreSessionImpl& s) { return s.EnterCheckedPhase(WriterPhase::DetectingInterface); });
}

WRITER_API WriterResult __cdecl WriterCore_CheckPermission(WriterCoreSession session) {
  return EnterPhase(session, WriterPhase::CheckingPermission);
}

WRITER_API WriterResult __cdecl WriterCore_SetupResources(WriterCoreSession session) {
  return OnSession(session, [](WriterCoreSessionImpl& s) { return s.EnterCheckedPhase(WriterPhase::SettingUpResources); });
}

WRITER_API WriterResult __cdecl WriterCore_BackupData(WriterCoreSession session) {
  return EnterPhase(session, WriterPhase::BackingUpData);
}

WRITER_API WriterResult __cdecl WriterCore_ExecuteFlashing(WriterCoreSession session) {
  return OnSession(session, [](WriterCoreSessionImpl& s) { return s.ExecuteFlashing(); });
}

// An alias: it is the same code as WriterCore_ExecuteFlashing under a second exported name, so
// both behave identically.
WRITER_API WriterResult __cdecl WriterCore_RetryPhase(WriterCoreSession session)
    __attribute__((alias("WriterCore_ExecuteFlashing")));

WRITER_API WriterResult __cdecl WriterCore_ValidateResult(WriterCoreSession session) {
  return EnterPhase(session, WriterPhase::Validating);
}

WRITER_API WriterResult __cdecl WriterCore_Deinitialize(WriterCoreSession session) {
  // Reports success for any non-null handle, whatever Deinitialize did.
  return OnSession(session, [](WriterCoreSessionImpl& s) {
    s.Deinitialize();
    return WriterResult{WRITER_SUCCESS};
  });
}

WRITER_API int32_t __cdecl WriterCore_GetCurrentPhase(WriterCoreSession session) {
  // A null handle reads as phase 0 rather than an error code, because the return value is a phase
  // and not a WriterResult.
  return session ? static_cast<int32_t>(Impl(session)->GetCurrentPhase()) : 0;
}

WRITER_API int32_t __cdecl WriterCore_IsRunning(WriterCoreSession session) {
  // A true IsRunning becomes 1; a null handle gives 0.
  return session && Impl(session)->IsRunning() ? 1 : 0;
}

WRITER_API WriterResult __cdecl WriterCore_GetLastError(WriterCoreSession session) {
  // Null gives WRITER_ERR_INVALID_SESSION; otherwise the session's last recorded code is returned
  // as it is.
  return session ? Impl(session)->GetLastError() : WRITER_ERR_INVALID_SESSION;
}

}  // extern "C"
