// The exports of the ISP engine plug-in "PlugIn\IspEngine.dll" as IspFront
// binds them by name. Every export answers 0 for success; the records stay
// the caller's and may be written during the call.
#pragma once

#include <cstdint>

#include "vendor/isp_records.h"

namespace vendor::isp_engine {

using DeviceReacquire = void* (*)();

using SetIDevFn = int (*)(void* device);
using RecordFn = int (*)(IspParamRecord* record);
using SetCommInterfaceFn = int (*)();
using GetKeyFromFlashFn = int (*)(IspParamRecord* record, std::uint8_t* key);  // key: kIspKeyBytes
using SetUIFunctionFn = int (*)(void* ui1, void* ui2, DeviceReacquire reacquire);
using GetMergeFwInfoFn = int (*)(IspParamRecord* record, int reserved);
using BankEraseFlashFn = int (*)(std::uint16_t index, std::uint16_t count, IspParamRecord* record);

// Export names, as the library exports them.
inline constexpr const char* kSetIDev = "SetIDev";
inline constexpr const char* kIspFlash = "IspFlash";
inline constexpr const char* kSetCommInterface = "SetCommInterface";
inline constexpr const char* kRecordFWVersion = "RecordFWVersion";
inline constexpr const char* kGetKeyFromFlash = "GetKeyFromFlash";
inline constexpr const char* kSetUIFunction = "SetUIFunction";
inline constexpr const char* kGetFWInfo = "GetFWInfo";
inline constexpr const char* kDumpFlash = "DumpFlash";
inline constexpr const char* kGetUserDefinedInfoFromDDCCI = "GetUserDefinedInfoFromDDCCI";
inline constexpr const char* kChipEraseFlash = "ChipEraseFlash";
inline constexpr const char* kIspEeprom = "IspEeprom";
inline constexpr const char* kEnterISPModeExport = "EnterISPModeExport";
inline constexpr const char* kResetMCUExport = "ResetMCUExport";
inline constexpr const char* kGetMergeFwInfo = "GetMergeFwInfo";
inline constexpr const char* kSetMergeFwInfo = "SetMergeFwInfo";
inline constexpr const char* kSendUserDefinedInfo = "SendUserDefinedInfo";
inline constexpr const char* kI2CWriteExport = "I2CWriteExport";
inline constexpr const char* kGetScalerType = "GetScalerType";
inline constexpr const char* kBankEraseFlash = "BankEraseFlash";
inline constexpr const char* kGetProgramSetupInfo = "GetProgramSetupInfo";
inline constexpr const char* kGetVerifyCopyResult = "GetVerifyCopyResult";

}  // namespace vendor::isp_engine
