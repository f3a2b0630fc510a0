/*
 * Parses a command line through the option table. ReadCommandLine splits a wide command line into
 * narrow words for ParseCommandLine. That function registers the table's entries, takes options
 * one at a time, and lets TakeOption store each one into a RawOptionValues or straight into the
 * settings (firmware files, banks, a searched firmware). The first refused option stops parsing
 * with 0; otherwise FinalizeSettings gives the result.
 */
#include "parse_command_line.h"

#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "finalize.h"
#include "fw_search.h"
#include "option_table.h"
#include "transform.h"

namespace ispfront {

namespace {

// The write data is kept only when this bit is the whole command mask, that is, when mergefwinfo
// is the only command seen so far.
constexpr std::int32_t kMergeFwInfoBit = 0x200000;

bool TakeEnum(const OptionSpec& spec, const char* text, RawOptionValues& raw) {
  for (const EnumValue& v : spec.values) {
    // strcmp makes the match exact and case-sensitive; any other word prints the refusal and
    // refuses the line.
    if (std::strcmp(v.text, text) == 0) {
      raw.*spec.number = v.value;
      return true;
    }
  }
  std::printf("%s", spec.refusal);
  return false;
}

// Two numbers 0 to 255 joined by ".".
bool TakeSetTime(const std::string& text, RawOptionValues& raw) {
  const auto pieces = SplitString(text, ".");
  std::int32_t bytes[2] = {};
  bool ok = pieces.size() == 2;
  // The loop stops at the first bad piece: "12.300" fails because 300 > 255, and "1.2.3" fails on
  // its three pieces.
  for (std::size_t i = 0; ok && i < 2; ++i) ok = ParseInteger(pieces[i], bytes[i]) && bytes[i] >= 0 && bytes[i] <= 255;
  if (!ok) {
    std::printf("Parameter illegal! --udtime %s \n", text.c_str());
    return false;
  }
  raw.setTime[0] = static_cast<std::uint8_t>(bytes[0]);
  raw.setTime[1] = static_cast<std::uint8_t>(bytes[1]);
  return true;
}

bool RunSearch(IspSettings& settings, const std::string& mode, RawOptionValues& raw) {
  std::string found;
  bool ok;
  if (mode == "userdefined") {
    ok = SearchFwByUserDefinedInfo(settings, found, raw.outputdir);
  } else if (mode == "auto") {
    ok = SearchFwAuto(settings, found);
  } else if (mode == "prefix") {
    ok = SearchFwByPrefix(settings, found, raw.settingfile);
  } else {
    std::printf("auto search fw parameter illegal!\n");
    return false;
  }
  if (!ok) return false;
  raw.fwPath = found;
  // The found file becomes firmware index 0, as if it had been given with --fw.
  return AddFwFile(settings, 0, found.c_str());
}

// What one option brings; false when it refuses the line.
bool TakeOption(IspSettings& settings, const OptionSpec& spec, const char* argument, RawOptionValues& raw) {
  const std::string text = argument ? argument : "";
  switch (spec.kind) {
    case OptionKind::kCommand:
    case OptionKind::kSignType:
    case OptionKind::kVersionLocation:
    case OptionKind::kReadWrite:
      // All four flag variables are ORed each time. Each one holds either zero or a bit that was
      // already ORed when it was stored, so only the current option adds a new bit.
      raw.commandMask |= raw.commandFlag;
      raw.signTypeMask |= raw.signTypeFlag;
      raw.versionLocationMask |= raw.versionLocationFlag;
      raw.readWriteMask |= raw.readWriteFlag;
      if (spec.kind == OptionKind::kVersionLocation && argument) raw.userDefinedModeText = text;
      if (spec.kind == OptionKind::kReadWrite && argument && raw.commandMask == kMergeFwInfoBit)
        raw.mergeWriteText = text;
      return true;
    case OptionKind::kFwFile:
      if (spec.value != 0) return AddFwFile(settings, spec.value, argument);
      raw.fwPath = text;
      raw.fwSeen = 1;
      // fw is refused after searchfw, and searchfw is refused after fw (below), so only the first
      // of the two that appears takes effect.
      return !raw.searchSeen && AddFwFile(settings, 0, argument);
    case OptionKind::kBank:
      return SetBankSpec(settings, spec.value, text, raw);
    case OptionKind::kSearchFw:
      raw.searchSeen = 1;
      if (raw.fwSeen) return false;
      raw.searchMode = text;
      return RunSearch(settings, text, raw);
    case OptionKind::kEnum:
      return TakeEnum(spec, text.c_str(), raw);
    case OptionKind::kSetTime:
      return TakeSetTime(text, raw);
    case OptionKind::kText:
      // The pointer to member writes the text into whichever raw field the entry names.
      raw.*spec.text = text;
      return true;
    case OptionKind::kSwitch:
      raw.*spec.number = spec.value;
      return true;
  }
  return true;
}

}  // namespace

int ParseCommandLine(IspSettings& settings, int argc, char** argv) {
  RawOptionValues raw;
  VxQeCmdLindParse parser;
  for (const LongOption& option : LongOptionsFor(raw)) parser.AddOption(option);
  const auto table = OptionTable();

  for (;;) {
    int index = -1;
    const int code = parser.GetOptLong(argc, argv, &index);
    if (code == -1) break;
    if (code == '?') {
      std::printf("illegal option ' %c '!\n", parser.OptOpt());
      // An unknown option is reported and skipped; it does not stop parsing.
      continue;
    }
    // Code 0 means a flag entry, found by its index; any other code is a table index plus the
    // base, so 0x120 gives entry 32.
    const int entry = code == 0 ? index : code - kOptionCodeBase;
    if (entry < 0 || entry >= static_cast<int>(table.size())) continue;
    if (!TakeOption(settings, table[static_cast<std::size_t>(entry)], parser.OptArg(), raw)) return 0;
  }

  // Leftover words are only printed; they do not refuse the line.
  if (parser.OptInd() < argc) {
    std::printf("non-option ARGV-elements: ");
    for (int i = parser.OptInd(); i < argc; ++i) std::printf("%s ", argv[i]);
    std::printf("\n");
  }
  return FinalizeSettings(settings, raw);
}

int ReadCommandLine(IspSettings& settings, std::wstring_view commandLine) {
  std::vector<std::string> words;
  // A failed split or more than kMaxWords words gives 0 before any option is parsed.
  if (!SplitCommandLine(ThreadAnsiFromWide(commandLine), words) || words.size() > kMaxWords) return 0;
  WordVector wordVector(std::move(words));
  return ParseCommandLine(settings, wordVector.Count(), wordVector.Words());
}

}  // namespace ispfront
