// The option record of a plug-in, loaded from and saved to its section of
// the settings file. Both plug-ins share the record; each plug-in's key table
// (OptionKey) says which fields it keeps under which key, with what default
// and range. The initial values below are the ones the record holds from load
// until the first settings load; fields without a key in a plug-in keep them.
#pragma once

#include <afx.h>

#include <span>
#include <variant>

// GraphicsType
constexpr int GRAPHICS_INTEL = 1;
constexpr int GRAPHICS_AMD = 2;
constexpr int GRAPHICS_NVIDIA = 3;
// DetectType
constexpr int DETECT_AUTO = 1;
constexpr int DETECT_MANUAL = 2;
// IntelSdkType (the Intel SDK in use, and the option IntelSDKType)
constexpr int INTEL_SDK_NONE = 0;
constexpr int INTEL_SDK_CUI = 1;
constexpr int INTEL_SDK_IGCL = 2;

struct STRUCT_COMM_OPTION {
  int DetectType = DETECT_AUTO;
  int GraphicsType = GRAPHICS_INTEL;
  int NeedRetry = 1;
  int RetryLimit = 5;
  int DelayTime = 10;
  // 0 the first attachable display, 1 search for a scaler, 2 the user selects.
  int MutiMonitorSelect = 1;
  // Among several candidates: 0 the first, 1 the user selects, 2 the one
  // whose information text is TargetDeviceInfo.
  int MutiKVMonitorSelect = 0;
  CString SelectDeviceInfo;
  int RecordSelectDevice = 1;
  int CheckDpcdTable = 1;
  BYTE I2CPageLen = 32;
  int CheckSlaveAddress = 1;
  int CheckExtarSlaveAddress = 0;
  int OnlyUseExtarSlaveAddress = 0;
  BYTE ExtarSlaveAddress = 0x94;
  int EnableDebugLog = 1;
  int RecordI2CData = 0;
  int StopIsp = 0;
  int WaitDelayTimeAfterSendData = 0;
  int bAutoDetectIntelSDK = 1;
  int IntelSDKType = INTEL_SDK_CUI;
  int CheckBranchOUIOnly = 0;
  int CheckSpecificDPCD = 0;
  int CheckOnBoardDevice = 0;
  int SendCmdToFirstBranchForAMD = 1;
  int UseNameLoadIntelDriverControlDll = 0;
  int IncompleteWriteNeedRetry = 1;
  int NvidiaMSTSupport = 0;
  CString SPDPCDData;
  int SPDPCDStartAddr = 0;
  int NvidiaIICAuxAccess = 0;
  int ReturnOnIncompleteWrite = 0;
  CString TargetDeviceInfo;
  int OnlyDetectHDMI = 0;
};

// What the loader does with a value read.
enum class OptionRange {
  None,
  OneOrTwoElseOne,     // not 1 or 2 becomes 1
  OneToThreeElseOne,   // not 1 to 3 becomes 1
  BelowThreeElseOne,   // 3 or more becomes 1
  BelowThreeElseZero,  // 3 or more becomes 0
  OneTo128Else128,     // not 1 to 128 becomes 128
};

// One key of a plug-in's section: its name, the field it fills, the value
// taken when the key is missing and the range applied (all comparisons
// unsigned, so negative values count as large ones). A byte field keeps the
// low 8 bits of the value; a text is read into 260 characters.
struct OptionKey {
  using Field = std::variant<int STRUCT_COMM_OPTION::*, BYTE STRUCT_COMM_OPTION::*, CString STRUCT_COMM_OPTION::*>;
  LPCWSTR name;
  Field field;
  int defaultValue = 0;
  OptionRange range = OptionRange::None;
};

using OptionKeys = std::span<const OptionKey>;

extern STRUCT_COMM_OPTION g_CommOption;
