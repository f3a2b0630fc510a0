// IspFront's command line as its exports take it: the input (UTF-8) is the
// wide line, split, parsed and checked into the two records, with IspFront's
// folder a scratch folder that holds a firmware file and the settings files
// the firmware search reads. An accepted line must leave records the outside
// libraries can read: every text ends within its field, the bank list within
// its table and in ascending order.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "check.h"
#include "isp_settings.h"
#include "parse_command_line.h"
#include "scratch.h"
#include "platform/code_page_text.h"

namespace {

template <std::size_t N>
bool Ends(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}
template <std::size_t N>
bool Ends(const wchar_t (&field)[N]) {
  return std::wmemchr(field, 0, N) != nullptr;
}

void CheckRecords(const ispfront::IspParamRecord& r, const ispfront::SignParamRecord& s) {
  FUZZ_CHECK(Ends(r.dumpName) && Ends(r.settingFile) && Ends(r.logPath) && Ends(r.outputDir) && Ends(r.dataPath) &&
             Ends(r.bootPath));
  FUZZ_CHECK(Ends(s.fwFile) && Ends(s.sigFile) && Ends(s.keyPair) && Ends(s.verifyKeyFile) && Ends(s.signKeyFile) &&
             Ends(s.subCert) && Ends(s.nextVerifyKeyFile));
  FUZZ_CHECK(r.banks.count >= 0 && r.banks.count <= vendor::kIspMaxBanks);
  for (int i = 0; i < r.banks.count; ++i) {
    FUZZ_CHECK(Ends(r.banks.entries[i].path));
    FUZZ_CHECK(i == 0 || r.banks.bankNumbers[i - 1] < r.banks.bankNumbers[i]);
  }
  FUZZ_CHECK(r.userFlagCount >= 0 && r.userFlagCount <= vendor::kIspUserFlagBytes);
  FUZZ_CHECK(r.mergeWriteCount >= 0 && r.mergeWriteCount <= vendor::kIspMergeBytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // 70000 bytes: two banks of 64 KiB, the second short.
  fuzz::WriteScratchFile("isp/a.bin", std::string(70000, '\x5A'));
  fuzz::WriteScratchFile("isp/b.bin", std::string(100, '\x01'));
  fuzz::WriteScratchFile("isp/IspSetting.ini", "[ISP_Fw]\nstrFwPrefix=a\n");
  fuzz::WriteScratchFile("isp/IspUserDefined.txt", "[UserDefinedInfo]\nModelName=a\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::wstring folder = fuzz::ScratchPath("isp\\");
  // A fresh settings object for each input, as each call makes one, in
  // memory kept for the whole run: allocated anew, its records (over half a
  // megabyte, mostly the bank table) would be mapped, faulted in and
  // unmapped for every input.
  alignas(ispfront::IspSettings) static std::byte storage[sizeof(ispfront::IspSettings)];
  const std::unique_ptr<ispfront::IspSettings, void (*)(ispfront::IspSettings*)> settings(
      new (storage) ispfront::IspSettings, std::destroy_at<ispfront::IspSettings>);
  const std::wstring line = platform::ToWide(std::string_view(reinterpret_cast<const char*>(data), size), CP_UTF8);
  ispfront::SetFolder(*settings, ispfront::CVxQeString(folder));
  if (ispfront::ReadCommandLine(*settings, line)) CheckRecords(settings->param, settings->sign);
  return 0;
}
