/*
 * Holds the command line's long options as one constexpr table and turns it into the parser's
 * entries. The small builders fill only the OptionSpec members that their kind uses.
 * LongOptionsFor gives the four flag kinds (command, sign type, version location, read/write) a
 * pointer into a flag variable of the caller's RawOptionValues, and gives every other entry a code
 * of kOptionCodeBase + its index. The parse loop maps either form back to a table index, so table
 * order is what both paths rely on. `raw` must outlive the entries, since they hold pointers into
 * it.
 */
#include "option_table.h"

#include <array>

namespace ispfront {

namespace {

using R = RawOptionValues;
using K = OptionKind;

// Each enumerated word is matched exactly, and its number is stored in the member that its Enum
// entry names.
constexpr EnumValue kEdpModes[] = {{"isp", 1}, {"readver", 2}};
constexpr EnumValue kInfoTypes[] = {{"qzscaler", 1}, {"qzfwname", 2}, {"qzmodelname", 3},
                                    {"qzhwcid", 4},  {"ulmohwid", 5}, {"ulmodeviceregion", 6}};
constexpr EnumValue kMergeInfoTypes[] = {{"qzfriends", 1}};
constexpr EnumValue kExtraCmdModes[] = {{"before", 1}, {"after", 2}, {"both", 3}, {"onlybefore", 4}, {"onlyafter", 5}};
constexpr EnumValue kMergeGenerations[] = {{"gen1", 1}, {"gen2", 2}};
constexpr EnumValue kFwDataModes[] = {{"standard", 0}, {"qzswsign", 1}};
constexpr EnumValue kUdiSendModes[] = {{"dvkbg", 1}};
constexpr EnumValue kUdModes[] = {
    {"dvkbgupdatenow", 0}, {"dvkbgsettime", 1}, {"dvkbgpowersaving", 2}, {"dvkbgnocable", 3}};
constexpr EnumValue kUdEvents[] = {{"reset", 0}, {"ispnext", 1}};
constexpr EnumValue kExtFwTypes[] = {{"monitor", 0},  {"usbhub", 1},   {"pd", 2},
                                     {"usbhubpd", 3}, {"pdusbhub", 4}, {"specbank", 5}};
constexpr EnumValue kFwUpdateModes[] = {{"uniupdate", 1}};

// The value is the bit that the parser stores into the command flag variable.
constexpr OptionSpec Command(const char* name, std::int32_t bit) { return {name, K::kCommand, bit}; }
constexpr OptionSpec Text(const char* name, std::string R::*text) { return {name, K::kText, 0, text}; }
// The value is written whole into the named member, not ORed.
constexpr OptionSpec Switch(const char* name, std::int32_t R::*number, std::int32_t value) {
  return {name, K::kSwitch, value, nullptr, number};
}
constexpr OptionSpec Location(const char* name, std::int32_t bit) { return {name, K::kVersionLocation, bit}; }
constexpr OptionSpec Fw(const char* name, std::int32_t index) { return {name, K::kFwFile, index}; }
constexpr OptionSpec Bank(const char* name, std::int32_t index) { return {name, K::kBank, index}; }
constexpr OptionSpec Enum(const char* name, std::int32_t R::*number, std::span<const EnumValue> values,
                          const char* refusal) {
  return {name, K::kEnum, 0, nullptr, number, values, refusal};
}

// senduserdefinedinfo and sendudi carry the same bit, so they are two spellings of one command.
// Each fwN sits just before its bankN, and each entry's place fixes its option code.
constexpr std::array kTable = {
    Command("verify", 0x1),
    Command("sign", 0x2),
    Command("erase", 0x4),
    Command("isp", 0x8),
    Command("ispuser", 0x10),
    Command("ispdiff", 0x20),
    Command("ispcopy", 0x40),
    Command("factoryisp", 0x10000),
    Command("recordver", 0x80),
    Command("srstatus", 0x100),
    Command("flashtype", 0x200),
    Command("readsr", 0x400),
    Command("writesr", 0x800),
    Command("readsafeguard", 0x1000),
    Command("writesafeguard", 0x2000),
    Command("resetmcu", 0x4000),
    Command("dumpflash", 0x8000),
    Command("getstatus", 0x20000),
    Command("userdefinedinfo", 0x40000),
    Command("edpisp", 0x80000),
    Command("enterispmode", 0x100000),
    Command("mergefwinfo", 0x200000),
    Command("senduserdefinedinfo", 0x400000),
    Command("sendudi", 0x400000),
    Command("i2cwrite", 0x800000),
    Command("getscalertype", 0x1000000),
    Command("bgupdatefw", 0x2000000),
    Command("fgupdatefw", 0x4000000),
    Command("ispextflash", 0x8000000),
    Command("bankerase", 0x10000000),
    Command("getprogramsetupinfo", 0x20000000),
    Command("getverifycopyresult", 0x40000000),
    Text("boot", &R::boot),
    Switch("newboot", &R::newBoot, 1),
    Switch("ispchannel", &R::ispChannel, 1),
    Switch("factory", &R::factoryMode, 2),
    OptionSpec{"sw", K::kSignType, 1},
    OptionSpec{"hw", K::kSignType, 2},
    Text("dsmode", &R::dsmode),
    Location("reg", 0x1),
    Location("ddcci", 0x2),
    Location("flash", 0x4),
    Location("fwbin", 0x8),
    Location("cmd", 0x10),
    Location("fwbincmd", 0x20),
    Location("copydiffer", 0x40),
    Location("userdefined", 0x80),
    Location("background", 0x100),
    Location("foreground", 0x200),
    Text("veraddr", &R::veraddr),
    Text("totalverlen", &R::totalverlen),
    Text("majorverlen", &R::majorverlen),
    Text("subverlen", &R::subverlen),
    Text("recordvermode", &R::recordvermode),
    Text("dumpaddr", &R::dumpaddr),
    Text("dumplen", &R::dumplen),
    Text("dumpname", &R::dumpname),
    Text("comm", &R::comm),
    Fw("fw", 0),
    Text("signfile", &R::signfile),
    Text("keypair", &R::keypair),
    Text("vkfile", &R::vkfile),
    Text("skfile", &R::skfile),
    Text("subcert", &R::subcert),
    Text("nextvkfile", &R::nextvkfile),
    Bank("bank", 0),
    Text("settingfile", &R::settingfile),
    Fw("fw1", 1),
    Bank("bank1", 1),
    Fw("fw2", 2),
    Bank("bank2", 2),
    Fw("fw3", 3),
    Bank("bank3", 3),
    Fw("fw4", 4),
    Bank("bank4", 4),
    Fw("fw5", 5),
    Bank("bank5", 5),
    Fw("fw6", 6),
    Bank("bank6", 6),
    Fw("fw7", 7),
    Bank("bank7", 7),
    Fw("fw8", 8),
    Bank("bank8", 8),
    Fw("fw9", 9),
    Bank("bank9", 9),
    Switch("comparever", &R::compareVersion, 1),
    Text("flagaddr", &R::flagaddr),
    Text("flagdata", &R::flagdata),
    Text("slave", &R::slave),
    OptionSpec{"searchfw", K::kSearchFw},
    Enum("edpmode", &R::edpMode, kEdpModes, "wrong edp isp mode!"),
    OptionSpec{"read", K::kReadWrite, 1},
    OptionSpec{"write", K::kReadWrite, 2},
    Text("writedata", &R::writedata),
    Switch("ddccicmd", &R::ddcciCmd, 1),
    Enum("infotype", &R::infoType, kInfoTypes, "wrong user defined info type!"),
    Enum("mergefwgen", &R::mergeGeneration, kMergeGenerations, "wrong merge info generation!"),
    Enum("mergeinfotype", &R::mergeInfoType, kMergeInfoTypes, "wrong user defined merge info type!"),
    Enum("sendextracmd", &R::extraCmdMode, kExtraCmdModes, "wrong send extra command mode!"),
    Enum("fwdatamode", &R::fwDataMode, kFwDataModes, "fw data mode invalid!\n"),
    Text("logpath", &R::logpath),
    Text("outputdir", &R::outputdir),
    Enum("sendudimode", &R::udiSendMode, kUdiSendModes, "wrong fw update fw mode!"),
    Enum("udmode", &R::userDefinedMode, kUdModes, "wrong user defined mode!"),
    OptionSpec{"udsettime", K::kSetTime},
    Text("datpath", &R::datpath),
    Enum("udevent", &R::userDefinedEvent, kUdEvents, "invalid user defined event\n"),
    Enum("extfwtype", &R::extFwType, kExtFwTypes, "invalid extend flash fw type\n"),
    Text("firstextflashsize", &R::firstextflashsize),
    Text("bankeraseindex", &R::bankeraseindex),
    Text("bankerasecount", &R::bankerasecount),
    Enum("fwupdatefwmode", &R::fwUpdateMode, kFwUpdateModes, "invalid fw update fw mode\n"),
    // Accepted and kept; nothing reads it.
    Switch("license", &R::license, 1),
    Text("padding", &R::padding),
};
// Pins the count that option_table.h promises. Codes run from 0x100 to 0x100 + 113 = 0x171, above
// any single-byte character such as '?', so they cannot be confused with the parser's own returns.
static_assert(kTable.size() == 114);

// There is one variable per flag kind. After a match it holds the last bit stored for that kind,
// and TakeOption ORs it into the matching mask.
std::int32_t* FlagOf(const OptionSpec& spec, RawOptionValues& raw) {
  switch (spec.kind) {
    case K::kCommand:
      return &raw.commandFlag;
    case K::kSignType:
      return &raw.signTypeFlag;
    case K::kVersionLocation:
      return &raw.versionLocationFlag;
    case K::kReadWrite:
      return &raw.readWriteFlag;
    default:
      return nullptr;
  }
}

bool TakesArgument(const OptionSpec& spec) {
  switch (spec.kind) {
    case K::kCommand:
    case K::kSignType:
    case K::kSwitch:
      return false;
    case K::kVersionLocation:
      // This checks the entry's value, so changing userdefined's bit in the table also means
      // changing it here; the same goes for write's value.
      return spec.value == 0x80;  // userdefined
    case K::kReadWrite:
      return spec.value == 2;  // write
    default:
      // File, bank, text, enum, searchfw and udsettime entries all need an argument.
      return true;
  }
}

}  // namespace

// A span over the static table, valid for the life of the program.
std::span<const OptionSpec> OptionTable() { return kTable; }

std::vector<LongOption> LongOptionsFor(RawOptionValues& raw) {
  std::vector<LongOption> options;
  options.reserve(kTable.size());
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    const OptionSpec& spec = kTable[i];
    std::int32_t* flag = FlagOf(spec, raw);
    // For example, "sign" (index 1) stores 0x2 through &commandFlag, while "boot" (index 32)
    // returns 0x100 + 32 = 0x120.
    options.push_back({spec.name, TakesArgument(spec) ? kRequiredArgument : kNoArgument, flag,
                       flag ? spec.value : kOptionCodeBase + static_cast<std::int32_t>(i)});
  }
  return options;
}

}  // namespace ispfront
