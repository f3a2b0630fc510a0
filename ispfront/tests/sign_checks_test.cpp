// The signature and key-file checks, through whole command lines.
#include <gtest/gtest.h>

#include "parse_support.h"

namespace ispfront {
namespace {

using ispfront_test::ParseLine;
using ispfront_test::Scratch;

// One row of the table: the files written into the scratch folder before parsing, the options
// placed after "tool", the expected parse result (1 when the line is accepted, 0 when it is
// refused) and the exact text expected on standard output.
struct SignCase {
  const char* name;
  std::vector<std::wstring> files;  // present in IspFront's folder
  const char* options;
  int result;
  const char* out;  // {folder} is IspFront's folder with its backslash
};
// Lets gtest print a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const SignCase& c, std::ostream* os) { *os << c.name; }

class SignatureChecks : public ::testing::TestWithParam<SignCase> {};

// Each row expects only one message, so a line that breaks several checks pins which check runs
// first; SignWithVendorKeyRefusedFirst writes no firmware file yet must fail on the mode, not on
// the missing file.
TEST_P(SignatureChecks, NameTheFirstProblem) {
  Scratch folder;
  // Only the presence of a file matters to these checks, so every file gets the same one-byte
  // content.
  for (const auto& file : GetParam().files) folder.Write(file, "k");
  const auto parsed = ParseLine(std::string("tool ") + GetParam().options, folder);
  std::string out = GetParam().out;
  // Replaces each "{folder}" (8 characters) with the scratch folder and its trailing backslash, so
  // "not exist! {folder}a.bin" becomes the full path the parser built.
  for (std::size_t at; (at = out.find("{folder}")) != std::string::npos;) out.replace(at, 8, folder.Folder());
  // Standard output is compared whole, so spacing counts: KeyPairNoNumber expects a space before
  // its newline.
  EXPECT_EQ(parsed.output.out, out);
  EXPECT_EQ(parsed.result, GetParam().result);
}

// File sets shared by many rows: the firmware alone, or the firmware with its signature file.
const std::vector<std::wstring> kFw = {L"a.bin"};
const std::vector<std::wstring> kFwSig = {L"a.bin", L"a.sig"};

// Test names come from each row's name, so names must be unique and usable as gtest identifiers.
// Accepted rows expect empty standard output. HardwareModeOneNeedsNoFirmwareFile writes only "n"
// and is still accepted, while KeyFromFlashChecksNoKeyFile and FactoryProgrammingChecksNoFile are
// accepted with no key file.
INSTANTIATE_TEST_SUITE_P(
    Signature, SignatureChecks,
    ::testing::Values(
        SignCase{"SignWithVendorKeyRefusedFirst",
                 {},
                 "--sign --sw --dsmode 1 --fw a.bin",
                 0,
                 "Digital signature: Dorvik digital signature can not support sign function!\n"},
        SignCase{"VerifyHardwareRefused",
                 {},
                 "--verify --hw --fw a.bin",
                 0,
                 "Digital signature: Hw digital signature can not support verify function!\n"},
        SignCase{"FirmwareMissing",
                 {},
                 "--sign --sw --fw a.bin",
                 0,
                 "Digital signature: fw file is not exist! {folder}a.bin\n"},
        SignCase{"VerifyWithoutSignatureFile", kFw, "--verify --sw --fw a.bin", 0,
                 "Digital signature: Signature file is missing!\n"},
        SignCase{"VerifySignatureFileMissing", kFw, "--verify --sw --fw a.bin --signfile a.sig", 0,
                 "Digital signature: Signature file is not exist! {folder}a.sig\n"},
        SignCase{"VendorVerifyKeyNotGiven", kFwSig, "--verify --sw --dsmode 1 --fw a.bin --signfile a.sig", 0,
                 "Digital signature: Dorvik verify key file should not be empty!\n"},
        SignCase{"VendorVerifyKeyMissing", kFwSig, "--verify --sw --dsmode 1 --fw a.bin --signfile a.sig --vkfile v", 0,
                 "Digital signature: Dorvik verify key file is not exist! {folder}v\n"},
        SignCase{"KeyPairEmptyIsIndexZero", kFw, "--sign --sw --dsmode 2 --fw a.bin", 1, ""},
        SignCase{"KeyPairOutOfRange", kFw, "--sign --sw --dsmode 2 --fw a.bin --keypair 5", 0,
                 "Digital signature: Kvn Key Pair out if range! --keypair 5\n"},
        SignCase{"KeyPairNegative", kFw, "--sign --sw --dsmode 2 --fw a.bin --keypair -1", 0,
                 "Digital signature: Kvn Key Pair out if range! --keypair -1\n"},
        SignCase{"KeyPairNoNumber", kFw, "--sign --sw --dsmode 2 --fw a.bin --keypair two", 0,
                 "Digital signature: Kvn internal key pair value is illegal! --keypair two \n"},
        SignCase{"ExternalSignKeyNotGiven", kFw, "--sign --sw --dsmode 3 --fw a.bin", 0,
                 "Digital signature: Kvn external sign key file should not be empty!\n"},
        SignCase{"ExternalSignKeyMissing", kFw, "--sign --sw --dsmode 3 --fw a.bin --skfile s", 0,
                 "Digital signature: Kvn external sign key file is not exist! {folder}s\n"},
        SignCase{"ExternalVerifyKeyForProgramming", kFwSig, "--isp --sw --dsmode 3 --fw a.bin --signfile a.sig", 0,
                 "Digital signature: Kvn external verify key file should not be empty!\n"},
        SignCase{"ExternalVerifyKeyMissing", kFwSig, "--verify --sw --dsmode 3 --fw a.bin --signfile a.sig --vkfile v",
                 0, "Digital signature: Kvn external verify key file is not exist! {folder}v\n"},
        SignCase{"NextVerifyKeyNotGiven", kFw, "--sign --sw --dsmode 4 --fw a.bin --skfile s", 0,
                 "Digital signature: Kvn external next verify key file should not be empty!\n"},
        SignCase{"NextVerifyKeyThenSignKey",
                 {L"a.bin", L"n"},
                 "--sign --sw --dsmode 4 --fw a.bin --nextvkfile n",
                 0,
                 "Digital signature: Kvn external sign key file should not be empty!\n"},
        SignCase{"NextVerifyKeyMissing", kFw, "--sign --sw --dsmode 4 --fw a.bin --nextvkfile n", 0,
                 "Digital signature: Kvn external next verify key file is not exist! {folder}n\n"},
        SignCase{"KeyFromFlashChecksNoKeyFile", kFwSig, "--isp --sw --dsmode 4 --fw a.bin --signfile a.sig", 1, ""},
        SignCase{"FactoryProgrammingChecksNoFile", kFw, "--isp --sw --dsmode 3 --factory --fw a.bin", 1, ""},
        SignCase{"HardwareSignKeyMissing", kFw, "--sign --hw --fw a.bin --skfile s", 0,
                 "Digital signature: Kvn hw sign key file is not exist! {folder}s\n"},
        SignCase{"HardwareNextVerifyKeyNotGiven", kFw, "--sign --hw --fw a.bin", 0,
                 "Digital signature: Kvn hw next verify key file should not be empty!\n"},
        SignCase{"HardwareNextVerifyKeyMissing", kFw, "--sign --hw --fw a.bin --nextvkfile n", 0,
                 "Digital signature: Kvn hw next verify key file is not exist! {folder}n\n"},
        SignCase{
            "HardwareModeOneNeedsNoFirmwareFile", {L"n"}, "--sign --hw --dsmode 1 --fw a.bin --nextvkfile n", 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no --signfile, signing names the signature by adding ".sig" to the firmware path. Here,
// --sign stores signAction 1 and --sw stores signType 1. ASSERT stops the test before Sign() is
// read from a refused parse.
TEST(Signature, SigningWritesBesideTheFirmwareByDefault) {
  Scratch folder;
  folder.Write(L"a.bin", "x");
  const auto parsed = ParseLine("tool --sign --sw --fw a.bin", folder);
  ASSERT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.Sign().signAction, 1);
  EXPECT_EQ(parsed.Sign().signType, 1);
  EXPECT_EQ(std::string(parsed.Sign().fwFile), folder.Folder() + "a.bin");
  EXPECT_EQ(std::string(parsed.Sign().sigFile), folder.Folder() + "a.bin.sig");
}

// The relative "sub\\a.bin" is joined to the tool's folder as written, and the line is accepted
// even though that subfolder was never made.
TEST(Signature, HardwareModeOneStoresTheJoinedFirmwarePath) {
  Scratch folder;
  folder.Write(L"n", "x");
  const auto parsed =
      ParseLine("tool --sign --hw --dsmode 1 --fw sub\\a.bin --nextvkfile n --signfile out.sig", folder);
  ASSERT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.Sign().hwMode, 1);
  EXPECT_EQ(std::string(parsed.Sign().fwFile), folder.Folder() + "sub\\a.bin");
  EXPECT_EQ(std::string(parsed.Sign().sigFile), folder.Folder() + "out.sig");
  EXPECT_EQ(std::string(parsed.Sign().nextVerifyKeyFile), folder.Folder() + "n");
}

// v.key exists at first only in the current directory, so the first parse must be refused with a
// path in the tool's folder. After v.key is written there, the same line is accepted.
TEST(Signature, KeyFilesAreFoundInIspFrontsFolderNotTheCurrentDirectory) {
  Scratch folder(L".front");
  Scratch current(L".current");
  for (const auto* dir : {&folder, &current}) {
    dir->Write(L"a.bin", "x");
    dir->Write(L"a.sig", "x");
  }
  current.Write(L"v.key", "x");
  // The current directory is restored before any ASSERT can return early, so later tests do not
  // run in the scratch folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(platform::HostPath(current.Path()));
  const std::string line = "tool --verify --sw --dsmode 3 --fw a.bin --signfile a.sig --vkfile v.key";
  const auto refused = ParseLine(line, folder);
  folder.Write(L"v.key", "x");
  const auto accepted = ParseLine(line, folder);
  std::filesystem::current_path(previous);

  EXPECT_EQ(refused.result, 0);
  EXPECT_EQ(refused.output.out,
            "Digital signature: Kvn external verify key file is not exist! " + folder.Folder() + "v.key\n");
  ASSERT_EQ(accepted.result, 1);
  EXPECT_EQ(std::string(accepted.Sign().verifyKeyFile), folder.Folder() + "v.key");
  EXPECT_EQ(std::string(accepted.Sign().sigFile), folder.Folder() + "a.sig");
  // --verify stores signAction 2, against 1 for --sign above.
  EXPECT_EQ(accepted.Sign().signAction, 2);
}

// --keypair takes the hexadecimal "0x4" as index 4 and keeps the text exactly as given.
TEST(Signature, KeyPairIndexIsStored) {
  Scratch folder;
  folder.Write(L"a.bin", "x");
  const auto parsed = ParseLine("tool --sign --sw --dsmode 2 --fw a.bin --keypair 0x4", folder);
  ASSERT_EQ(parsed.result, 1);
  EXPECT_EQ(parsed.Sign().keyPairIndex, 4);
  EXPECT_STREQ(parsed.Sign().keyPair, "0x4");
}

}  // namespace
}  // namespace ispfront
