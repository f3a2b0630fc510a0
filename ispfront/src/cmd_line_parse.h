// The long-option parser: the getopt_long model with argument permutation,
// its state in the object, so nothing survives a parse. Word 0 is never
// examined; it names the program in the messages, which go to stderr.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ispfront {

enum ArgumentKind : std::int32_t { kNoArgument = 0, kRequiredArgument = 1, kOptionalArgument = 2 };

struct LongOption {
  const char* name;
  std::int32_t hasArg;
  std::int32_t* flag;  // when set, the value is stored here and 0 returned
  std::int32_t val;
};

class VxQeCmdLindParse {
 public:
  VxQeCmdLindParse() = default;
  VxQeCmdLindParse(const VxQeCmdLindParse&) = delete;
  VxQeCmdLindParse& operator=(const VxQeCmdLindParse&) = delete;
  virtual ~VxQeCmdLindParse() = default;

  void AddOption(const LongOption& option);

  // The next option's code: the entry's value (or 0 for an entry with a
  // flag), '?' after an error, -1 when the options are over. `longIndex`
  // receives the table index of a matched entry.
  int GetOptLong(int argc, char** argv, int* longIndex = nullptr);

  const char* OptArg() const { return optarg_; }
  int OptInd() const { return optind_; }
  int OptOpt() const { return optopt_; }

 private:
  int MatchLongOption(int argc, char** argv, int* longIndex);
  void PermuteArgs(char** argv);

  std::vector<LongOption> options_;
  std::string optstring_;
  int optind_ = 1;
  int opterr_ = 1;
  int optopt_ = '?';
  const char* optarg_ = nullptr;
  char* nextchar_ = nullptr;
  int firstNonopt_ = 1;
  int lastNonopt_ = 1;
  bool initialized_ = false;
};

}  // namespace ispfront
