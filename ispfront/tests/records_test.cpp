/*
 * Checks the fixed-layout records. ConstructIspParamRecord is run over memory filled with 0xCC,
 * and the result is compared byte for byte with a zeroed record carrying only the expected
 * defaults, which shows that every byte was written. The sign record must start all zero and keep
 * its size. FillBankList copies a BankMap into the record's bank list, refusing more than 512
 * entries, and ClearBankList zeroes that whole list.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "isp_settings.h"

namespace ispfront {
namespace {

TEST(IspParamRecord, ConstructorSetsTheDefaultsAndZeroesTheRest) {
  auto record = std::make_unique<IspParamRecord>();
  // Filling with 0xCC first means any byte the constructor skipped stays 0xCC instead of passing
  // as zero by chance.
  std::memset(record.get(), 0xCC, sizeof *record);
  ConstructIspParamRecord(*record);

  EXPECT_EQ(record->versionLocation, 1);
  EXPECT_EQ(record->mergeGeneration, 2);
  EXPECT_EQ(record->slaveDefault, -1);
  EXPECT_EQ(record->slaveAddress, 0x94);
  EXPECT_EQ(record->extFwType, 6);
  EXPECT_EQ(record->firstExtFlashSize, 1);
  EXPECT_EQ(record->userDefinedMode, 4);
  EXPECT_EQ(record->fwUpdateMode, 2);
  EXPECT_EQ(record->factoryMode, 0);
  for (std::uint8_t b : record->userFlags) ASSERT_EQ(b, 0xFF);
  EXPECT_EQ(record->i2cWriteBlock[0], 0xFF);
  EXPECT_EQ(record->i2cWriteBlock[1], 0xFF);
  // Every byte of i2cWriteBlock is 0xFF except index 2, which is 0x01.
  EXPECT_EQ(record->i2cWriteBlock[2], 0x01);
  for (int i = 3; i < vendor::kIspI2CBlockBytes; ++i) ASSERT_EQ(record->i2cWriteBlock[i], 0xFF);

  // Everything else is zero, the reserved bytes included.
  auto expected = std::make_unique<IspParamRecord>();
  std::memset(expected.get(), 0, sizeof *expected);
  expected->versionLocation = 1;
  expected->mergeGeneration = 2;
  expected->slaveDefault = -1;
  expected->slaveAddress = 0x94;
  expected->extFwType = 6;
  expected->firstExtFlashSize = 1;
  expected->userDefinedMode = 4;
  expected->fwUpdateMode = 2;
  // Both arrays were checked above, so copying them from the record leaves memcmp to test only the
  // remaining bytes.
  std::memcpy(expected->userFlags, record->userFlags, sizeof record->userFlags);
  std::memcpy(expected->i2cWriteBlock, record->i2cWriteBlock, sizeof record->i2cWriteBlock);
  // memcmp covers padding and reserved bytes as well as the named fields.
  EXPECT_EQ(std::memcmp(expected.get(), record.get(), sizeof *record), 0);
}

TEST(IspSettings, SignRecordStartsAllZero) {
  auto settings = std::make_unique<IspSettings>();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings->sign);
  // Streams the offset on failure so the first nonzero byte can be located.
  for (std::size_t i = 0; i < sizeof settings->sign; ++i) ASSERT_EQ(bytes[i], 0) << i;
  // Pins the record size, which any field change would alter.
  EXPECT_EQ(sizeof settings->sign, 0x734u);
}

TEST(BankList, ClearZeroesCountNumbersAndEntries) {
  auto record = std::make_unique<IspParamRecord>();
  ConstructIspParamRecord(*record);
  BankMap banks;
  // The second field becomes bankInFile; two keys give a count of 2 and entry 1 holds bankInFile
  // 1.
  banks[3] = BankMapEntry{0, 0, 0, L"Z:\\a.bin"};
  banks[4] = BankMapEntry{0, 1, 0, L"Z:\\a.bin"};
  ASSERT_TRUE(FillBankList(record->banks, banks));
  EXPECT_EQ(record->banks.count, 2);
  EXPECT_EQ(record->banks.entries[1].bankInFile, 1);
  ClearBankList(*record);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record->banks);
  // Every byte of banks, count, bank numbers and entries alike, must be zero after the clear.
  for (std::size_t i = 0; i < sizeof record->banks; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(BankList, MoreThan512BanksAreRefused) {
  auto record = std::make_unique<IspParamRecord>();
  ConstructIspParamRecord(*record);
  BankMap banks;
  // Keys 0 to 512 make 513 entries and are refused; erasing key 512 leaves 512, which fill, with
  // 511 in the last slot.
  for (int i = 0; i < 513; ++i) banks[i] = BankMapEntry{0, i, 0, L"Z:\\a.bin"};
  EXPECT_FALSE(FillBankList(record->banks, banks));
  banks.erase(512);
  EXPECT_TRUE(FillBankList(record->banks, banks));
  EXPECT_EQ(record->banks.bankNumbers[511], 511);
}

}  // namespace
}  // namespace ispfront
