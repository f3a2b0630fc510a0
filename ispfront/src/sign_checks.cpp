/*
 * Validates the file fields of a SignParamRecord before signing, verifying or programming. Each
 * check prints the first problem to stdout and returns false. Each accepted name is rewritten in
 * place as its absolute path under the given folder. CheckSignFiles runs the shared firmware and
 * signature-file step, then picks the key check by signature type and software mode.
 * CheckKeyFromFlashFiles stops after the shared step. Later checks read fields that earlier ones
 * have already replaced with absolute paths.
 */
#include "sign_checks.h"

#include <cstdio>

#include "command_line.h"
#include "fields.h"
#include "paths.h"

namespace ispfront {

namespace {

// Values of signAction and signType as the checks compare them. An action other than these two is
// refused by ResolveSigFile. Any type other than kHardware goes to the software-mode switch.
constexpr int kSign = 1;
constexpr int kVerify = 2;
constexpr int kSoftware = 1;
constexpr int kHardware = 2;

// A false from CopyToField is reported as a path too long for the field, and the message shows the
// whole path.
bool Store(char (&field)[vendor::kIspFieldChars], const std::string& path) {
  if (CopyToField(field, std::string_view(path))) return true;
  std::printf("Digital signature: path too long! %s\n", path.c_str());
  return false;
}

// A file that must be named and exist in (or relative to) the folder.
bool RequireFile(const std::string& folder, char (&field)[vendor::kIspFieldChars], const char* emptyMessage,
                 const char* missingMessage) {
  // CheckHwKeyFiles passes an empty emptyMessage, but it only calls with a non-empty field, so
  // that message is never printed.
  if (field[0] == '\0') {
    std::printf("%s", emptyMessage);
    return false;
  }
  // An absolute name stays as given; a relative one such as "k.key" becomes folder + "k.key",
  // normalised.
  const std::string joined = JoinPath(folder, field);
  if (!FileExists(joined)) {
    // missingMessage is a printf format whose one %s receives the joined path.
    std::printf(missingMessage, joined.c_str());
    return false;
  }
  // The field now holds the absolute path, so later steps and the library see that rather than the
  // name as typed.
  return Store(field, joined);
}

bool RequireSignKey(const std::string& folder, SignParamRecord& record) {
  return RequireFile(folder, record.signKeyFile, "Digital signature: Kvn external sign key file should not be empty!\n",
                     "Digital signature: Kvn external sign key file is not exist! %s\n");
}

// Steps shared by every check: what the type refuses, the firmware file and
// the signature file.
bool CheckFwAndSigFiles(const std::string& folder, SignParamRecord& record) {
  // The refusals by type come before any file access, so an unsupported combination is reported
  // even when its files are absent.
  if (record.signAction == kSign && record.signType == kSoftware && record.swMode == 1) {
    std::printf("Digital signature: Dorvik digital signature can not support sign function!\n");
    return false;
  }
  if (record.signAction == kVerify && record.signType == kHardware) {
    std::printf("Digital signature: Hw digital signature can not support verify function!\n");
    return false;
  }
  const std::string fw = JoinPath(folder, record.fwFile);
  // Only a hardware record with hwMode 1 may name a firmware file that does not exist; its path is
  // still resolved and stored.
  if (!FileExists(fw) && !(record.signType == kHardware && record.hwMode == 1)) {
    std::printf("Digital signature: fw file is not exist! %s\n", fw.c_str());
    return false;
  }
  // The signature file is resolved against the firmware path just stored. So signing without a
  // signature name gets "<absolute firmware path>.sig".
  return Store(record.fwFile, fw) && ResolveSigFile(folder, record.signAction, fw, record.sigFile);
}

}  // namespace

bool ResolveSigFile(const std::string& folder, int signAction, const std::string& fwPath,
                    char (&sigFile)[vendor::kIspFieldChars]) {
  std::string resolved;
  // Verifying needs a named, existing signature file; signing only needs a place to write.
  if (signAction == kVerify) {
    if (sigFile[0] == '\0') {
      std::printf("Digital signature: Signature file is missing!\n");
      return false;
    }
    resolved = JoinPath(folder, sigFile);
    if (!FileExists(resolved)) {
      std::printf("Digital signature: Signature file is not exist! %s\n", resolved.c_str());
      return false;
    }
  } else if (signAction == kSign) {
    // The signature is written there: it need not exist yet.
    resolved = sigFile[0] != '\0' ? JoinPath(folder, sigFile) : fwPath + ".sig";
  } else {
    std::printf("Digital signature: Digital signature action type illegal! %d\n", signAction);
    return false;
  }
  // Both actions end by storing the absolute path, which can still fail when the folder makes it
  // too long for the field.
  return Store(sigFile, resolved);
}

bool CheckVendorVerifyKeyFile(const std::string& folder, SignParamRecord& record) {
  return RequireFile(folder, record.verifyKeyFile, "Digital signature: Dorvik verify key file should not be empty!\n",
                     "Digital signature: Dorvik verify key file is not exist! %s\n");
}

bool ParseKeyPairIndex(SignParamRecord& record) {
  // With no key pair given, keyPairIndex keeps its value and the check passes.
  if (record.keyPair[0] == '\0') return true;
  std::int32_t index = 0;
  if (!ParseInteger(record.keyPair, index)) {
    std::printf("Digital signature: Kvn internal key pair value is illegal! --keypair %s \n", record.keyPair);
    return false;
  }
  // Only 0 to 4 are accepted: "3" stores 3, while "0x5" parses to 5 and is refused.
  if (index < 0 || index > 4) {
    std::printf("Digital signature: Kvn Key Pair out if range! --keypair %s\n", record.keyPair);
    return false;
  }
  record.keyPairIndex = index;
  return true;
}

bool CheckExternalKeyFiles(const std::string& folder, SignParamRecord& record) {
  // After the shared step only sign and verify remain. Signing needs the external sign key,
  // verifying the external verify key.
  if (record.signAction == kSign) return RequireSignKey(folder, record);
  return RequireFile(folder, record.verifyKeyFile,
                     "Digital signature: Kvn external verify key file should not be empty!\n",
                     "Digital signature: Kvn external verify key file is not exist! %s\n");
}

bool CheckExternalNextKeyFiles(const std::string& folder, SignParamRecord& record) {
  if (!RequireFile(folder, record.nextVerifyKeyFile,
                   "Digital signature: Kvn external next verify key file should not be empty!\n",
                   "Digital signature: Kvn external next verify key file is not exist! %s\n"))
    return false;
  // The next verify key is always required; the sign key is required only when signing.
  return record.signAction != kSign || RequireSignKey(folder, record);
}

bool CheckHwKeyFiles(const std::string& folder, SignParamRecord& record) {
  // The hardware sign key is optional: an empty field skips it, but a named one must exist.
  if (record.signKeyFile[0] != '\0' &&
      !RequireFile(folder, record.signKeyFile, "", "Digital signature: Kvn hw sign key file is not exist! %s\n"))
    return false;
  return RequireFile(folder, record.nextVerifyKeyFile,
                     "Digital signature: Kvn hw next verify key file should not be empty!\n",
                     "Digital signature: Kvn hw next verify key file is not exist! %s\n");
}

bool CheckKeyFromFlashFiles(const std::string& folder, SignParamRecord& record) {
  return CheckFwAndSigFiles(folder, record);
}

bool CheckSignFiles(const std::string& folder, SignParamRecord& record) {
  if (!CheckFwAndSigFiles(folder, record)) return false;
  // The hardware type ignores swMode entirely.
  if (record.signType == kHardware) return CheckHwKeyFiles(folder, record);
  switch (record.swMode) {
    case 1:
      return CheckVendorVerifyKeyFile(folder, record);
    case 2:
      return ParseKeyPairIndex(record);
    case 3:
      return CheckExternalKeyFiles(folder, record);
    case 4:
      return CheckExternalNextKeyFiles(folder, record);
    // Modes outside 1 to 4 need no key file beyond the firmware and signature files.
    default:
      return true;
  }
}

}  // namespace ispfront
