// What tells the two plug-ins apart where they share code: each plug-in
// defines ThePluginProfile().
#pragma once

#include <windows.h>

#include "comm/comm_option.h"
#include "comm/result_codes.h"

// The lines of the enumeration without choice (GetDeviceCount).
struct EnumerateTexts {
  LPCWSTR banner;
  LPCWSTR automatic;
  LPCWSTR amdFound;
  LPCWSTR intelFound;
  LPCWSTR nvidiaFound;
  LPCWSTR manual;
  LPCWSTR manualSuccess;
  LPCWSTR manualFail;
};

struct PluginProfile {
  LPCWSTR section;    // "DpcdLink" / "DdcLink"
  LPCWSTR keyPrefix;  // "AUX_" / "GFX_"
  int commId;         // GetCommID
  LPCWSTR commName;   // GetCommName
  int nativePageLength;
  int needSetMcuDefault;
  OptionKeys optionKeys;
  int defaultPageLength;  // GetI2CPageLength's default
  ResultCodes codes;
  bool retriesTransfers;     // NeedRetry and RetryLimit apply
  bool recordsWriteData;     // RecordI2CData logs the data of each write
  bool offersNativeAccess;   // NativeRead and NativeWrite reach a backend
  bool cuiOffersCurrentRead;
  DWORD (*initialDev)();     // full detection with choice
  LPCWSTR intelSdkSwitchLine;  // logged with the automatic-SDK switch
  EnumerateTexts enumerate;
};

const PluginProfile& ThePluginProfile();

// A key of the plug-in's section: its prefix, then `name`.
CString PluginKey(LPCWSTR name);
