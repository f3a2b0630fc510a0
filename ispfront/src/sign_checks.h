// Checks of the firmware, signature and key files before SignCheck signs or
// verifies, or IspEngine programs firmware with a software signature. Each
// relative name is looked up in IspFront's folder (not the current
// directory) and replaced by its absolute path; the first problem is printed.
#pragma once

#include <string>

#include "vendor/isp_records.h"

namespace ispfront {

using vendor::SignParamRecord;

bool CheckSignFiles(const std::string& folder, SignParamRecord& record);
// The firmware and signature files only: the key comes from the device.
bool CheckKeyFromFlashFiles(const std::string& folder, SignParamRecord& record);
bool ResolveSigFile(const std::string& folder, int signAction, const std::string& fwPath,
                    char (&sigFile)[vendor::kIspFieldChars]);

bool CheckVendorVerifyKeyFile(const std::string& folder, SignParamRecord& record);
bool ParseKeyPairIndex(SignParamRecord& record);
bool CheckExternalKeyFiles(const std::string& folder, SignParamRecord& record);
bool CheckExternalNextKeyFiles(const std::string& folder, SignParamRecord& record);
bool CheckHwKeyFiles(const std::string& folder, SignParamRecord& record);

}  // namespace ispfront
