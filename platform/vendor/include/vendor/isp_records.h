// The two records IspFront hands to IspEngine and SignCheck. Their layout is
// a binary contract with those outside libraries: every field is spelled out,
// reserved bytes included, so there is no hidden padding. Integers are
// little-endian, narrow texts are in the ANSI code page, wide texts are
// wchar_t (UTF-16 in the Windows build).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace vendor {

// Each text field holds 260 characters: 520 bytes when wide in the UTF-16 build, 260 bytes when
// narrow, the steps by which the offsets below advance.
inline constexpr int kIspFieldChars = 260;
inline constexpr int kIspMaxBanks = 512;
inline constexpr int kIspFwFiles = 10;
inline constexpr int kIspUserFlagBytes = 1220;
// The size of the key buffer that GetKeyFromFlash fills.
inline constexpr int kIspKeyBytes = 1220;
inline constexpr int kIspI2CBlockBytes = 259;
inline constexpr int kIspMergeBytes = 16;

// In the UTF-16 build: 8 + 4 + 4 + 260 × 2 = 536 bytes, the 0x218 asserted below.
struct BankEntry {
  std::uint64_t reserved;
  std::int32_t bankInFile;  // 0 for the file's first 64 KiB
  // The range 0 to 9 matches the kIspFwFiles files.
  std::int32_t fwIndex;     // 0 to 9
  wchar_t path[kIspFieldChars];
};

struct BankList {
  // count and the 512 bank numbers take 4 + 512 × 4 = 0x804 bytes.
  std::int32_t count;
  std::int32_t bankNumbers[kIspMaxBanks];  // ascending
  // Moves entries to 0x808, a multiple of the 8-byte alignment that BankEntry's uint64 demands;
  // without it the compiler would pad here and the no-hidden-padding assertion would fail.
  std::uint8_t reserved804[4];
  BankEntry entries[kIspMaxBanks];
};

// banks makes the record 8-byte aligned; it starts at 0x88, already a multiple of 8, and 0x88 plus
// BankList's 0x43808 bytes places userFlagCount at 0x43890.
struct IspParamRecord {
  std::int32_t action;
  std::int32_t signatureType;
  std::int32_t swSignMode;
  std::int32_t versionLocation;
  std::int32_t userDefinedVersionMode;
  std::int32_t mergeDirection;
  std::int32_t mergeInfoType;
  std::int32_t commType;
  std::int32_t edpMode;
  std::int32_t infoType;
  std::int32_t mergeGeneration;
  std::int32_t extraCmdMode;
  std::int32_t fwDataMode;
  std::int32_t slaveDefault;
  std::uint8_t slaveAddress;
  // Fills the three bytes after the one-byte slaveAddress so searchUsed sits at 0x3C.
  std::uint8_t reserved39[3];
  std::int32_t searchUsed;
  std::int32_t reserved40;
  std::int32_t compareVersion;
  std::int32_t ispChannel;
  std::int32_t extFwType;
  std::uint16_t firstExtFlashSize;
  // After the 16-bit firstExtFlashSize at 0x50, these two bytes keep newBoot at 0x54.
  std::uint8_t reserved52[2];
  std::int32_t newBoot;
  std::int32_t factoryMode;
  std::int32_t reserved5C;
  std::int32_t startBanks[kIspFwFiles];
  BankList banks;
  std::int32_t userFlagCount;
  // From 0x43894, 1220 (0x4C4) bytes end at 0x43D58, where userFlagAddress begins.
  std::uint8_t userFlags[kIspUserFlagBytes];
  std::int32_t userFlagAddress;
  std::uint8_t reserved43D5C[4];
  std::int32_t flashVersionMode;
  std::int32_t flashVersionAddress;
  std::int32_t flashVersionTotalLength;
  std::int32_t flashVersionMajorLength;
  std::int32_t flashVersionSubLength;
  std::uint8_t reserved43D74[4];
  std::int32_t dumpAddress;
  std::int32_t dumpLength;
  wchar_t dumpName[kIspFieldChars];
  // 259 bytes from 0x43F88 end at 0x4408B, so the single reserved byte that follows realigns
  // ddcciCommand to 0x4408C.
  std::uint8_t i2cWriteBlock[kIspI2CBlockBytes];
  std::uint8_t reserved4408B;
  std::int32_t ddcciCommand;
  wchar_t settingFile[kIspFieldChars];
  wchar_t logPath[kIspFieldChars];
  wchar_t outputDir[kIspFieldChars];
  wchar_t dataPath[kIspFieldChars];
  // The one narrow path: 260 bytes from 0x448B0 bring mergeWriteCount to 0x449B4.
  char bootPath[kIspFieldChars];
  std::int32_t mergeWriteCount;
  std::uint8_t mergeWriteBytes[kIspMergeBytes];
  std::int32_t udiSendMode;
  std::int32_t userDefinedMode;
  std::int32_t userDefinedEvent;
  std::uint8_t userDefinedSetTime[2];
  std::uint8_t reserved449D6[2];
  // Same 16-bit width as the index and count parameters of BankEraseFlashFn.
  std::uint16_t bankEraseIndex;
  std::uint16_t bankEraseCount;
  std::int32_t fwUpdateMode;
  std::int32_t paddingMode;
  // Brings the size to 0x449E8, a multiple of 8; without it the compiler would add the same four
  // bytes as hidden tail padding.
  std::uint8_t reserved449E4[4];
};

// Only int32 and narrow text, so the layout is the same in every build: 6 × 4 = 0x18 bytes of
// integers, then seven 260-byte paths, 0x18 + 0x71C = 0x734 in all.
struct SignParamRecord {
  std::int32_t signAction;  // 1 sign, 2 verify (also for programming with a software signature)
  std::int32_t signType;    // 1 software, 2 hardware
  std::int32_t swMode;
  std::int32_t hwMode;
  std::int32_t paddingMode;
  std::int32_t keyPairIndex;
  char fwFile[kIspFieldChars];
  char sigFile[kIspFieldChars];
  char keyPair[kIspFieldChars];
  char verifyKeyFile[kIspFieldChars];
  char signKeyFile[kIspFieldChars];
  char subCert[kIspFieldChars];
  char nextVerifyKeyFile[kIspFieldChars];
};

// Standard layout keeps offsetof well defined for the checks below; unique object representations
// hold only when no padding bit exists, so every gap must be a named reserved field.
static_assert(std::is_trivially_copyable_v<IspParamRecord> && std::is_standard_layout_v<IspParamRecord>);
static_assert(std::has_unique_object_representations_v<IspParamRecord>, "no hidden padding");
static_assert(std::has_unique_object_representations_v<SignParamRecord>, "no hidden padding");

// The offsets before the first wide field hold in both builds.
static_assert(offsetof(IspParamRecord, slaveAddress) == 0x38);
static_assert(offsetof(IspParamRecord, searchUsed) == 0x3C);
static_assert(offsetof(IspParamRecord, firstExtFlashSize) == 0x50);
static_assert(offsetof(IspParamRecord, newBoot) == 0x54);
static_assert(offsetof(IspParamRecord, startBanks) == 0x60);
static_assert(offsetof(IspParamRecord, banks) == 0x88);
static_assert(offsetof(BankList, reserved804) == 0x804);
static_assert(offsetof(BankList, entries) == 0x808);
static_assert(sizeof(SignParamRecord) == 0x734);
static_assert(offsetof(SignParamRecord, fwFile) == 0x18);
static_assert(offsetof(SignParamRecord, nextVerifyKeyFile) == 0x630);

// With UTF-16 wide text (the Windows build) the whole layout is the contract's.
inline constexpr bool kUtf16 = sizeof(wchar_t) == 2;
// With a 4-byte wchar_t each wide field grows from 520 to 1040 bytes, starting with BankEntry's
// path inside banks, so every offset from userFlagCount on moves and these checks apply to the
// UTF-16 build alone.
static_assert(!kUtf16 || sizeof(BankEntry) == 0x218);
static_assert(!kUtf16 || sizeof(IspParamRecord) == 0x449E8);
static_assert(!kUtf16 || offsetof(IspParamRecord, userFlagCount) == 0x43890);
static_assert(!kUtf16 || offsetof(IspParamRecord, userFlags) == 0x43894);
static_assert(!kUtf16 || offsetof(IspParamRecord, userFlagAddress) == 0x43D58);
static_assert(!kUtf16 || offsetof(IspParamRecord, flashVersionMode) == 0x43D60);
static_assert(!kUtf16 || offsetof(IspParamRecord, flashVersionSubLength) == 0x43D70);
static_assert(!kUtf16 || offsetof(IspParamRecord, dumpAddress) == 0x43D78);
static_assert(!kUtf16 || offsetof(IspParamRecord, dumpName) == 0x43D80);
static_assert(!kUtf16 || offsetof(IspParamRecord, i2cWriteBlock) == 0x43F88);
static_assert(!kUtf16 || offsetof(IspParamRecord, ddcciCommand) == 0x4408C);
static_assert(!kUtf16 || offsetof(IspParamRecord, settingFile) == 0x44090);
static_assert(!kUtf16 || offsetof(IspParamRecord, logPath) == 0x44298);
static_assert(!kUtf16 || offsetof(IspParamRecord, outputDir) == 0x444A0);
static_assert(!kUtf16 || offsetof(IspParamRecord, dataPath) == 0x446A8);
static_assert(!kUtf16 || offsetof(IspParamRecord, bootPath) == 0x448B0);
static_assert(!kUtf16 || offsetof(IspParamRecord, mergeWriteCount) == 0x449B4);
static_assert(!kUtf16 || offsetof(IspParamRecord, mergeWriteBytes) == 0x449B8);
static_assert(!kUtf16 || offsetof(IspParamRecord, udiSendMode) == 0x449C8);
static_assert(!kUtf16 || offsetof(IspParamRecord, userDefinedSetTime) == 0x449D4);
static_assert(!kUtf16 || offsetof(IspParamRecord, bankEraseIndex) == 0x449D8);
static_assert(!kUtf16 || offsetof(IspParamRecord, fwUpdateMode) == 0x449DC);
static_assert(!kUtf16 || offsetof(IspParamRecord, paddingMode) == 0x449E0);

}  // namespace vendor
