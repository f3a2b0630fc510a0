/*
 * Turns the raw option values into the IspParamRecord and SignParamRecord held by IspSettings,
 * printing a reason and stopping at the first problem. FinalizeSettings runs the steps in a fixed
 * order: the single action bit, the merge write bytes, then the signature, which ends the work
 * early for actions 1 and 2. After that come the version location, comm and slave, the bank list,
 * the per-action options, the paths and the plainly copied values. Helpers return false after
 * printing, and FinalizeSettings turns that into 0.
 */
#include "finalize.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "command_line.h"
#include "fields.h"
#include "paths.h"
#include "sign_checks.h"

namespace ispfront {

namespace {

// The version-location bit that also needs a user-defined mode; ActionFromMask maps 0x80 to
// location 8.
constexpr std::int32_t kUserDefinedBit = 0x80;
// The location from bit 0x4 (ActionFromMask gives 3), which alone needs the flash version setting.
constexpr std::int32_t kFlashLocation = 3;
// The count of user flags is kept in 8 bits: more bytes would be lost.
constexpr int kMaxUserFlags = 255;
// Without --ddccicmd the block's length byte is the byte count minus 2 (with
// it, the third byte's seven length bits bound the bytes at 130).
constexpr std::size_t kMaxI2CBytesPlain = 257;

// Casting to unsigned turns negative values into huge ones, so one comparison rejects values below
// 0 and above 255 together; -1 becomes 4294967295.
bool IsByte(std::int32_t value) { return static_cast<std::uint32_t>(value) <= 255; }

// Always returns false, so it can close an || chain as the failure result after printing.
bool TooLong(const char* option, const std::string& text) {
  std::printf("Parameter too long! --%s %s \n", option, text.c_str());
  return false;
}

// Prints the too-long line only when the copy is refused. CopyToField also refuses text with an
// embedded NUL, which then gets the same message.
bool CopyNarrow(char (&field)[vendor::kIspFieldChars], const char* option, const std::string& text) {
  return CopyToField(field, std::string_view(text)) || TooLong(option, text);
}

// text is used only in the message; wide is what gets stored, so the length limit applies to the
// converted text.
bool CopyWide(wchar_t (&field)[vendor::kIspFieldChars], const char* option, const std::string& text,
              const std::wstring& wide) {
  return CopyToField(field, std::wstring_view(wide)) || TooLong(option, text);
}

// An option's number; text that is no number prints the option's
// "Parameter illegal!" line.
bool ReadNumber(const std::string& text, const char* option, std::int32_t& value) {
  if (ParseInteger(text, value)) return true;
  std::printf("Parameter illegal! --%s %s \n", option, text.c_str());
  return false;
}

// An option's number from `lowest` to `highest` into `out`; an empty text is
// accepted and changes nothing. `outOfRangeEnd` closes the out-of-range line.
bool ReadRangedOption(const std::string& text, const char* option, std::int32_t lowest, std::int32_t highest,
                      std::int32_t& out, const char* outOfRangeEnd = " \n") {
  if (text.empty()) return true;
  std::int32_t value = 0;
  if (!ReadNumber(text, option, value)) return false;
  if (value < lowest || value > highest) {
    std::printf("Parameter out of range! --%s %s%s", option, text.c_str(), outOfRangeEnd);
    return false;
  }
  out = value;
  return true;
}

// The programming actions; besides actions 1 and 2, they are the only actions that accept a
// signature type.
bool IsProgrammingAction(std::int32_t action) {
  return action == 4 || action == 5 || action == 6 || action == 7 || action == 17;
}

// `signOnly` is set for a sign or a verify: nothing further is finalised for it.
bool FinalizeSignature(IspSettings& settings, const RawOptionValues& raw, bool& signOnly) {
  IspParamRecord& record = settings.param;
  SignParamRecord& sign = settings.sign;
  const std::int32_t action = record.action;
  signOnly = false;
  // Bit 1 is software and bit 2 is hardware; any other nonzero mask, including 3 for both, is
  // refused below.
  if (raw.signTypeMask == 0) {
    // A sign or verify without a type still goes to SignCheck, which judges it.
    record.signatureType = 0;
    return true;
  }
  if (raw.signTypeMask != 1 && raw.signTypeMask != 2) {
    std::printf("Digital signature type is undefined or more than one type!\n");
    return false;
  }
  const bool software = raw.signTypeMask == 1;
  record.signatureType = sign.signType = software ? 1 : 2;
  if (!ParseDsMode(raw.dsmode, software ? sign.swMode : sign.hwMode)) {
    std::printf("Digital signature mode is illegal!\n");
    return false;
  }
  record.swSignMode = sign.swMode;

  // A fw path is needed in every case except hardware mode 1.
  if (raw.fwPath.empty() && !(!software && sign.hwMode == 1)) {
    std::printf("Program fw path is undefined!\n");
    return false;
  }
  // Every field is copied even when its option is empty, which zeroes it. The chain stops at the
  // first text that is too long, and the fields before it stay written.
  if (!CopyNarrow(record.bootPath, "boot", raw.boot) || !CopyNarrow(sign.fwFile, "fw", raw.fwPath) ||
      !CopyNarrow(sign.sigFile, "signfile", raw.signfile) || !CopyNarrow(sign.keyPair, "keypair", raw.keypair) ||
      !CopyNarrow(sign.verifyKeyFile, "vkfile", raw.vkfile) || !CopyNarrow(sign.signKeyFile, "skfile", raw.skfile) ||
      !CopyNarrow(sign.subCert, "subcert", raw.subcert) ||
      !CopyNarrow(sign.nextVerifyKeyFile, "nextvkfile", raw.nextvkfile))
    return false;
  // Never fails: any padding other than 1 or 2 becomes 0.
  ParsePadding(raw.padding, sign.paddingMode);
  record.paddingMode = sign.paddingMode;

  // This is checked only after the copies, so an action that refuses a signature type still
  // reports a too-long path first.
  if (action != 1 && action != 2 && !IsProgrammingAction(action)) {
    std::printf("Digital signature type should not be defined only when program fw!\n");
    return false;
  }
  // signAction runs opposite to the action number: action 2 gives 1 and action 1 gives 2. The file
  // check then decides the result.
  if (action == 1 || action == 2) {
    sign.signAction = action == 2 ? 1 : 2;
    signOnly = true;
    return CheckSignFiles(settings.folder, sign);
  }
  // Software signing for programming: files are checked unless factoryMode is 2, and mode 4 checks
  // the key-from-flash files instead. Hardware signing needs no file check here.
  if (software) {
    sign.signAction = 2;
    if (record.factoryMode != 2) {
      return sign.swMode == 4 ? CheckKeyFromFlashFiles(settings.folder, sign) : CheckSignFiles(settings.folder, sign);
    }
  }
  return true;
}

bool FinalizeVersionLocation(const RawOptionValues& raw, IspParamRecord& record) {
  if (raw.versionLocationMask == 0) {
    record.versionLocation = 0;
    return true;
  }
  // Several bits at once, such as 0x5, are refused before any location is taken from the mask.
  if (std::popcount(static_cast<std::uint32_t>(raw.versionLocationMask)) != 1) {
    std::printf("Get version location type undefined or more than one type!\n");
    return false;
  }
  if (!VersionLocationFromMask(raw.versionLocationMask, record.versionLocation, record.userDefinedVersionMode,
                               raw.userDefinedModeText)) {
    std::printf("Get version type fail\n");
    return false;
  }
  // ParseFlashVersionSetting prints nothing itself, so its failure is reported here.
  if (record.versionLocation == kFlashLocation && !ParseFlashVersionSetting(raw, record)) {
    std::printf("Version location type flash setting is illegal\n");
    return false;
  }
  return true;
}

// settingfile and logpath are joined to the settings folder before widening, while outputdir and
// datpath are stored as given. Without settingfile, the default setting path from the folder is
// used.
bool FinalizePaths(IspSettings& settings, const RawOptionValues& raw) {
  IspParamRecord& record = settings.param;
  const CVxTransform& t = settings.transform;
  if (!raw.settingfile.empty()) {
    const std::string joined = JoinPath(settings.folder, raw.settingfile);
    if (!CopyWide(record.settingFile, "settingfile", raw.settingfile, t.AnsiToWide(joined))) return false;
  } else {
    CopyToField(record.settingFile, std::wstring_view(GetDefaultSettingFilePath(settings.folderWide)));
  }
  if (!raw.logpath.empty() &&
      !CopyWide(record.logPath, "logpath", raw.logpath, t.AnsiToWide(JoinPath(settings.folder, raw.logpath))))
    return false;
  return CopyWide(record.outputDir, "outputdir", raw.outputdir, t.AnsiToWide(raw.outputdir)) &&
         CopyWide(record.dataPath, "datpath", raw.datpath, t.AnsiToWide(raw.datpath));
}

void CopyValues(const RawOptionValues& raw, IspParamRecord& record) {
  record.edpMode = raw.edpMode;
  record.infoType = raw.infoType;
  record.mergeGeneration = raw.mergeGeneration;
  record.mergeInfoType = raw.mergeInfoType;
  record.extraCmdMode = raw.extraCmdMode;
  record.fwDataMode = raw.fwDataMode;
  // The size of startBanks sets how many bytes are copied, so raw.bankStarts must be at least that
  // large.
  std::memcpy(record.startBanks, raw.bankStarts, sizeof record.startBanks);
  record.udiSendMode = raw.udiSendMode;
  record.userDefinedMode = raw.userDefinedMode;
  record.userDefinedEvent = raw.userDefinedEvent;
  record.userDefinedSetTime[0] = raw.setTime[0];
  record.userDefinedSetTime[1] = raw.setTime[1];
}

// Keeps only the low 16 bits: 70000 (0x11170) becomes 0x1170, which is 4464, and -1 becomes
// 0xFFFF.
bool TakeLow16(const std::string& text, const char* option, std::uint16_t& out) {
  std::int32_t value = 0;
  if (!ReadNumber(text, option, value)) return false;
  out = static_cast<std::uint16_t>(value & 0xFFFF);
  return true;
}

}  // namespace

// countr_zero gives the position of the lowest set bit: 0x10 gives 4, so the action is 5. A mask
// of 0 would give 33, which is why callers check for exactly one bit first.
std::int32_t ActionFromMask(std::int32_t mask) {
  return static_cast<std::int32_t>(std::countr_zero(static_cast<std::uint32_t>(mask))) + 1;
}

bool VersionLocationFromMask(std::int32_t mask, std::int32_t& location, std::int32_t& userDefinedMode,
                             const std::string& modeText) {
  location = ActionFromMask(mask);  // 0x1 is 1, 0x2 is 2, ... 0x200 is 10
  // Only the exact mask 0x80 reads a mode; every other location leaves userDefinedMode untouched.
  if (mask != kUserDefinedBit) return true;
  std::int32_t mode = 0;
  if (!ParseInteger(modeText, mode)) {
    std::printf("User defined version mode illegal, mode is: %s\n", modeText.c_str());
    return false;
  }
  if (mode < 1 || mode > 6) {
    std::printf("Get user defined version mode fail, mode is: %s\n", modeText.c_str());
    return false;
  }
  userDefinedMode = mode;
  return true;
}

bool ParseCommOption(const std::string& text, std::int32_t& commType) {
  // commType is reset first, so an empty --comm leaves 0 rather than an earlier value.
  commType = 0;
  return ReadRangedOption(text, "comm", 1, 26, commType, "\n");
}

bool ParseSlaveOption(const std::string& text, IspParamRecord& record) {
  if (text.empty()) return true;
  std::int32_t value = 0;
  if (!ReadRangedOption(text, "slave", 0, 254, value)) return false;
  // 0 asks for the default address.
  record.slaveDefault = value == 0 ? 1 : 0;
  if (value != 0) record.slaveAddress = static_cast<std::uint8_t>(value);
  return true;
}

bool ParseDsMode(const std::string& text, std::int32_t& mode) { return ReadRangedOption(text, "dsmode", 1, 4, mode); }

bool ParsePadding(const std::string& text, std::int32_t& padding) {
  std::int32_t value = 0;
  // "2" gives 2, while "3", "x" or an empty text give 0; the result is always true.
  padding = !text.empty() && ParseInteger(text, value) && (value == 1 || value == 2) ? value : 0;
  return true;
}

bool ParseFlashVersionSetting(const RawOptionValues& raw, IspParamRecord& record) {
  // With all four texts empty nothing is set. Otherwise the address and both total and major
  // lengths are required, and a missing sub length stays 0.
  if (raw.veraddr.empty() && raw.totalverlen.empty() && raw.majorverlen.empty() && raw.subverlen.empty()) return true;
  if (raw.veraddr.empty() || raw.totalverlen.empty() || raw.majorverlen.empty()) return false;
  std::int32_t address = 0, total = 0, major = 0, sub = 0, mode = 0;
  if (!ParseInteger(raw.veraddr, address) || !ParseInteger(raw.totalverlen, total) ||
      !ParseInteger(raw.majorverlen, major))
    return false;
  if (!raw.subverlen.empty() && !ParseInteger(raw.subverlen, sub)) return false;
  const bool modeGiven = !raw.recordvermode.empty() && ParseInteger(raw.recordvermode, mode);
  // Mode 2 is used when recordvermode is absent, not a number, or anything other than 0 or 1.
  record.flashVersionMode = modeGiven && (mode == 0 || mode == 1) ? mode : 2;
  // The fields are written before the limits are checked, so a false result still leaves them set.
  record.flashVersionAddress = address;
  record.flashVersionTotalLength = total;
  record.flashVersionMajorLength = major;
  record.flashVersionSubLength = sub;
  // The limits are those of unsigned 32-bit values; the sums are taken wide
  // so that they cannot wrap past them.
  const std::uint64_t a = static_cast<std::uint32_t>(address), t = static_cast<std::uint32_t>(total),
                      m = static_cast<std::uint32_t>(major), s = static_cast<std::uint32_t>(sub);
  // For example, address 0xFFFF00 with total 0x100 sums to 0x1000000 and fails, while major 4 plus
  // sub 4 within total 8 passes. A negative total turns into a huge unsigned value and fails t <=
  // 256.
  return t <= 256 && m + s <= t && m != 0 && a + t <= 0xFFFFFF;
}

bool ParseDumpSetting(const RawOptionValues& raw, const CVxTransform& transform, IspParamRecord& record) {
  if (raw.dumpaddr.empty() && raw.dumplen.empty()) return false;
  std::int32_t address = 0, length = 0;
  // A length of 0 is refused even when it parses.
  if (!ParseInteger(raw.dumpaddr, address) || !ParseInteger(raw.dumplen, length) || length == 0) return false;
  record.dumpAddress = address;
  record.dumpLength = length;
  // The given name is kept only when it is longer than ".bin" and ends with it: "a.bin" is kept,
  // but ".bin" or "a.txt" become dumpFile.bin.
  const bool named = raw.dumpname.size() > 4 && raw.dumpname.ends_with(".bin");
  const std::string name = named ? raw.dumpname : "dumpFile.bin";
  return CopyWide(record.dumpName, "dumpname", name, transform.AnsiToWide(name));
}

bool ParseUserFlags(const RawOptionValues& raw, IspParamRecord& record) {
  if (raw.flagaddr.empty()) return true;
  std::int32_t address = 0;
  if (!ReadNumber(raw.flagaddr, "flagaddr", address)) return false;
  record.userFlagAddress = address;
  record.userFlagCount = 0;
  // Slots after the given flags stay 0xFF.
  std::memset(record.userFlags, 0xFF, sizeof record.userFlags);
  int count = 0;
  for (const auto& piece : SplitString(raw.flagdata, ",")) {
    // The check comes before storing, so a 256th value is refused and the message reports 0x100
    // against the maximum of 0xff.
    if (count == kMaxUserFlags) {
      std::printf("Input Flag Length: 0x%x ,Max Flag Count: 0x%x", count + 1, kMaxUserFlags);
      std::printf("Parameter illegal! --flagdata %s \n", raw.flagdata.c_str());
      return false;
    }
    std::int32_t value = 0;
    if (!ParseInteger(piece, value) || !IsByte(value)) {
      std::printf("Parameter illegal! --flagdata %s \n", raw.flagdata.c_str());
      return false;
    }
    record.userFlags[count++] = static_cast<std::uint8_t>(value);
    // count never exceeds 255 here, so the mask loses nothing.
    record.userFlagCount = count & 0xFF;
  }
  return true;
}

bool ParseMergeFwWriteData(const std::string& text, IspParamRecord& record) {
  if (text.empty()) return true;
  record.mergeWriteCount = 0;
  std::memset(record.mergeWriteBytes, 0, sizeof record.mergeWriteBytes);
  // Merge bytes are split on dots, not commas; the count is checked against kIspMergeBytes before
  // each store.
  for (const auto& piece : SplitString(text, ".")) {
    if (record.mergeWriteCount == vendor::kIspMergeBytes) {
      std::printf("Input Flag Length: 0x%x ,Max Flag Count: 0x%x", record.mergeWriteCount + 1, vendor::kIspMergeBytes);
      std::printf("Parameter illegal! --MergeFw --write %s \n", text.c_str());
      return false;
    }
    std::int32_t value = 0;
    if (!ParseInteger(piece, value) || !IsByte(value)) {
      std::printf("Parameter illegal! --MergeFw --write %s \n", text.c_str());
      return false;
    }
    record.mergeWriteBytes[record.mergeWriteCount++] = static_cast<std::uint8_t>(value);
  }
  return true;
}

// Fewer than three bytes are refused, because ParseI2CWriteData reads the first three without
// checking.
bool ParseByteList(const std::string& text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  for (const auto& piece : SplitString(text, ",")) {
    std::int32_t value = 0;
    if (!ParseInteger(piece, value) || !IsByte(value)) return false;
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes.size() >= 3;
}

bool ParseI2CWriteData(const RawOptionValues& raw, IspParamRecord& record) {
  std::vector<std::uint8_t> given;
  const bool ddcci = raw.ddcciCmd != 0;
  // The plain form is capped so that its length byte, the count minus 2, stays at most 255.
  if (!ParseByteList(raw.writedata, given) || (!ddcci && given.size() > kMaxI2CBytesPlain)) return false;
  record.ddcciCommand = raw.ddcciCmd;
  std::uint8_t* block = record.i2cWriteBlock;
  block[0] = given[0];
  block[1] = given[1];
  if (ddcci) {
    // With DDC/CI, the low seven bits of the third byte must equal the number of bytes after it.
    // For example, "0x6E,0x51,0x82,0x01,0x10" gives length 2, which matches the two bytes that
    // follow; block[2] becomes 2 and 0x01, 0x10 go to block+3.
    const std::uint8_t length = given[2] & 0x7F;
    if (length != given.size() - 3) return false;
    block[2] = length;
    std::copy(given.begin() + 3, given.end(), block + 3);
  } else {
    // For example, five given bytes give block[2] = 3, and bytes 2 to 4 go to block+3, so the
    // third given byte is kept as data.
    block[2] = static_cast<std::uint8_t>(given.size() - 2);
    std::copy(given.begin() + 2, given.end(), block + 3);
  }
  return true;
}

int FinalizeSettings(IspSettings& settings, const RawOptionValues& raw) {
  IspParamRecord& record = settings.param;
  if (raw.commandMask == 0) {
    std::printf("Action type undefined or illegal!\n");
    return 0;
  }
  if (std::popcount(static_cast<std::uint32_t>(raw.commandMask)) != 1) {
    std::printf("Action type undefined or more than one type!\n");
    return 0;
  }
  record.action = ActionFromMask(raw.commandMask);
  record.newBoot = raw.newBoot;
  record.factoryMode = raw.factoryMode;

  // A readWriteMask of 2 selects writing; its bytes are parsed before the signature is checked.
  if (raw.readWriteMask == 2) {
    record.mergeDirection = 1;
    if (!ParseMergeFwWriteData(raw.mergeWriteText, record)) return 0;
  } else {
    record.mergeDirection = 0;
  }

  bool signOnly = false;
  if (!FinalizeSignature(settings, raw, signOnly)) return 0;
  // Actions 1 and 2 with a signature type finish here, without version, comm, bank or path
  // handling.
  if (signOnly) return 1;

  if (!FinalizeVersionLocation(raw, record)) return 0;
  if (!ParseCommOption(raw.comm, record.commType) || !ParseSlaveOption(raw.slave, record)) return 0;
  record.searchUsed = raw.searchSeen;

  BankMap banks;
  if (!BuildFwList(settings, banks)) return 0;
  if (!FillBankList(record.banks, banks)) {
    std::printf("Total bank count exceeds 512!\n");
    return 0;
  }
  record.compareVersion = raw.compareVersion;
  record.ispChannel = raw.ispChannel;

  // Per-action options: 5 reads user flags, 16 the dump setting, 24 the I2C write bytes, and 28
  // and 29 below read the flash size and the bank-erase range.
  if (record.action == 5 && !ParseUserFlags(raw, record)) return 0;
  if (record.action == 16 && !ParseDumpSetting(raw, settings.transform, record)) return 0;
  if (record.action == 24 && !ParseI2CWriteData(raw, record)) return 0;

  if (!FinalizePaths(settings, raw)) return 0;
  CopyValues(raw, record);

  if (record.action == 28) {
    record.extFwType = raw.extFwType;
    if (!TakeLow16(raw.firstextflashsize, "firstextflashsize", record.firstExtFlashSize)) return 0;
  }
  if (record.action == 29 && (!TakeLow16(raw.bankeraseindex, "bankeraseindex", record.bankEraseIndex) ||
                              !TakeLow16(raw.bankerasecount, "bankerasecount", record.bankEraseCount)))
    return 0;
  record.fwUpdateMode = raw.fwUpdateMode;
  return 1;
}

}  // namespace ispfront
