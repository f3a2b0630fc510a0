/*
 * Scans words for long options in the getopt_long manner. Callers add LongOption entries, then
 * call GetOptLong until it answers -1. Each call either takes the next letter of a word begun with
 * a single dash, or, once that word is spent, moves skipped non-options behind the options taken
 * so far, finds the next word that begins with a dash and sends a double-dash word to
 * MatchLongOption. At the end OptInd() names the first non-option, and the words from there on are
 * the non-options.
 */
#include "cmd_line_parse.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace ispfront {

namespace {
// A lone "-" is not an option word, so it is skipped like any non-option.
bool IsOptionWord(const char* word) { return word[0] == '-' && word[1] != '\0'; }
}  // namespace

void VxQeCmdLindParse::AddOption(const LongOption& option) { options_.push_back(option); }

void VxQeCmdLindParse::PermuteArgs(char** argv) {
  // The skipped non-options run from firstNonopt_ to lastNonopt_, the options
  // taken after them up to optind_. Swap the shorter block with the far end
  // of the longer one until both are in place; each keeps its order.
  int bottom = firstNonopt_;
  const int middle = lastNonopt_;
  int top = optind_;
  while (top > middle && middle > bottom) {
    if (top - middle > middle - bottom) {
      const int len = middle - bottom;
      for (int i = 0; i < len; ++i) std::swap(argv[bottom + i], argv[top - len + i]);
      top -= len;
    } else {
      const int len = top - middle;
      for (int i = 0; i < len; ++i) std::swap(argv[bottom + i], argv[middle + i]);
      bottom += len;
    }
  }
  // With the words prog a b --x --y --z and the blocks 1–3 and 3–6, the words become prog --x --y
  // --z a b and the non-options sit at 4–6.
  firstNonopt_ += optind_ - lastNonopt_;
  lastNonopt_ = optind_;
}

int VxQeCmdLindParse::GetOptLong(int argc, char** argv, int* longIndex) {
  if (argc < 1) return -1;
  optarg_ = nullptr;

  const char* letters = optstring_.c_str();
  if (!initialized_) {
    // optind_ 0 asks for a fresh start at word 1; word 0 names the program.
    if (optind_ == 0) optind_ = 1;
    firstNonopt_ = lastNonopt_ = optind_;
    nextchar_ = nullptr;
    initialized_ = true;
  } else {
    if (*letters == '+' || *letters == '-') ++letters;
    if (*letters == ':') opterr_ = 0;
  }

  if (nextchar_ == nullptr || *nextchar_ == '\0') {
    if (lastNonopt_ > optind_) lastNonopt_ = optind_;
    if (firstNonopt_ > optind_) firstNonopt_ = optind_;

    // When options were taken after skipped non-options, they are swapped so all non-options lie
    // in one block ending at optind_; with none skipped, the empty block just moves up.
    if (firstNonopt_ != lastNonopt_ && lastNonopt_ != optind_) {
      PermuteArgs(argv);
    } else if (lastNonopt_ != optind_) {
      firstNonopt_ = optind_;
    }
    while (optind_ < argc && !IsOptionWord(argv[optind_])) ++optind_;
    lastNonopt_ = optind_;

    // The words after "--" are all non-options; "--" itself counts as taken, so it moves in front
    // of the skipped ones.
    if (optind_ != argc && std::strcmp(argv[optind_], "--") == 0) {
      ++optind_;
      if (firstNonopt_ != lastNonopt_ && lastNonopt_ != optind_) {
        PermuteArgs(argv);
      } else if (firstNonopt_ == lastNonopt_) {
        firstNonopt_ = optind_;
      }
      lastNonopt_ = argc;
      optind_ = argc;
    }

    if (optind_ == argc) {
      // The words from the next index on are the non-options, in order.
      if (firstNonopt_ != lastNonopt_) optind_ = firstNonopt_;
      return -1;
    }

    if (argv[optind_][1] == '-') {
      nextchar_ = argv[optind_] + 2;
      return MatchLongOption(argc, argv, longIndex);
    }
    nextchar_ = argv[optind_] + 1;
  }

  // Option letters: there are none, so each one is refused.
  const char c = *nextchar_++;
  // The word is done after its last letter, so the next call starts on the following word.
  if (*nextchar_ == '\0') ++optind_;
  if (opterr_) std::fprintf(stderr, "%s: invalid option -- '%c'\n", argv[0], c);
  optopt_ = static_cast<unsigned char>(c);
  return '?';
}

int VxQeCmdLindParse::MatchLongOption(int argc, char** argv, int* longIndex) {
  const char* const prefix = "--";
  const std::size_t nameLength = std::strcspn(nextchar_, "=");
  const char* const nameEnd = nextchar_ + nameLength;

  int found = -1;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    // An exact name wins at once, even when it is also the prefix of a longer name.
    if (std::strlen(options_[i].name) == nameLength && std::strncmp(options_[i].name, nextchar_, nameLength) == 0) {
      found = static_cast<int>(i);
      break;
    }
  }

  if (found < 0) {
    bool ambiguous = false;
    for (std::size_t i = 0; i < options_.size(); ++i) {
      const LongOption& p = options_[i];
      // Otherwise the name may be an abbreviation: with the entries erase and eraseall, --era
      // matches both and is refused, unless the two agree in argument kind, flag and value.
      if (std::strncmp(p.name, nextchar_, nameLength) != 0) continue;
      if (found < 0) {
        found = static_cast<int>(i);
        continue;
      }
      const LongOption& candidate = options_[static_cast<std::size_t>(found)];
      if (p.hasArg == candidate.hasArg && p.flag == candidate.flag && p.val == candidate.val) continue;
      if (opterr_) {
        if (!ambiguous)
          std::fprintf(stderr, "%s: command '%s%s' is ambiguous; possibilities: '%s%s'", argv[0], prefix, nextchar_,
                       prefix, candidate.name);
        std::fprintf(stderr, " '%s%s'\n", prefix, p.name);
      }
      ambiguous = true;
    }
    if (ambiguous) {
      nextchar_ += std::strlen(nextchar_);
      ++optind_;
      optopt_ = 0;
      return '?';
    }
  }

  if (found < 0) {
    if (opterr_) std::fprintf(stderr, "%s: unrecognized command '%s%s'\n", argv[0], prefix, nextchar_);
    nextchar_ = nullptr;
    ++optind_;
    optopt_ = 0;
    return '?';
  }

  const LongOption& option = options_[static_cast<std::size_t>(found)];
  // The option word is consumed before its argument is looked for, so a required argument is the
  // following word, whatever it begins with.
  ++optind_;
  nextchar_ = nullptr;
  if (*nameEnd == '=') {
    if (option.hasArg == kNoArgument) {
      if (opterr_) std::fprintf(stderr, "%s: option '%s%s' doesn't allow an argument\n", argv[0], prefix, option.name);
      optopt_ = option.val;
      return '?';
    }
    optarg_ = nameEnd + 1;
  } else if (option.hasArg == kRequiredArgument) {
    if (optind_ < argc) {
      optarg_ = argv[optind_++];
    } else {
      if (opterr_) std::fprintf(stderr, "%s: option '%s%s' requires an argument\n", argv[0], prefix, option.name);
      optopt_ = option.val;
      return optstring_.starts_with(':') ? ':' : '?';
    }
  }
  if (longIndex) *longIndex = found;
  if (option.flag) {
    *option.flag = option.val;
    return 0;
  }
  return option.val;
}

}  // namespace ispfront
