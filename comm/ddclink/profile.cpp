// What makes this plug-in DdcLink where the frame is shared.
#include "comm/plugin_profile.h"
#include "detection.h"

namespace {

using R = OptionRange;
using O = STRUCT_COMM_OPTION;

// The section's keys in the order the file holds them. The check-slave,
// extra-slave and on-board fields have no key here and keep their initial
// values.
constexpr OptionKey kOptionKeys[] = {
    {L"GFX_DetctType", &O::DetectType, 0, R::OneOrTwoElseOne},
    {L"GFX_GraphicsType", &O::GraphicsType, 0, R::OneToThreeElseOne},
    {L"GFX_MultiKVMonitorSel", &O::MutiKVMonitorSelect, 0, R::BelowThreeElseZero},
    {L"GFX_MultiMonitorSel", &O::MutiMonitorSelect, 1, R::BelowThreeElseOne},
    {L"GFX_SelectDeviceInfo", &O::SelectDeviceInfo},
    {L"GFX_RecordSelectDevice", &O::RecordSelectDevice, 1},
    {L"GFX_I2CPageLen", &O::I2CPageLen, 128, R::OneTo128Else128},
    {L"GFX_EnableDebugLog", &O::EnableDebugLog, 1},
    {L"GFX_RecordI2CData", &O::RecordI2CData, 0},
    {L"GFX_StopIsp", &O::StopIsp, 0},
    {L"GFX_AutoDetectIntelSDK", &O::bAutoDetectIntelSDK, 1},
    {L"GFX_IntelSDKType", &O::IntelSDKType, 1, R::OneOrTwoElseOne},
    {L"GFX_UseNameLoadIntelDriverControlDll", &O::UseNameLoadIntelDriverControlDll, 0},
    {L"GFX_OnlyDetectHDMI", &O::OnlyDetectHDMI, 0},
    {L"GFX_TargetDeviceInfo", &O::TargetDeviceInfo},
};
// Adding or removing a key must also update this count.
static_assert(std::size(kOptionKeys) == 15);

// Ties this plug-in's settings section, option keys, error codes and log lines to the shared
// frame. Its 128 default page length matches the GFX_I2CPageLen default. cuiOffersCurrentRead is
// false, in line with CIntelCuiGraphics, whose I2CCurrentRead returns false. ERR_GFX_UNSUPPORTED
// fills four of the nine code slots, and initialDev hands detection to GFXInitialDev.
const PluginProfile kProfile{
    .section = L"DdcLink",
    .keyPrefix = L"GFX_",
    .commId = 5,
    .commName = L"GFXI2C",
    .nativePageLength = 0,
    .needSetMcuDefault = 1,
    .optionKeys = kOptionKeys,
    .defaultPageLength = 128,
    .codes = {ERR_GFX_NO_GRAPHICS, ERR_GFX_BAD_BUFFER, ERR_GFX_READ, ERR_GFX_WRITE, ERR_GFX_UNSUPPORTED, ERR_GFX_TOO_LONG,
              ERR_GFX_UNSUPPORTED, ERR_GFX_UNSUPPORTED, ERR_GFX_UNSUPPORTED},
    .retriesTransfers = false,
    .recordsWriteData = false,
    .offersNativeAccess = false,
    .cuiOffersCurrentRead = false,
    .initialDev = GFXInitialDev,
    .intelSdkSwitchLine = L"bAutoDetectIntelSDK = %d",
    .enumerate = {L"---------------GFX Enumerate Devices-------------", L"[NOTE] Auto Detect Graphics",
                  L"!!! AMD graphics !!!", L"Intel graphics!!!", L"NVIDIA graphics!!!", L"[NOTE] Detect Graphics Manual",
                  L"Detect manual success.", L"[ERROR] Detect manual fail!"},
};

}  // namespace

// Returns the file's static constant, so the reference stays valid for the whole program.
const PluginProfile& ThePluginProfile() { return kProfile; }
