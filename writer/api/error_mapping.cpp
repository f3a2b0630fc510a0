/*
 * Translates the writer core's internal ErrorCode values into the public WriterResult codes that
 * exports return, and public codes into English messages. MapErrorCode is a one-to-one switch for
 * the codes that have a public twin and sends every other code to WRITER_ERR_UNKNOWN.
 * GetErrorMessage is a plain lookup with a fallback. Messages are looked up from public codes
 * only, so an internal code must pass through MapErrorCode before GetErrorMessage.
 */
#include "writer/api/error_mapping.h"

namespace writer::api {

using core::ErrorCode;

// The switch has no default, so a compiler warning for unhandled enumerators flags any ErrorCode
// that has no case here. A value that names no enumerator skips every case.
WriterResult MapErrorCode(ErrorCode code) {
  switch (code) {
    case ErrorCode::Success: return WRITER_SUCCESS;
    case ErrorCode::ConnectionFailed: return WRITER_ERR_CONNECTION_FAILED;
    case ErrorCode::NoDisplayFound: return WRITER_ERR_NO_DISPLAY_FOUND;
    case ErrorCode::I2cTimeout: return WRITER_ERR_I2C_TIMEOUT;
    case ErrorCode::I2cNack: return WRITER_ERR_I2C_NACK;
    case ErrorCode::TransportNotConnected: return WRITER_ERR_NOT_CONNECTED;
    case ErrorCode::FileNotFound: return WRITER_ERR_FILE_NOT_FOUND;
    case ErrorCode::FileReadError: return WRITER_ERR_FILE_READ;
    case ErrorCode::InvalidFileFormat: return WRITER_ERR_INVALID_FILE_FORMAT;
    case ErrorCode::ChecksumMismatch: return WRITER_ERR_CHECKSUM_MISMATCH;
    case ErrorCode::McuNotFound: return WRITER_ERR_MCU_NOT_FOUND;
    case ErrorCode::FlashNotFound: return WRITER_ERR_FLASH_NOT_FOUND;
    case ErrorCode::UnknownMcuType: return WRITER_ERR_UNKNOWN_MCU_TYPE;
    case ErrorCode::UnknownFlashType: return WRITER_ERR_UNKNOWN_FLASH_TYPE;
    case ErrorCode::VersionNotAllowed: return WRITER_ERR_VERSION_NOT_ALLOWED;
    case ErrorCode::ModelBlacklisted: return WRITER_ERR_MODEL_BLACKLISTED;
    case ErrorCode::ModelNotWhitelisted: return WRITER_ERR_MODEL_NOT_WHITELISTED;
    case ErrorCode::DowngradePrevented: return WRITER_ERR_DOWNGRADE_PREVENTED;
    case ErrorCode::EraseFailed: return WRITER_ERR_ERASE_FAILED;
    case ErrorCode::ProgramFailed: return WRITER_ERR_PROGRAM_FAILED;
    case ErrorCode::VerifyFailed: return WRITER_ERR_VERIFY_FAILED;
    case ErrorCode::WriteProtected: return WRITER_ERR_WRITE_PROTECTED;
    case ErrorCode::Fe2pDetectionFailed: return WRITER_ERR_FE2P_DETECTION_FAILED;
    case ErrorCode::BackupFailed: return WRITER_ERR_BACKUP_FAILED;
    case ErrorCode::RestoreFailed: return WRITER_ERR_RESTORE_FAILED;
    case ErrorCode::InvalidConfiguration: return WRITER_ERR_INVALID_CONFIGURATION;
    // No public counterpart.
    case ErrorCode::FileTooLarge:
    case ErrorCode::IspModeFailed:
    case ErrorCode::FlashNotPermitted:
    case ErrorCode::OperationNotSupported:
    // These fall out of the switch to the shared WRITER_ERR_UNKNOWN return, so a caller cannot
    // tell them apart from one another.
    case ErrorCode::Unknown: break;
  }
  // Reached for the five codes above and for any value that names no enumerator, such as a
  // negative code cast to ErrorCode.
  return WRITER_ERR_UNKNOWN;
}

// Unlike MapErrorCode, this switch has a default, because the caller can pass any value as a
// WriterResult.
const char* GetErrorMessage(WriterResult code) {
  switch (code) {
    case WRITER_SUCCESS: return "Success";
    case WRITER_ERR_CONNECTION_FAILED: return "Connection failed";
    case WRITER_ERR_NO_DISPLAY_FOUND: return "No display found";
    case WRITER_ERR_I2C_TIMEOUT: return "I2C communication timeout";
    case WRITER_ERR_I2C_NACK: return "I2C NACK received";
    case WRITER_ERR_NOT_CONNECTED: return "Transport not connected";
    case WRITER_ERR_FILE_NOT_FOUND: return "File not found";
    case WRITER_ERR_INVALID_FILE_FORMAT: return "Invalid file format";
    case WRITER_ERR_CHECKSUM_MISMATCH: return "Checksum mismatch";
    case WRITER_ERR_FILE_READ: return "File read error";
    case WRITER_ERR_MCU_NOT_FOUND: return "MCU not found";
    case WRITER_ERR_FLASH_NOT_FOUND: return "Flash chip not found";
    case WRITER_ERR_UNKNOWN_MCU_TYPE: return "Unknown MCU type";
    case WRITER_ERR_UNKNOWN_FLASH_TYPE: return "Unknown flash type";
    case WRITER_ERR_VERSION_NOT_ALLOWED: return "Version not allowed";
    case WRITER_ERR_MODEL_BLACKLISTED: return "Model is blacklisted";
    case WRITER_ERR_MODEL_NOT_WHITELISTED: return "Model not in whitelist";
    case WRITER_ERR_DOWNGRADE_PREVENTED: return "Firmware downgrade prevented";
    case WRITER_ERR_ERASE_FAILED: return "Flash erase failed";
    case WRITER_ERR_PROGRAM_FAILED: return "Flash program failed";
    case WRITER_ERR_VERIFY_FAILED: return "Flash verify failed";
    case WRITER_ERR_WRITE_PROTECTED: return "Flash is write protected";
    case WRITER_ERR_FE2P_DETECTION_FAILED: return "FE2P detection failed";
    case WRITER_ERR_BACKUP_FAILED: return "Backup failed";
    case WRITER_ERR_RESTORE_FAILED: return "Restore failed";
    case WRITER_ERR_INVALID_CONFIGURATION: return "Invalid configuration";
    // These three have no ErrorCode source; the export layer returns them itself, such as 7003 for
    // a null session handle.
    case WRITER_ERR_INVALID_PARAMETER: return "Invalid parameter";
    case WRITER_ERR_INVALID_SESSION: return "Invalid session";
    case WRITER_ERR_CANCELLED: return "Operation cancelled";
    // WRITER_ERR_UNKNOWN has no case of its own and ends here too, so it gets the same text as a
    // value that is not listed at all.
    default: return "Unknown error";
  }
}

}  // namespace writer::api
