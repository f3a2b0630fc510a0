// What makes this plug-in DpcdLink where the frame is shared.
#include "comm/plugin_profile.h"
#include "detection.h"

namespace {

using R = OptionRange;
using O = STRUCT_COMM_OPTION;

// The section's keys in the order the file holds them.
constexpr OptionKey kOptionKeys[] = {
    {L"AUX_DetctType", &O::DetectType, 0, R::OneOrTwoElseOne},
    {L"AUX_GraphicsType", &O::GraphicsType, 0, R::OneToThreeElseOne},
    {L"AUX_NeedRetry", &O::NeedRetry, 1},
    {L"AUX_RetryLimit", &O::RetryLimit, 10},
    {L"AUX_DelayTime", &O::DelayTime, 5},
    {L"AUX_MutiMonitorSelect", &O::MutiMonitorSelect, 1, R::BelowThreeElseOne},
    {L"AUX_MutiKVMonitorSelect", &O::MutiKVMonitorSelect, 0, R::BelowThreeElseZero},
    {L"AUX_SelectDeviceInfo", &O::SelectDeviceInfo},
    {L"AUX_RecordSelectDevice", &O::RecordSelectDevice, 1},
    {L"AUX_CheckDpcdTable", &O::CheckDpcdTable, 1},
    {L"AUX_I2CPageLen", &O::I2CPageLen, 32},
    {L"AUX_CheckSlaveAddress", &O::CheckSlaveAddress, 1},
    {L"AUX_CheckExtarSlaveAddress", &O::CheckExtarSlaveAddress, 0},
    {L"AUX_OnlyUseExtarSlaveAddress", &O::OnlyUseExtarSlaveAddress, 0},
    {L"AUX_ExtarSlaveAddress", &O::ExtarSlaveAddress, 0},
    {L"AUX_EnableDebugLog", &O::EnableDebugLog, 1},
    {L"AUX_RecordI2CData", &O::RecordI2CData, 0},
    {L"AUX_StopIsp", &O::StopIsp, 0},
    {L"AUX_WaitDelayTimeAfterSendData", &O::WaitDelayTimeAfterSendData, 0},
    {L"AUX_bAutoDetectIntelSDK", &O::bAutoDetectIntelSDK, 1},
    {L"AUX_IntelSDKType", &O::IntelSDKType, 1},
    {L"AUX_CheckBranchOUIOnly", &O::CheckBranchOUIOnly, 0},
    {L"AUX_CheckSpecificDPCD", &O::CheckSpecificDPCD, 0},
    {L"AUX_CheckOnBoardDevice", &O::CheckOnBoardDevice, 0},
    {L"AUX_SendCmdToFirstBranchForAMD", &O::SendCmdToFirstBranchForAMD, 1},
    {L"AUX_UseNameLoadIntelDriverControlDll", &O::UseNameLoadIntelDriverControlDll, 0},
    {L"AUX_IncompleteWriteNeedRetry", &O::IncompleteWriteNeedRetry, 1},
    {L"AUX_NvidiaMSTSupport", &O::NvidiaMSTSupport, 0},
    {L"AUX_SPDPCDData", &O::SPDPCDData},
    {L"AUX_SPDPCDStartAddr", &O::SPDPCDStartAddr, 0},
    {L"AUX_NvidiaIICAuxAccess", &O::NvidiaIICAuxAccess, 0},
    {L"AUX_ReturnOnIncompleteWrite", &O::ReturnOnIncompleteWrite, 0},
    {L"AUX_TargetDeviceInfo", &O::TargetDeviceInfo},
};
// Each key names its settings entry and its option field. Most also give a default, and four give
// a range rule as well. The build fails when a key is added or removed and this count does not
// change with it.
static_assert(std::size(kOptionKeys) == 33);

// DpcdLink's profile for the shared frame. Settings live in the DpcdLink section under keys
// prefixed AUX_, failures use the ERR_AUX_ codes, and detection runs through AUXInitialDev. The
// native page of 16 bytes matches the 16-byte pieces both AUX backends send. The default page
// length of 32 is the same as the AUX_I2CPageLen default in the key table. The enumerate entries
// are log texts, given in this order.
const PluginProfile kProfile{
    .section = L"DpcdLink",
    .keyPrefix = L"AUX_",
    .commId = 1,
    .commName = L"AUX",
    .nativePageLength = 16,
    .needSetMcuDefault = 0,
    .optionKeys = kOptionKeys,
    .defaultPageLength = 32,
    .codes = {ERR_AUX_NO_GRAPHICS, ERR_AUX_BAD_ARG, ERR_AUX_READ, ERR_AUX_WRITE, ERR_AUX_UNSUPPORTED, ERR_AUX_TOO_LONG,
              ERR_AUX_NATIVE_WRITE, ERR_AUX_NATIVE_READ, ERR_AUX_NATIVE_TOO_LONG},
    .retriesTransfers = true,
    .recordsWriteData = true,
    .offersNativeAccess = true,
    .cuiOffersCurrentRead = true,
    .initialDev = AUXInitialDev,
    .intelSdkSwitchLine = L"bAutoDetectIntelSDK %d \n",
    .enumerate = {L"---------------AUX Enumerate Devices-------------", L"[NOTE] AUX DETECT AUTO", L"!!! AMD AUX !!!",
                  L"INTEL AUX!!!", L"NVIDIA AUX!!!", L"[NOTE] AUX DETECT MANUAL", L"AUX DETECT MANUAL success.",
                  L"[ERROR] AUX DETECT MANUAL fail!"},
};

}  // namespace

// Returns the one profile this module defines, the same object on every call.
const PluginProfile& ThePluginProfile() { return kProfile; }
