// The outside libraries of IspFront as the simulated PC answers for them:
// the ISP engine plug-in (IspEngine.dll) and the signature library
// (SignCheck.dll). The simulated modules keep nothing themselves, since
// IspFront unloads the engine after each action: every call, with a copy of
// the record it received, lands here, and the results come from here.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/export.h"

namespace sim {

struct IspLibraryCall {
  std::string library;                           // "IspEngine" or "SignCheck"
  std::string name;                              // the export, or "load" / "unload" (the module's attach and detach)
  std::vector<std::uint8_t> record;              // copy of the record received
  std::vector<const void*> pointers;             // SetIDev: the device; SetUIFunction: UI 1, UI 2, callback
  std::vector<std::int64_t> numbers;             // BankEraseFlash: index, count; GetMergeFwInfo: its integer
  std::optional<std::vector<std::uint8_t>> key;  // VerifySignatureExport: the key bytes, none for null
  std::wstring currentDirectory;                 // at load
};

class SIMPC_API IspLibraries {
 public:
  static IspLibraries& Get();

  // The result an export answers: engine exports 0 (success) and SignCheck's
  // 1 (signed, valid) unless set.
  void SetResult(std::string_view exportName, int result);
  int Result(std::string_view exportName) const;
  // What GetKeyFromFlash writes into the caller's key buffer (zero-padded).
  void SetFlashKey(std::vector<std::uint8_t> key);
  std::vector<std::uint8_t> FlashKey() const;

  void Record(IspLibraryCall call);
  std::vector<IspLibraryCall> Calls() const;
  std::vector<IspLibraryCall> CallsOf(std::string_view library) const;
  // Export names (and load/unload) in call order, "Library.Name".
  std::vector<std::string> Sequence() const;

  void Reset();

 private:
  IspLibraries() = default;
  mutable std::mutex mutex_;
  std::map<std::string, int, std::less<>> results_;
  std::vector<std::uint8_t> flashKey_;
  std::vector<IspLibraryCall> calls_;
};

}  // namespace sim
