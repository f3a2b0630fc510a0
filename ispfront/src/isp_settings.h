// The per-call settings object: IspFront's folder, the firmware files of the
// command line, and the two records handed to the outside libraries.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qe_string.h"
#include "raw_options.h"
#include "transform.h"
#include "vendor/isp_records.h"

namespace ispfront {

using vendor::BankList;
using vendor::IspParamRecord;
using vendor::SignParamRecord;

struct FwFileEntry {
  std::uint64_t reserved = 0;
  std::int32_t startBank = 0;
  std::int32_t fwIndex = 0;
  CVxQeString path;  // as given; empty until a firmware option sets it
};

// One 64 KiB bank of a firmware file, by the flash bank it goes to.
struct BankMapEntry {
  std::uint64_t reserved = 0;
  std::int32_t bankInFile = 0;
  std::int32_t fwIndex = 0;
  std::wstring path;  // absolute
};
using BankMap = std::map<std::int32_t, BankMapEntry>;

// Every field at its default, every reserved byte zero.
void ConstructIspParamRecord(IspParamRecord& record);

struct IspSettings {
  IspSettings();
  IspSettings(const IspSettings&) = delete;
  IspSettings& operator=(const IspSettings&) = delete;

  std::string folder;      // narrow, with its trailing backslash
  CVxQeString folderWide;  // the same folder as IspFront found it
  std::map<int, FwFileEntry> fwFiles;
  CVxTransform transform;
  IspParamRecord param;
  SignParamRecord sign;
};

// Gives the settings IspFront's folder (wide) and its narrow copy.
void SetFolder(IspSettings& settings, const CVxQeString& folder);

// fw and fw1 to fw9.
bool AddFwFile(IspSettings& settings, int fwIndex, const char* path);
// bank and bank1 to bank9.
bool SetBankSpec(IspSettings& settings, int fwIndex, const std::string& text, RawOptionValues& raw);
// The path joined to the folder (handed back) and its number of banks.
bool CountFwBanks(const std::string& folder, std::string& path, std::uint64_t& bankCount);
// The banks of the firmware files, for the actions that program firmware.
bool BuildFwList(const IspSettings& settings, BankMap& banks);
bool FillBankList(BankList& list, const BankMap& banks);
void ClearBankList(IspParamRecord& record);

}  // namespace ispfront
