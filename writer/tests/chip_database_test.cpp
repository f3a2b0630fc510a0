/*
 * Checks the two chip tables that Initialize fills: the flash table, looked up by a three-byte
 * JEDEC id, by vendor or by model name, and the MCU table, looked up by a 16-bit id, by family or
 * by name. Each test builds fresh databases through Flashes() and Mcus() and compares chosen rows
 * field by field. The tests also pin the row counts and the row order that first-match lookups
 * depend on, and the debug lines each id lookup writes. The last test covers the default records
 * made for ids that no table holds.
 */
#include <gtest/gtest.h>

#include "writer/domain/embedded_flash_database.h"
#include "writer/domain/embedded_mcu_database.h"
#include "writer_test_support.h"

namespace {

using writer::domain::EmbeddedFlashDatabase;
using writer::domain::EmbeddedMcuDatabase;
using writer::domain::FlashInfo;

// Returns a filled database, because one that has not been through Initialize holds no rows, as
// IsEmptyUntilInitialized shows.
EmbeddedFlashDatabase Flashes() {
  EmbeddedFlashDatabase db;
  db.Initialize();
  return db;
}

EmbeddedMcuDatabase Mcus() {
  EmbeddedMcuDatabase db;
  db.Initialize();
  return db;
}

// Packs three bytes into one id with the first byte in bits 16 to 23, so Jedec(0xEF, 0x40, 0x18)
// is 0xEF4018, the same id the log test expects to see printed.
std::uint32_t Jedec(std::uint8_t m, std::uint8_t t, std::uint8_t c) { return std::uint32_t{m} << 16 | t << 8 | c; }

struct FlashCase {
  std::uint32_t jedec;
  const char* model;
  const char* vendor;
  std::uint32_t chipEraseMs;
  std::uint32_t blockEraseMs;
  std::array<std::uint8_t, 4> opcodes;
  bool fourByte;
};

TEST(FlashDatabase, FindsPartsByJedecId) {
  // Each opcodes entry is compared, in this order, with the row's sectorEraseOpcode,
  // block32EraseOpcode, block64EraseOpcode and chipEraseOpcode fields, the same order the loop
  // uses to build its comparison array.
  const FlashCase cases[] = {
      {Jedec(0xEF, 0x40, 0x18), "W25Q128", "Winbond", 200000, 3000, {0x20, 0x52, 0xD8, 0xC7}, false},
      {Jedec(0x00, 0x10, 0x10), "M25P10", "ST", 3000, 2000, {0xD8, 0x00, 0x00, 0xC7}, false},
      {Jedec(0xC8, 0x40, 0x16), "GD25Q32", "GigaDevice", 60000, 3000, {0x20, 0x52, 0xD8, 0xC7}, false},
      {Jedec(0x55, 0xAA, 0x00), "Embeded/Unknown Flash", "Unknown", 100, 2000, {0xD7, 0x00, 0x00, 0xC7}, false},
      {Jedec(0xBF, 0x43, 0xFF), "SST25VF020", "SST", 100, 2000, {0x20, 0x00, 0x00, 0x60}, false},
      {Jedec(0xC2, 0x20, 0x14), "MX25L80", "MXIC", 15000, 3000, {0x20, 0x00, 0xD8, 0xC7}, false},
      {Jedec(0xC2, 0x20, 0x19), "MX25L256", "MXIC", 210000, 3000, {0x20, 0x52, 0xD8, 0xC7}, true},
      {Jedec(0xC8, 0x40, 0x19), "GD25Q256", "GigaDevice", 200000, 2000, {0x20, 0x00, 0x00, 0xC7}, true},
      {Jedec(0x9D, 0x60, 0x14), "IS25LP080D", "ISSI", 6000, 2000, {0xD7, 0x00, 0x00, 0xC7}, false},
      {Jedec(0xC4, 0x60, 0x17), "GT25Q64A-S", "GT", 14, 3000, {0x20, 0x52, 0xD8, 0xC7}, false},
      {Jedec(0x51, 0x40, 0x14), "MD25D80D", "GigaDevice", 16000, 2000, {0x20, 0x00, 0x00, 0xC7}, false},
  };
  const auto db = Flashes();
  for (const auto& c : cases) {
    const auto found = db.FindByJedecId(c.jedec);
    ASSERT_TRUE(found.has_value()) << c.model;
    EXPECT_EQ(found->modelName, c.model);
    EXPECT_EQ(found->vendorName, c.vendor);
    EXPECT_EQ(found->JedecId(), c.jedec);
    EXPECT_EQ(found->chipEraseTimeMs, c.chipEraseMs) << c.model;
    EXPECT_EQ(found->blockEraseTimeMs, c.blockEraseMs) << c.model;
    EXPECT_EQ((std::array<std::uint8_t, 4>{found->sectorEraseOpcode, found->block32EraseOpcode,
                                           found->block64EraseOpcode, found->chipEraseOpcode}),
              c.opcodes)
        << c.model;
    EXPECT_EQ(found->fourByteAddress, c.fourByte) << c.model;
    // These geometry fields are the same for every listed row, four-byte parts included:
    // addressLength stays 3 even where fourByteAddress is true.
    EXPECT_EQ(found->pageSize, 256u);
    EXPECT_EQ(found->sectorSize, 4096u);
    EXPECT_EQ(found->blockSize, 65536u);
    EXPECT_EQ(found->addressLength, 3u);
    // Sizes must come in whole 512-byte units.
    EXPECT_EQ(found->size % 512, 0u);
    EXPECT_TRUE(db.Contains(c.jedec));
  }
  // An id next to a listed one (0xEF401A beside 0xEF4018) must miss, and id 0 is in no row.
  EXPECT_FALSE(db.FindByJedecId(Jedec(0xEF, 0x40, 0x1A)).has_value());
  EXPECT_FALSE(db.Contains(0));
}

TEST(FlashDatabase, HoldsTheTableInItsOrder) {
  const auto db = Flashes();
  // The indices below depend on exactly 131 rows in this order, so adding or reordering rows means
  // updating them.
  ASSERT_EQ(db.Count(), 131u);
  const auto all = db.GetAll();
  EXPECT_EQ(all.front().modelName, "Embeded/Unknown Flash");
  EXPECT_EQ(all[128].modelName, "GT25Q64A-S");
  EXPECT_EQ(all[129].modelName, "MD25D40E");
  EXPECT_EQ(all[130].modelName, "MD25D80D");
  // Every id answers with its own row: the first match is the only one.
  for (const auto& row : all) EXPECT_EQ(db.FindByJedecId(row.JedecId())->modelName, row.modelName);
  EXPECT_EQ(db.FindByJedecId(Jedec(0xEF, 0x40, 0x15))->size, 2u * 1024 * 1024);
}

TEST(FlashDatabase, ListsByVendorAndFindsTheFirstOfAName) {
  const auto db = Flashes();
  // Vendor matching is exact and case-sensitive, and results keep table order: the 17 ESMT rows
  // are 10 EN25 parts followed by 7 F25 parts.
  const auto esmt = db.FindByManufacturer("ESMT");
  ASSERT_EQ(esmt.size(), 17u);
  // Compares a 4-character prefix for the first ten rows and a 3-character prefix for the rest.
  for (std::size_t i = 0; i < esmt.size(); ++i)
    EXPECT_EQ(esmt[i].modelName.substr(0, i < 10 ? 4 : 3), i < 10 ? "EN25" : "F25") << i;
  EXPECT_EQ(db.FindByManufacturer("GigaDevice").size(), 13u);
  EXPECT_TRUE(db.FindByManufacturer("esmt").empty());
  // M25P10 is both an ST and a Numonyx part; the ST row comes first.
  EXPECT_EQ(db.FindByName("M25P10")->vendorName, "ST");
  // Name lookup is case-sensitive too, so the lower-case model name misses.
  EXPECT_FALSE(db.FindByName("w25q128").has_value());
}

TEST(FlashDatabase, LogsTheIdItLooksFor) {
  writer_test::LogFile log;
  // Makes two separate lookups, one hit and one miss, so that both outcome lines land in the same
  // log text.
  Flashes().FindByJedecId(Jedec(0xEF, 0x40, 0x18));
  Flashes().FindByJedecId(0x000102);
  const std::string text = log.Text();
  // Ids print in lower-case hex padded to six digits, as the small id 0x000102 shows.
  EXPECT_NE(text.find("[debug] EmbeddedFlashDatabase::FindByJedecId() - searching for 0xef4018"), std::string::npos);
  EXPECT_NE(text.find("[debug] EmbeddedFlashDatabase::FindByJedecId() - found: W25Q128"), std::string::npos);
  EXPECT_NE(text.find("searching for 0x000102"), std::string::npos);
  EXPECT_NE(text.find("[debug] EmbeddedFlashDatabase::FindByJedecId() - not found"), std::string::npos);
}

TEST(FlashDatabase, IsEmptyUntilInitialized) {
  EmbeddedFlashDatabase db;
  EXPECT_EQ(db.Count(), 0u);
  EXPECT_FALSE(db.FindByJedecId(Jedec(0xEF, 0x40, 0x18)).has_value());
  // AddEntry works on an uninitialized database, so after this call the table holds only this row.
  db.AddEntry(0x12, 0x34, 0x56, "Mine", "Us", 0x20, 0x00, 0x00, 0xC7, 8, 400, 1600, 0, 900, false);
  const auto mine = db.FindByJedecId(0x123456);
  ASSERT_TRUE(mine.has_value());
  EXPECT_EQ(mine->size, 4096u);
  EXPECT_EQ(mine->blockEraseTimeMs, 1600u);  // no 64 KiB time: the 32 KiB one
}

struct McuCase {
  std::uint16_t id;
  const char* model;
  const char* family;
  std::uint8_t clock;
  bool is500;
  bool second;
};

TEST(McuDatabase, FindsModelsById) {
  // 0xA500 and 0xA5FF are the two ids here marked is500Family, and 0x55AA shows that a model name
  // and a family name can differ.
  const McuCase cases[] = {
      {0x6873, "NT68673", "NT68673", 0x50, false, true},
      {0xA500, "NT68500", "NT68500", 0x40, true, false},
      {0xA870, "NT68870A", "NT68870A", 0x30, false, false},
      {0xA901, "NT68901Z", "NT68901Z", 0x40, false, false},
      {0x55AA, "NT68F63/65", "NT68F63", 0xFF, false, false},
      {0xA5FF, "Unknown MCU", "Unknown", 0x50, true, false},
  };
  const auto db = Mcus();
  for (const auto& c : cases) {
    const auto found = db.FindByMcuId(c.id);
    ASSERT_TRUE(found.has_value()) << c.model;
    EXPECT_EQ(found->mcuId, c.id);
    EXPECT_EQ(found->modelName, c.model);
    EXPECT_EQ(found->familyName, c.family);
    EXPECT_EQ(found->clockByte, c.clock) << c.model;
    EXPECT_EQ(found->is500Family, c.is500) << c.model;
    EXPECT_EQ(found->secondMark, c.second) << c.model;
    EXPECT_EQ(found->numbers[1], 256u);
    EXPECT_TRUE(found->flag);
    EXPECT_EQ(found->signature, (std::array<char, 2>{'N', 'T'}));
  }
  EXPECT_FALSE(db.FindByMcuId(0xA200).has_value());
  EXPECT_FALSE(db.Contains(0x0000));
}

TEST(McuDatabase, HoldsTheTableInItsOrder) {
  const auto db = Mcus();
  // Expects exactly 44 rows. FindByFamily keeps table order, so the family's first and last rows
  // are fixed, and the Unknown MCU row 0xA5FF comes last in the whole table.
  ASSERT_EQ(db.Count(), 44u);
  const auto family = db.FindByFamily("NT68500");
  ASSERT_EQ(family.size(), 6u);
  EXPECT_EQ(family.front().modelName, "NT68500");
  EXPECT_EQ(family.back().modelName, "NT68310");
  EXPECT_EQ(db.GetAll().back().mcuId, 0xA5FF);
  EXPECT_EQ(db.FindByName("NT68F631B")->mcuId, 0x631B);
}

TEST(McuDatabase, LogsTheIdItLooksFor) {
  writer_test::LogFile log;
  Mcus().FindByMcuId(0x6873);
  Mcus().FindByMcuId(0x00A2);
  const std::string text = log.Text();
  EXPECT_NE(text.find("EmbeddedMcuDatabase::FindByMcuId() - searching for 0x6873"), std::string::npos);
  EXPECT_NE(text.find("EmbeddedMcuDatabase::FindByMcuId() - found: NT68673"), std::string::npos);
  // MCU ids print as four lower-case hex digits, zero-padded.
  EXPECT_NE(text.find("EmbeddedMcuDatabase::FindByMcuId() - searching for 0x00a2"), std::string::npos);
  EXPECT_NE(text.find("EmbeddedMcuDatabase::FindByMcuId() - not found"), std::string::npos);
}

TEST(ChipRecords, DefaultsStandInForPartsNoTableKnows) {
  const FlashInfo flash = writer::domain::MakeDefaultFlashInfo(0xAB, 0xCD, 0xEF);
  EXPECT_EQ(flash.JedecId(), 0xABCDEFu);
  // The default flash record has size 0, so it gives no capacity, while its erase times are fixed
  // values.
  EXPECT_EQ(flash.size, 0u);
  EXPECT_EQ(flash.chipEraseTimeMs, 200000u);
  EXPECT_EQ(flash.blockEraseTimeMs, 2000u);
  EXPECT_EQ(flash.sectorEraseTimeMs, 400u);
  const auto mcu = writer::domain::MakeDefaultMcuInfo(0x1234);
  EXPECT_EQ(mcu.mcuId, 0x1234);
  // The default MCU record differs from table rows: clockByte 0xFF, a zeroed signature and numbers
  // {0, 256, 0}.
  EXPECT_EQ(mcu.clockByte, 0xFF);
  EXPECT_EQ(mcu.numbers, (std::array<std::uint32_t, 3>{0, 256, 0}));
  EXPECT_EQ(mcu.signature, (std::array<char, 2>{0, 0}));
}

}  // namespace
