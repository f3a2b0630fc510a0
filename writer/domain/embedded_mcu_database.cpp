/*
 * Holds the built-in MCU table as a constant array of rows; Initialize copies every row into
 * entries_ as an McuInfo. Until Initialize runs, every lookup finds nothing and Count is 0.
 * AddEntry fills the fields a row does not carry: the middle of `numbers` is 256, `flag` is true
 * and the signature is "NT". Lookups scan entries_ linearly, return copies and stop at the first
 * match, so a later entry with a repeated id or name is never found by FindByMcuId or FindByName.
 */
#include "writer/domain/embedded_mcu_database.h"

#include <algorithm>

#include "writer/core/hex.h"
#include "writer/core/logger.h"

namespace writer::domain {

namespace {

// firstNumber and thirdNumber become numbers[0] and numbers[2]; AddEntry puts 256 between them.
struct McuRow {
  std::uint16_t mcuId;
  const char* modelName;
  const char* familyName;
  std::uint32_t firstNumber, thirdNumber;
  bool is500Family, secondMark;
  std::uint8_t clockByte;
};

// Every id and every model name appears once in these 44 rows, so each row can be found. Families
// repeat: FindByFamily("NT68500") returns the six rows 0xA500, 0xA511, 0xA580, 0xA300, 0xA100 and
// 0xA310 in this order. A clockByte of 0xFF marks a model with no clock register value.
constexpr McuRow kMcuRows[] = {
    {0xA500, "NT68500", "NT68500", 2048, 12, true, false, 0x40},
    {0xA511, "NT68511", "NT68500", 2048, 12, true, false, 0x40},
    {0xA580, "NT68580", "NT68500", 4096, 12, true, false, 0x40},
    {0xA300, "NT68300", "NT68500", 4096, 16, true, false, 0x40},
    {0xA100, "NT68100", "NT68500", 2048, 12, true, false, 0x40},
    {0xA310, "NT68310", "NT68500", 2048, 12, true, false, 0x40},
    {0xA870, "NT68870A", "NT68870A", 1024, 12, false, false, 0x30},
    {0x6870, "NT68670", "NT68870A", 1024, 12, false, false, 0x24},
    {0x6876, "NT68676", "NT68870A", 2048, 12, false, false, 0x50},
    {0xA901, "NT68901Z", "NT68901Z", 1024, 12, false, false, 0x40},
    {0x6873, "NT68673", "NT68673", 1024, 12, false, true, 0x50},
    {0x6874, "NT68674", "NT68673", 2048, 12, false, true, 0x50},
    {0xA585, "NT68850", "NT68850", 1024, 12, false, false, 0x30},
    {0xA810, "NT68810", "NT68810", 1024, 12, false, false, 0x30},
    {0xA400, "NT68400", "NT68400", 1024, 12, false, false, 0x40},
    {0xA450, "NT68450", "NT68450", 1024, 12, false, false, 0x40},
    {0xA390, "NT68390", "NT68390", 1024, 12, false, false, 0x40},
    {0xA380, "NT68380", "NT68380", 1024, 12, false, false, 0x30},
    {0xA790, "NT68790", "NT68790", 1024, 12, false, false, 0x30},
    {0xA566, "NT68660", "NT68660", 1024, 12, false, false, 0x50},
    {0xA565, "NT68650", "NT68650", 1024, 12, false, false, 0x50},
    {0xA658, "NT68658", "NT68658", 1024, 12, false, false, 0x30},
    {0xA536, "NT68360", "NT68360", 1024, 12, false, false, 0x50},
    {0xA575, "NT68750", "NT68750", 1024, 12, false, false, 0x30},
    {0xA552, "NT68652", "NT68652", 1024, 12, false, false, 0x30},
    {0xA577, "NT68770", "NT68770", 1024, 12, false, false, 0x30},
    {0xA555, "NT68655", "NT68655", 1024, 12, false, false, 0x30},
    {0xA569, "NT68169", "NT68169", 1024, 12, false, false, 0x30},
    {0xA561, "NT68661", "NT68661", 1024, 12, false, false, 0x30},
    {0xA515, "NT68150", "NT68150", 1024, 12, false, false, 0x30},
    {0xA537, "NT68370", "NT68370", 1024, 12, false, false, 0x30},
    {0x55AA, "NT68F63/65", "NT68F63", 512, 8, false, false, 0xFF},
    {0x6863, "NT68F63G", "NT68F63G", 512, 8, false, false, 0xFF},
    {0x6833, "NT68F633", "NT68F633", 1024, 8, false, false, 0xFF},
    {0x6866, "NT68F631/632", "NT68F631", 1024, 8, false, false, 0xFF},
    {0x632A, "NT68F631A/632A", "NT68F631A", 1024, 12, false, false, 0x36},
    {0x631B, "NT68F631B", "NT68F631B", 1024, 12, false, false, 0x36},
    {0x6168, "NT68168", "NT68168", 1024, 12, false, false, 0x50},
    {0x6669, "NT68669", "NT68669", 1024, 12, false, false, 0x50},
    {0x6867, "NT68667", "NT68667", 1024, 12, false, false, 0x36},
    {0x6868, "NT68668", "NT68668", 1024, 12, false, false, 0x50},
    {0x6167, "NT68167", "NT68167", 1024, 12, false, false, 0x50},
    {0x6160, "NT68160", "NT68160", 1024, 12, false, false, 0x50},
    {0xA5FF, "Unknown MCU", "Unknown", 2048, 12, true, false, 0x50},
};

}  // namespace

void EmbeddedMcuDatabase::Initialize() {
  // Clearing first makes a repeated call rebuild the same 44 entries instead of appending
  // duplicates.
  entries_.clear();
  for (const McuRow& r : kMcuRows)
    AddEntry(r.mcuId, r.modelName, r.familyName, r.firstNumber, r.thirdNumber, r.is500Family, r.secondMark,
             r.clockByte);
}

// Public and unchecked: an id added again is stored, but the earlier entry shadows it in the id
// lookup.
void EmbeddedMcuDatabase::AddEntry(std::uint16_t mcuId, const std::string& modelName, const std::string& familyName,
                                   std::uint32_t firstNumber, std::uint32_t thirdNumber, bool is500Family,
                                   bool secondMark, std::uint8_t clockByte) {
  McuInfo info;
  info.mcuId = mcuId;
  info.modelName = modelName;
  info.familyName = familyName;
  // numbers[1] is 256 for every entry, whatever the row says.
  info.numbers = {firstNumber, 256, thirdNumber};
  info.clockByte = clockByte;
  info.flag = true;
  info.is500Family = is500Family;
  info.secondMark = secondMark;
  // Every entry gets the same "NT" signature, whatever the model.
  info.signature = {'N', 'T'};
  entries_.push_back(std::move(info));
}

std::optional<McuInfo> EmbeddedMcuDatabase::FindByMcuId(std::uint16_t mcuId) const {
  auto& log = core::Log();
  log.Debug("EmbeddedMcuDatabase::FindByMcuId() - searching for 0x" + core::Hex(mcuId, 4));
  // The projection compares each entry's mcuId in table order; the first match wins.
  const auto it = std::ranges::find(entries_, mcuId, &McuInfo::mcuId);
  if (it == entries_.end()) {
    log.Debug("EmbeddedMcuDatabase::FindByMcuId() - not found");
    return std::nullopt;
  }
  log.Debug("EmbeddedMcuDatabase::FindByMcuId() - found: " + it->modelName);
  // The caller gets a copy, so changing it leaves the table untouched.
  return *it;
}

std::optional<McuInfo> EmbeddedMcuDatabase::FindByName(const std::string& modelName) const {
  // An exact, case-sensitive match on the whole name: "NT68F63/65" is found, "NT68F63" is not.
  const auto it = std::ranges::find(entries_, modelName, &McuInfo::modelName);
  if (it == entries_.end()) return std::nullopt;
  return *it;
}

// This goes through FindByMcuId, so each call also writes that method's Debug lines.
bool EmbeddedMcuDatabase::Contains(std::uint16_t mcuId) const { return FindByMcuId(mcuId).has_value(); }

// A full copy of the table, in insertion order.
std::vector<McuInfo> EmbeddedMcuDatabase::GetAll() const { return entries_; }

std::vector<McuInfo> EmbeddedMcuDatabase::FindByFamily(const std::string& familyName) const {
  std::vector<McuInfo> found;
  // Keeps table order; a family with no entries gives an empty vector.
  std::ranges::copy_if(entries_, std::back_inserter(found),
                       [&](const McuInfo& m) { return m.familyName == familyName; });
  return found;
}

std::size_t EmbeddedMcuDatabase::Count() const { return entries_.size(); }

}  // namespace writer::domain
