// Our declarations of the AMD Display Library ("atiadlxx.dll", else
// "atiadlxy.dll") as the suite calls it: the entry points bound by name, the
// records they fill and their status values.
#pragma once

#include <windows.h>

// Status values: 0 is success; the positive values are successes with a
// reservation and the negative ones errors.
constexpr int ADL_OK_WAIT = 4;
constexpr int ADL_OK_RESTART = 3;
constexpr int ADL_OK_MODE_CHANGE = 2;
constexpr int ADL_OK_WARNING = 1;
constexpr int ADL_OK = 0;
constexpr int ADL_ERR = -1;
constexpr int ADL_ERR_NOT_INIT = -2;
constexpr int ADL_ERR_INVALID_PARAM = -3;
constexpr int ADL_ERR_INVALID_PARAM_SIZE = -4;
constexpr int ADL_ERR_INVALID_ADL_IDX = -5;
constexpr int ADL_ERR_INVALID_CONTROLLER_IDX = -6;
constexpr int ADL_ERR_INVALID_DISPLAY_IDX = -7;
constexpr int ADL_ERR_NOT_SUPPORTED = -8;
constexpr int ADL_ERR_NULL_POINTER = -9;
constexpr int ADL_ERR_DISABLED_ADAPTER = -10;
constexpr int ADL_ERR_INVALID_CALLBACK = -11;
constexpr int ADL_ERR_RESOURCE_CONFLICT = -12;

constexpr int ADL_MAX_PATH = 256;

// One adapter, as ADL_Adapter_AdapterInfo_Get fills an array of them.
struct AdapterInfo {
  int iSize;
  int iAdapterIndex;
  char strUDID[ADL_MAX_PATH];
  int iBusNumber;
  int iDeviceNumber;
  int iFunctionNumber;
  int iVendorID;
  char strAdapterName[ADL_MAX_PATH];
  char strDisplayName[ADL_MAX_PATH];
  int iPresent;
  int iExist;
  char strDriverPath[ADL_MAX_PATH];
  char strDriverPathExt[ADL_MAX_PATH];
  char strPNPString[ADL_MAX_PATH];
  int iOSDisplayIndex;
};
static_assert(sizeof(AdapterInfo) == 1572);

struct ADLDisplayID {
  int iDisplayLogicalIndex;
  int iDisplayPhysicalIndex;
  int iDisplayLogicalAdapterIndex;
  int iDisplayPhysicalAdapterIndex;
};

// One display of an adapter, as ADL_Display_DisplayInfo_Get allocates an
// array of them through the caller's memory callback.
struct ADLDisplayInfo {
  ADLDisplayID displayID;
  int iDisplayControllerIndex;
  char strDisplayName[ADL_MAX_PATH];
  char strDisplayManufacturerName[ADL_MAX_PATH];
  int iDisplayType;
  int iDisplayOutputType;
  int iDisplayConnector;
  int iDisplayInfoMask;
  int iDisplayInfoValue;
};
static_assert(sizeof(ADLDisplayInfo) == 552);

// Bits of iDisplayInfoValue (and iDisplayInfoMask).
constexpr int ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED = 0x00000001;
constexpr int ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED = 0x00000002;

// iDisplayConnector values.
constexpr int ADL_DISPLAY_CONTYPE_UNKNOWN = 0;
constexpr int ADL_DISPLAY_CONTYPE_VGA = 1;
constexpr int ADL_DISPLAY_CONTYPE_DVI_D = 2;
constexpr int ADL_DISPLAY_CONTYPE_DVI_I = 3;
constexpr int ADL_DISPLAY_CONTYPE_HDMI_TYPE_A = 10;
constexpr int ADL_DISPLAY_CONTYPE_HDMI_TYPE_B = 11;
constexpr int ADL_DISPLAY_CONTYPE_DISPLAYPORT = 15;
constexpr int ADL_DISPLAY_CONTYPE_EDP = 16;
constexpr int ADL_DISPLAY_CONTYPE_USB_TYPE_C = 18;

// Options of ADL_Display_DDCBlockAccess_Get: with SENDTOIMMEDIATEDEVICE the
// message goes to the first device on the DisplayPort link (its first branch
// device) instead of through it.
constexpr int ADL_DDC_OPTION_SENDTOIMMEDIATEDEVICE = 0x20;

// The request record of ADL_Display_NativeAUXChannel_Access: one native AUX
// transfer of 1 to 16 bytes at a DPCD address. On a read the driver returns
// the bytes in cData.
struct ADLDisplayNativeAUXChannelData {
  int iSize;  // 36
  int iReserved;
  int iCommand;  // ADL_NATIVE_AUX_*
  int iAddress;
  int iDataSize;
  unsigned char cData[16];
};
static_assert(sizeof(ADLDisplayNativeAUXChannelData) == 36);

constexpr int ADL_NATIVE_AUX_READ = 0;
constexpr int ADL_NATIVE_AUX_WRITE = 1;
constexpr int ADL_NATIVE_AUX_READ_IMMEDIATE = 2;  // from the first device on the link
constexpr int ADL_NATIVE_AUX_WRITE_IMMEDIATE = 3;

// The EDID record of ADL_Display_EdidData_Get: the caller sets iSize (288)
// and the block index; the driver fills iEDIDSize bytes of cEDIDData.
struct ADLDisplayEDIDData {
  int iSize;
  int iFlag;
  int iEDIDSize;
  int iBlockIndex;
  char cEDIDData[256];
  int iReserved[4];
};
static_assert(sizeof(ADLDisplayEDIDData) == 288);

typedef void*(__stdcall* ADL_MAIN_MALLOC_CALLBACK)(int size);

typedef int(__stdcall* ADL_MAIN_CONTROL_CREATE)(ADL_MAIN_MALLOC_CALLBACK callback, int iEnumConnectedAdapters);
typedef int(__stdcall* ADL_MAIN_CONTROL_DESTROY)();
typedef int(__stdcall* ADL_ADAPTER_NUMBEROFADAPTERS_GET)(int* lpNumAdapters);
typedef int(__stdcall* ADL_ADAPTER_ADAPTERINFO_GET)(AdapterInfo* lpInfo, int iInputSize);
typedef int(__stdcall* ADL_DISPLAY_DISPLAYINFO_GET)(int iAdapterIndex, int* lpNumDisplays, ADLDisplayInfo** lppInfo,
                                                    int iForceDetect);
// Sends iSendMsgLen bytes (the 8-bit slave address, then the bytes to
// write) and, when *lpulRecvMsgLen is above 0, reads that many bytes back
// from the slave into lpucRecvMsgBuf.
typedef int(__stdcall* ADL_DISPLAY_DDCBLOCKACCESS_GET)(int iAdapterIndex, int iDisplayIndex, int iOption,
                                                       int iCommandIndex, int iSendMsgLen, char* lpucSendMsgBuf,
                                                       int* lpulRecvMsgLen, char* lpucRecvMsgBuf);
typedef int(__stdcall* ADL_DISPLAY_NATIVEAUXCHANNEL_ACCESS)(int iAdapterIndex, int iDisplayIndex,
                                                            ADLDisplayNativeAUXChannelData* lpData);
typedef int(__stdcall* ADL_DISPLAY_EDIDDATA_GET)(int iAdapterIndex, int iDisplayIndex, ADLDisplayEDIDData* lpEDIDData);
