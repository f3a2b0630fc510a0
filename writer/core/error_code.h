// Writer's internal result codes. Every operation below the export boundary
// answers one of these; only the export layer turns them into public codes.
#pragma once

#include <cstdint>

namespace writer::core {

enum class ErrorCode : std::int32_t {
  Success = 0,

  ConnectionFailed = 1001,
  NoDisplayFound = 1002,
  I2cTimeout = 1003,
  I2cNack = 1004,
  TransportNotConnected = 1005,

  FileNotFound = 2001,
  FileReadError = 2002,
  InvalidFileFormat = 2003,
  ChecksumMismatch = 2004,
  FileTooLarge = 2005,

  McuNotFound = 3001,
  FlashNotFound = 3002,
  UnknownMcuType = 3003,
  UnknownFlashType = 3004,
  IspModeFailed = 3005,

  VersionNotAllowed = 4001,
  ModelBlacklisted = 4002,
  ModelNotWhitelisted = 4003,
  FlashNotPermitted = 4004,
  DowngradePrevented = 4005,

  EraseFailed = 5001,
  ProgramFailed = 5002,
  VerifyFailed = 5003,
  WriteProtected = 5005,

  Fe2pDetectionFailed = 6001,
  BackupFailed = 6002,
  RestoreFailed = 6003,

  InvalidConfiguration = 7001,

  OperationNotSupported = 9001,
  Unknown = 9999,
};

// The number, for log texts.
constexpr std::int32_t ToInt(ErrorCode code) { return static_cast<std::int32_t>(code); }

}  // namespace writer::core
