// Our stand-in for the Windows SDK's <icm.h>: colour profiles and their
// association with display devices (the Windows Color System), answered by
// the simulated PC's display outputs.
#pragma once

#include <windows.h>

typedef enum tagCOLORPROFILESUBTYPE {
  CPST_PERCEPTUAL = 0,
  CPST_RELATIVE_COLORIMETRIC = 1,
  CPST_SATURATION = 2,
  CPST_ABSOLUTE_COLORIMETRIC = 3,
  CPST_NONE = 4,
  CPST_RGB_WORKING_SPACE = 5,
  CPST_CUSTOM_WORKING_SPACE = 6
} COLORPROFILESUBTYPE;

typedef enum tagCOLORPROFILETYPE { CPT_ICC = 0, CPT_DMP = 1, CPT_CAMP = 2, CPT_GMMP = 3 } COLORPROFILETYPE;

typedef enum tagWCS_PROFILE_MANAGEMENT_SCOPE {
  WCS_PROFILE_MANAGEMENT_SCOPE_SYSTEM_WIDE = 0,
  WCS_PROFILE_MANAGEMENT_SCOPE_CURRENT_USER = 1
} WCS_PROFILE_MANAGEMENT_SCOPE;

extern "C" {
BOOL WINAPI WcsSetDefaultColorProfile(WCS_PROFILE_MANAGEMENT_SCOPE scope, PCWSTR deviceName,
                                      COLORPROFILETYPE profileType, COLORPROFILESUBTYPE profileSubType,
                                      DWORD profileId, LPCWSTR profileName);
BOOL WINAPI AssociateColorProfileWithDeviceW(PCWSTR machineName, PCWSTR profileName, PCWSTR deviceName);
BOOL WINAPI DisassociateColorProfileFromDeviceW(PCWSTR machineName, PCWSTR profileName, PCWSTR deviceName);
}
