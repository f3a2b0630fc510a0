/*
 * Fills and checks the per-call settings. Option handlers record firmware files by index
 * (AddFwFile, SetBankSpec). BuildFwList then opens each file, counts its 64 KiB banks and lays
 * them into a map keyed by flash bank, refusing overlaps. FillBankList copies that sorted map into
 * the fixed bank list of the parameter record. ConstructIspParamRecord zeroes the whole record
 * before setting its non-zero defaults, so any field it does not name starts at zero.
 */
#include "isp_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "command_line.h"
#include "fields.h"
#include "paths.h"
#include "platform/host_path.h"
#include "platform/input_file.h"

namespace ispfront {

namespace {
constexpr std::uint64_t kBankBytes = 65536;
constexpr std::int32_t kMaxStartBank = 511;
// 65536 banks of 65536 bytes each cover a 4 GiB file.
constexpr std::uint64_t kMaxBanksPerFile = 65536;

bool UsesFirmwareFiles(const IspParamRecord& record) {
  if (IsFlashAction(record.action)) return true;
  // recordver, when the version comes from the firmware file
  return record.action == 8 && (record.versionLocation == 4 || record.versionLocation == 6);
}
}  // namespace

bool IsFlashAction(int action) {
  switch (action) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 17:
    case 26:
    case 27:
    case 28:
      return true;
    default:
      return false;
  }
}

void ConstructIspParamRecord(IspParamRecord& record) {
  // The zeroing must come first; any default set before it would be wiped.
  std::memset(&record, 0, sizeof record);
  record.versionLocation = 1;
  record.mergeGeneration = 2;
  record.slaveDefault = -1;
  record.slaveAddress = 0x94;
  record.extFwType = 6;
  record.firstExtFlashSize = 1;
  std::memset(record.userFlags, 0xFF, sizeof record.userFlags);
  std::memset(record.i2cWriteBlock, 0xFF, sizeof record.i2cWriteBlock);
  // This comes after the 0xFF fill, so byte 2 ends up 0x01 and the other bytes stay 0xFF.
  record.i2cWriteBlock[2] = 0x01;
  record.userDefinedMode = 4;
  record.fwUpdateMode = 2;
}

IspSettings::IspSettings() {
  ConstructIspParamRecord(param);
  std::memset(&sign, 0, sizeof sign);
}

void SetFolder(IspSettings& settings, const CVxQeString& folder) {
  settings.folderWide = folder;
  settings.folder = folder.GetNarrow();
}

bool AddFwFile(IspSettings& settings, int fwIndex, const char* path) {
  if (!path) return false;
  auto found = settings.fwFiles.find(fwIndex);
  // A bank option can create the entry before its firmware option, leaving the path empty. That
  // path is filled here, so "--bank3" before "--fw3" works, but a second path for one index is
  // refused.
  if (found == settings.fwFiles.end()) {
    FwFileEntry entry;
    entry.fwIndex = fwIndex;
    entry.path = settings.transform.AnsiToWide(path);
    settings.fwFiles.emplace(fwIndex, std::move(entry));
    return true;
  }
  if (found->second.path.IsEmpty()) {
    found->second.path = settings.transform.AnsiToWide(path);
    return true;
  }
  std::printf("Parameter has been detected two or more times! --fw%d \n", fwIndex);
  return false;
}

bool SetBankSpec(IspSettings& settings, int fwIndex, const std::string& text, RawOptionValues& raw) {
  std::int32_t start = 0;
  if (!ParseInteger(text, start)) {
    std::printf("Parameter illegal! --bank%d %s \n", fwIndex, text.c_str());
    return false;
  }
  if (start == -1) {
    std::printf("Parameter illegal, start bank value is loss! --bank%d %s \n", fwIndex, text.c_str());
    return false;
  }
  // As unsigned, any negative start other than -1 (refused above) wraps past 511: -5 becomes
  // 4294967291.
  if (static_cast<std::uint32_t>(start) > static_cast<std::uint32_t>(kMaxStartBank)) {
    std::printf("Parameter out of range 0 ~ %d! --bank%d %s\n", kMaxStartBank, fwIndex, text.c_str());
    return false;
  }
  if (fwIndex < 0 || fwIndex >= vendor::kIspFwFiles) {
    std::printf("Fw file index:%d exceed max value\n", fwIndex);
    return false;
  }
  raw.bankStarts[fwIndex] = start;
  // operator[] creates the entry with an empty path when no firmware option has been seen yet.
  FwFileEntry& entry = settings.fwFiles[fwIndex];
  entry.fwIndex = fwIndex;
  entry.startBank = start;
  return true;
}

bool CountFwBanks(const std::string& folder, std::string& path, std::uint64_t& bankCount) {
  path = JoinPath(folder, path);
  std::ifstream in =
      platform::OpenInputFile(platform::HostPath(path, platform::NarrowPage::Ansi), std::ios::binary | std::ios::ate);
  if (!in.is_open()) {
    std::printf("File open fail! %s\n", path.c_str());
    return false;
  }
  // The whole size: a file past 4 GiB must not pass for a small one.
  const auto size = static_cast<std::uint64_t>(in.tellg());
  // Rounds up: 65537 bytes give (65537 + 65535) / 65536 = 2 banks, and an empty file gives 0.
  bankCount = (size + kBankBytes - 1) / kBankBytes;
  return true;
}

bool BuildFwList(const IspSettings& settings, BankMap& banks) {
  // Actions that neither program firmware nor read the version from it need no list, and `banks`
  // is left untouched.
  if (!UsesFirmwareFiles(settings.param)) return true;
  if (settings.fwFiles.empty() && !settings.param.searchUsed) {
    std::printf("Program fw bin path should not be empty!\n");
    return false;
  }
  for (const auto& [index, file] : settings.fwFiles) {
    std::string path = file.path.GetNarrow();
    std::uint64_t count = 0;
    if (!CountFwBanks(settings.folder, path, count)) return false;
    const std::wstring widePath = settings.transform.AnsiToWide(path);
    if (!FitsField(widePath.size())) {
      std::printf("Path too long! %s\n", path.c_str());
      return false;
    }
    const std::int64_t first = file.startBank;
    const auto clash = banks.lower_bound(static_cast<std::int32_t>(first));
    // lower_bound gives the lowest mapped bank at or above `first`. Every earlier file's banks are
    // all in the map, so an overlap shows here: a file at bank 10 with 3 banks clashes with mapped
    // bank 12, since 12 - 10 = 2 < 3. A file of 0 banks is never refused.
    if (clash != banks.end() && static_cast<std::uint64_t>(clash->first - first) < count) {
      std::printf("Program fw bank duplicate!\n");
      return false;
    }
    // Past the banks of a 4 GiB file the list is refused anyway (FillBankList);
    // the map need not grow with the file.
    const std::uint64_t kept = std::min<std::uint64_t>(count, kMaxBanksPerFile);
    // Bank i of the file goes to flash bank first + i, keeping i as its place in the file.
    for (std::uint64_t i = 0; i < kept; ++i)
      banks[static_cast<std::int32_t>(first + static_cast<std::int64_t>(i))] =
          BankMapEntry{0, static_cast<std::int32_t>(i), file.fwIndex, widePath};
  }
  return true;
}

bool FillBankList(BankList& list, const BankMap& banks) {
  // The list is refused whole before anything is written when the map holds more banks than it can
  // hold. Map order gives ascending bank numbers.
  if (banks.size() > static_cast<std::size_t>(vendor::kIspMaxBanks)) return false;
  list.count = static_cast<std::int32_t>(banks.size());
  int at = 0;
  for (const auto& [bank, entry] : banks) {
    list.bankNumbers[at] = bank;
    vendor::BankEntry& out = list.entries[at];
    out.reserved = entry.reserved;
    out.bankInFile = entry.bankInFile;
    out.fwIndex = entry.fwIndex;
    if (!CopyToField(out.path, std::wstring_view(entry.path))) return false;
    ++at;
  }
  return true;
}

void ClearBankList(IspParamRecord& record) { std::memset(&record.banks, 0, sizeof record.banks); }

}  // namespace ispfront
