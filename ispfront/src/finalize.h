// Validation of the raw option values into the two records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "isp_settings.h"

namespace ispfront {

// 1 when the command is complete and consistent, else 0 after printing why.
int FinalizeSettings(IspSettings& settings, const RawOptionValues& raw);

// The action of the one set bit (its position plus one).
std::int32_t ActionFromMask(std::int32_t mask);
bool VersionLocationFromMask(std::int32_t mask, std::int32_t& location, std::int32_t& userDefinedMode,
                             const std::string& modeText);

bool ParseCommOption(const std::string& text, std::int32_t& commType);
bool ParseSlaveOption(const std::string& text, IspParamRecord& record);
bool ParseDsMode(const std::string& text, std::int32_t& mode);
bool ParsePadding(const std::string& text, std::int32_t& padding);
bool ParseFlashVersionSetting(const RawOptionValues& raw, IspParamRecord& record);
bool ParseDumpSetting(const RawOptionValues& raw, const CVxTransform& transform, IspParamRecord& record);
bool ParseUserFlags(const RawOptionValues& raw, IspParamRecord& record);
bool ParseMergeFwWriteData(const std::string& text, IspParamRecord& record);
bool ParseByteList(const std::string& text, std::vector<std::uint8_t>& bytes);
bool ParseI2CWriteData(const RawOptionValues& raw, IspParamRecord& record);

}  // namespace ispfront
