// What the options of one command line bring, before validation.
#pragma once

#include <cstdint>
#include <string>

#include "vendor/isp_records.h"

namespace ispfront {

struct RawOptionValues {
  // Masks of the command words, signature types, version locations and the
  // merge direction, and the flag variables the parser stores them through.
  std::int32_t commandMask = 0, signTypeMask = 0, versionLocationMask = 0, readWriteMask = 0;
  std::int32_t commandFlag = 0, signTypeFlag = 0, versionLocationFlag = 0, readWriteFlag = 0;

  std::string dsmode, boot, veraddr, totalverlen, majorverlen, subverlen, recordvermode, dumpaddr, dumplen, dumpname,
      comm, signfile, keypair, vkfile, skfile, subcert, nextvkfile, settingfile, flagaddr, flagdata, slave, writedata,
      logpath, outputdir, datpath, firstextflashsize, bankeraseindex, bankerasecount, padding;
  std::string userDefinedModeText;  // the argument of userdefined
  std::string mergeWriteText;       // the argument of write, for mergefwinfo
  std::string fwPath;               // from fw or the firmware search
  std::string searchMode;

  std::int32_t ispChannel = 0, compareVersion = 0, searchSeen = 0, fwSeen = 0, ddcciCmd = 0, license = 0;
  std::int32_t extFwType = 6, newBoot = 0, factoryMode = 1, edpMode = 0, infoType = 0, mergeGeneration = 2,
               mergeInfoType = 0, extraCmdMode = 0, fwDataMode = 0, udiSendMode = 0, userDefinedMode = 4,
               userDefinedEvent = 0, fwUpdateMode = 2;
  std::uint8_t setTime[2] = {0, 0};
  std::int32_t bankStarts[vendor::kIspFwFiles] = {};
};

}  // namespace ispfront
