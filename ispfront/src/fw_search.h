// The firmware search of --searchfw: the one ".bin" file of IspFront's folder
// ("auto"), the one whose name starts with the prefix of the setting file
// ("prefix"), or the one whose name carries the monitor's identity written
// in IspUserDefined.txt ("userdefined").
#pragma once

#include <string>
#include <vector>

#include "isp_settings.h"

namespace ispfront {

struct UserDefinedInfoSettings {
  int recordSIMode = 0, recordModelMode = 0, recordPanelMode = 0, recordVersionMode = 0, findBinUseVerMode = 0,
      recordSnNumberMode = 0;
  int ignoreSIName = 0, ignoreModelName = 0, ignorePanelName = 0, ignoreVersionName = 0, ignoreCapabilityInfo = 0,
      ignoreSnNumber = 0;
  std::string siName, modelName, panelName, version, capabilityInfo, snNumber;
};

bool SearchFwAuto(const IspSettings& settings, std::string& fwName);
// `settingFileText`: the settingfile text so far, replaced by its joined path.
bool SearchFwByPrefix(IspSettings& settings, std::string& fwName, std::string& settingFileText);
bool SearchFwByUserDefinedInfo(const IspSettings& settings, std::string& fwName, const std::string& outputDir);
bool LoadUserDefinedInfo(const IspSettings& settings, UserDefinedInfoSettings& info, const std::string& outputDir);
bool MatchFwNameToInfo(const std::vector<std::string>& names, std::vector<std::string>& kept, int findBinVersionMode,
                       const std::string& version, const std::string& capability);

}  // namespace ispfront
