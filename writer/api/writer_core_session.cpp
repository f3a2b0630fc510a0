/*
 * Drives one display update for a C caller. SetTargetDevice detects a transport and hands the
 * orchestrator that transport, an ISP protocol handler bound to it, and freshly initialized MCU
 * and flash databases. Initialize connects, LoadFirmware parses the file into the orchestrator's
 * request, and ExecuteFlashing runs the orchestrator. Initialize and EnterCheckedPhase return
 * WRITER_ERR_NOT_CONNECTED until SetTargetDevice has found a transport. While a run is in
 * progress, the orchestrator reports back through OnProgress and OnError, which update the atomic
 * phase and last error before forwarding to the caller's C callbacks.
 */
#include "writer/api/writer_core_session.h"

#include "writer/api/error_mapping.h"
#include "writer/domain/firmware_file.h"
#include "writer/domain/embedded_flash_database.h"
#include "writer/domain/embedded_mcu_database.h"
#include "writer/domain/firmware_parser.h"
#include "writer/protocol/isp_protocol_handler.h"
#include "writer/transport/transport_factory.h"

namespace writer::api {

// The lambdas capture this. They cannot outlive the session, because orchestrator_ is owned by it
// and destroyed with it.
WriterCoreSessionImpl::WriterCoreSessionImpl() : orchestrator_(std::make_unique<orchestration::FlashingOrchestrator>()) {
  orchestrator_->RegisterPhases();
  orchestrator_->SetProgressCallback([this](const orchestration::ProgressInfo& info) { OnProgress(info); });
  orchestrator_->SetErrorCallback(
      [this](core::ErrorCode code, const std::string& message) { OnError(code, message); });
}

// Disconnects only a connected transport. A session that never found a display does nothing here.
WriterCoreSessionImpl::~WriterCoreSessionImpl() { DisconnectTransport(); }

// A null callback switches the reports off, because OnProgress and OnError test it before calling.
// The context is handed back unchanged with every report.
void WriterCoreSessionImpl::SetProgressCallback(WriterCoreProgressCallback callback, void* context) {
  progressCallback_ = callback;
  progressContext_ = context;
}

void WriterCoreSessionImpl::SetErrorCallback(WriterCoreErrorCallback callback, void* context) {
  errorCallback_ = callback;
  errorContext_ = context;
}

WriterResult WriterCoreSessionImpl::Fail(WriterResult code) {
  lastError_.exchange(code);
  phase_.exchange(WriterPhase::Error);
  return code;
}

// Each call replaces transport_ and builds a new protocol handler and new databases, so the
// orchestrator works only with the latest detection.
WriterResult WriterCoreSessionImpl::SetTargetDevice(std::int32_t index) {
  targetIndex_ = index;
  transport::TransportFactory factory;
  transport_ = factory.AutoDetect();
  if (!transport_) {
    // The orchestrator must not go on flashing the display found before.
    orchestrator_->SetProtocol(nullptr);
    orchestrator_->SetTransport(nullptr);
    // With transport_ now null, a later Initialize or EnterCheckedPhase answers
    // WRITER_ERR_NOT_CONNECTED.
    return Fail(WRITER_ERR_NO_DISPLAY_FOUND);
  }
  orchestrator_->SetTransport(transport_);
  // The protocol handler shares the same transport object that the orchestrator was just given.
  orchestrator_->SetProtocol(std::make_shared<protocol::IspProtocolHandler>(transport_));
  auto mcuDatabase = std::make_shared<domain::EmbeddedMcuDatabase>();
  // Each database is initialized before the orchestrator receives it, so the orchestrator is only
  // ever handed a loaded one.
  mcuDatabase->Initialize();
  orchestrator_->SetMcuDatabase(std::move(mcuDatabase));
  auto flashDatabase = std::make_shared<domain::EmbeddedFlashDatabase>();
  flashDatabase->Initialize();
  orchestrator_->SetFlashDatabase(std::move(flashDatabase));
  return WRITER_SUCCESS;
}

// Clears running_ and passes the code through, so every return from Initialize ends the running
// state.
WriterResult WriterCoreSessionImpl::FinishRun(WriterResult code) {
  running_.exchange(false);
  return code;
}

// An already connected transport counts as success without reconnecting. The phase stays
// Initializing on success.
WriterResult WriterCoreSessionImpl::Initialize() {
  running_.exchange(true);
  phase_.exchange(WriterPhase::Initializing);
  // Fail runs before FinishRun, so the error and the Error phase are stored before running_ drops
  // to false.
  if (!transport_) return FinishRun(Fail(WRITER_ERR_NOT_CONNECTED));
  if (transport_->IsConnected()) return FinishRun(WRITER_SUCCESS);
  const core::ErrorCode code = transport_->Connect(0);
  if (code == core::ErrorCode::Success) return FinishRun(WRITER_SUCCESS);
  return FinishRun(Fail(MapErrorCode(code)));
}

// A null path means no rules and succeeds. A non-null path is only checked for existence; its
// contents are not read here.
WriterResult WriterCoreSessionImpl::LoadRules(const char* rulesPath) {
  phase_.exchange(WriterPhase::LoadingRules);
  if (rulesPath && !domain::FirmwareFileExists(rulesPath)) return Fail(WRITER_ERR_FILE_NOT_FOUND);
  return WRITER_SUCCESS;
}

// Each successful call replaces the orchestrator's request with the new path and parsed data. A
// parse failure is reported with its mapped public code.
WriterResult WriterCoreSessionImpl::LoadFirmware(const char* firmwarePath) {
  phase_.exchange(WriterPhase::LoadingFirmware);
  if (!firmwarePath) return Fail(WRITER_ERR_INVALID_PARAMETER);
  if (!domain::FirmwareFileExists(firmwarePath)) return Fail(WRITER_ERR_FILE_NOT_FOUND);
  core::Result<domain::FirmwareData> firmware = domain::FirmwareParserFactory::ParseAuto(firmwarePath);
  if (!firmware) return Fail(MapErrorCode(firmware.error()));
  orchestration::FlashingRequest request;
  request.firmwarePath = firmwarePath;
  // Dereferencing is valid here because the failed result already returned at the check above.
  request.firmware = std::move(*firmware);
  orchestrator_->SetRequest(std::move(request));
  return WRITER_SUCCESS;
}

// Programming is only the starting value. While Run works, OnProgress overwrites the phase with
// each orchestrator phase, and the outcome sets either Completed or Error.
WriterResult WriterCoreSessionImpl::ExecuteFlashing() {
  running_.exchange(true);
  phase_.exchange(WriterPhase::Programming);
  const core::ErrorCode code = orchestrator_->Run();
  running_.exchange(false);
  if (code == core::ErrorCode::Success) {
    phase_.exchange(WriterPhase::Completed);
    return WRITER_SUCCESS;
  }
  return Fail(MapErrorCode(code));
}

// The phase is set even when the check fails, and Fail then replaces it with Error.
WriterResult WriterCoreSessionImpl::EnterCheckedPhase(WriterPhase phase) {
  phase_.exchange(phase);
  if (transport_ && transport_->IsConnected()) return WRITER_SUCCESS;
  return Fail(WRITER_ERR_NOT_CONNECTED);
}

// lastError_ is left untouched, so GetLastError still reports an earlier failure. transport_ is
// kept, so Initialize can connect again.
void WriterCoreSessionImpl::Deinitialize() {
  phase_.exchange(WriterPhase::Deinitializing);
  DisconnectTransport();
  phase_.exchange(WriterPhase::Idle);
}

void WriterCoreSessionImpl::DisconnectTransport() {
  if (transport_ && transport_->IsConnected()) transport_->Disconnect();
}

// The phase is updated even without a callback. Unmapped orchestrator phases become Error.
void WriterCoreSessionImpl::OnProgress(const orchestration::ProgressInfo& info) {
  const WriterPhase phase = MapPhase(info.phase);
  phase_.exchange(phase);
  if (!progressCallback_) return;
  // Kept in the session so that the pointers stay valid until the next report.
  lastPhaseName_ = info.phaseName;
  lastMessage_ = info.message;
  // The record lives on the stack for the call only. Its two strings stay valid until the next
  // report overwrites them.
  const WriterCoreProgressInfo record{static_cast<std::int32_t>(phase), lastPhaseName_.c_str(), info.current,
                                      info.total, info.overallPercent, lastMessage_.c_str()};
  progressCallback_(&record, progressContext_);
}

// A Success code leaves the phase alone but still clears lastError_ and still reaches the
// callback. The message text is valid only during the callback.
void WriterCoreSessionImpl::OnError(core::ErrorCode code, const std::string& message) {
  const WriterResult result = MapErrorCode(code);
  lastError_.exchange(result);
  if (result != WRITER_SUCCESS) phase_.exchange(WriterPhase::Error);
  if (errorCallback_) errorCallback_(result, message.c_str(), errorContext_);
}

}  // namespace writer::api
