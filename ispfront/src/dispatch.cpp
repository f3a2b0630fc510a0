/*
 * Runs one parsed ISP request and reports it. Actions 1 and 2 go straight to SignCheck, loaded
 * from IspFront's folder; every other action loads PlugIn\IspEngine.dll from that folder through
 * EngineAction, which hands it the device and the UI callbacks, may verify the signature or
 * program boot code first, then calls the engine export the action number selects. When a step
 * resets the device under communication type 6, Reacquire swaps in the caller's fresh device
 * object. RunOperation prints Success! or the failure code in hex to wide standard output and
 * returns the code unchanged.
 */
#include "dispatch.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "engine_binding.h"
#include "sign_binding.h"

namespace ispfront {

namespace {

constexpr wchar_t kEngineName[] = L"PlugIn\\IspEngine.dll";
constexpr wchar_t kSignCheckName[] = L"SignCheck.dll";
constexpr int kReacquireCommType = 6;

// SignCheck is loaded while IspFront's folder is the current directory; the
// caller's current directory is put back, whatever its length.
bool LoadSignCheck(CVxSignVerify& sign, const CallState& call) {
  const std::wstring folder = call.moduleFolderPath.Wide();
  // A size of 0 asks for the length including the terminator; if the directory grew in between,
  // the second call answers a larger count and nothing is restored.
  std::wstring saved(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = saved.empty() ? 0 : GetCurrentDirectoryW(static_cast<DWORD>(saved.size()), saved.data());
  const bool haveSaved = length > 0 && length < saved.size();
  saved.resize(haveSaved ? length : 0);
  SetCurrentDirectoryW(folder.c_str());
  const bool loaded = sign.LoadSignDll(folder + kSignCheckName);
  // Put back whether or not the load succeeded.
  if (haveSaved) SetCurrentDirectoryW(saved.c_str());
  return loaded;
}

class EngineAction {
 public:
  EngineAction(const CallState& call, IspParamRecord* record, SignParamRecord* sign, void* device)
      : call_(call), record_(record), sign_(sign), device_(device) {}
  // Frees the engine on every return from Run, early failures included.
  ~EngineAction() { engine_.FreeEngine(); }
  EngineAction(const EngineAction&) = delete;
  EngineAction& operator=(const EngineAction&) = delete;

  int Run() {
    if (!engine_.LoadEngine(call_.moduleFolderPath.Wide() + kEngineName)) return kIspEngineUnavailable;
    engine_.CallSetIDev(device_);
    engine_.CallSetUIFunction(call_.ui1, call_.ui2, call_.reacquire);
    // factoryMode cannot be both 1 and 2, so at most one of these two steps runs before the
    // action.
    if (record_->factoryMode == 1 && record_->signatureType == 1) {
      if (const int result = CheckSignatureBeforeProgramming(); result != kIspSuccess) return result;
    }
    if (record_->newBoot == 1 && record_->factoryMode == 2 && record_->bootPath[0] != '\0') {
      if (const int result = ProgramBootCode(); result != kIspSuccess) return result;
    }
    return RunAction();
  }

 private:
  int CheckSignatureBeforeProgramming() {
    CVxSignVerify sign;
    if (!LoadSignCheck(sign, call_)) return kIspSignCheckUnavailable;
    std::uint8_t key[vendor::kIspKeyBytes] = {};
    // Sign mode 4 reads the key from flash through a copy whose bank list is cleared, leaving the
    // caller's record as it was; other modes verify with no key.
    const bool keyFromFlash = record_->swSignMode == 4;
    if (keyFromFlash) {
      std::unique_ptr<IspParamRecord> copy(new (std::nothrow) IspParamRecord(*record_));
      if (!copy) return kIspNoMemory;
      ClearBankList(*copy);
      std::printf("Get Key From Flash ...\n");
      std::fflush(stdout);
      if (const int result = engine_.CallGetKeyFromFlash(copy.get(), key); result != kIspSuccess) return result;
    }
    if (const int result = sign.CallVerifySignature(sign_, keyFromFlash ? key : nullptr); result != kIspSuccess)
      return result;
    return Reacquire();
  }

  int ProgramBootCode() {
    std::unique_ptr<IspSettings> boot(new (std::nothrow) IspSettings);
    std::unique_ptr<IspParamRecord> record(new (std::nothrow) IspParamRecord);
    if (!boot || !record) return kIspNoMemory;
    // A fresh record with action 4, the action RunAction also sends to CallIspFlash, carrying only
    // the boot file as file 0.
    ConstructIspParamRecord(*record);
    record->action = 4;
    boot->param = *record;
    SetFolder(*boot, call_.moduleFolderPath);
    BankMap banks;
    // A boot file that cannot be read must not be "programmed" as nothing.
    if (!AddFwFile(*boot, 0, record_->bootPath) || !BuildFwList(*boot, banks)) return kIspBootFileUnreadable;
    *record = boot->param;
    if (!FillBankList(record->banks, banks)) return kIspBootTooManyBanks;
    if (const int result = engine_.CallIspFlash(record.get()); result != kIspSuccess) return result;
    return Reacquire();
  }

  // With communication type 6 the device was reset: the caller hands a fresh one.
  int Reacquire() {
    // Only communication type 6 with both a callback and a device asks for a new device; otherwise
    // nothing changes.
    if (record_->commType != kReacquireCommType || !call_.reacquire || !device_) return kIspSuccess;
    void* fresh = call_.reacquire();
    if (!fresh) return kIspNoDevice;
    // device_ is replaced too, so a second re-acquire in the same call still sees a device.
    device_ = fresh;
    engine_.CallSetIDev(fresh);
    return kIspSuccess;
  }

  int RunAction() {
    IspParamRecord* r = record_;
    switch (r->action) {
      case 4:
      case 5:
      case 6:
      case 7:
      case 17:
      case 26:
      case 27:
      case 28:
        return engine_.CallIspFlash(r);
      case 3:
        return engine_.CallChipEraseFlash(r);
      case 8:
        return engine_.CallRecordFWVersion(r);
      case 15:
        return engine_.CallResetMCUExport(r);
      case 16:
        return engine_.CallDumpFlash(r);
      case 18:
        return engine_.CallGetFWInfo(r);
      case 19:
        return engine_.CallGetUserDefinedInfoFromDDCCI(r);
      case 20:
        return engine_.CallIspEeprom(r);
      case 21:
        return engine_.CallEnterISPModeExport(r);
      case 22:
        // Merge info is written when mergeDirection is 1 and read for any other value.
        return r->mergeDirection == 1 ? engine_.CallSetMergeFwInfo(r) : engine_.CallGetMergeFwInfo(r);
      case 23:
        return engine_.CallSendUserDefinedInfo(r);
      case 24:
        return engine_.CallI2CWriteExport(r);
      case 25:
        return engine_.CallGetScalerType(r);
      case 29:
        return engine_.CallBankEraseFlash(r->bankEraseIndex, r->bankEraseCount, r);
      case 30:
        return engine_.CallGetProgramSetupInfo(r);
      case 31:
        return engine_.CallGetVerifyCopyResult(r);
      default:
        return kIspSuccess;  // actions that run nothing
    }
  }

  const CallState& call_;
  IspParamRecord* record_;
  SignParamRecord* sign_;
  void* device_;
  CVxIsp engine_;
};

}  // namespace

int DispatchOperation(const CallState& call, IspParamRecord* record, SignParamRecord* sign, void* device) {
  // Verify (1) and sign (2) use SignCheck alone and never load IspEngine; verifying here passes no
  // key.
  if (record->action == 1 || record->action == 2) {
    CVxSignVerify signCheck;
    if (!LoadSignCheck(signCheck, call)) return kIspSignCheckUnavailable;
    return record->action == 1 ? signCheck.CallVerifySignature(sign, nullptr) : signCheck.CallSignFw(sign);
  }
  EngineAction action(call, record, sign, device);
  return action.Run();
}

int RunOperation(const CallState& call, IspParamRecord* record, SignParamRecord* sign, void* device) {
  const int result = DispatchOperation(call, record, sign, device);
  CVxQeString line;
  if (result == kIspSuccess) {
    line = L"Success!";
  } else {
    // A code of -1 prints in two's complement as Fail, Error code:0xFFFFFFFF!!, and
    // kIspEngineUnavailable prints as 0xD67.
    line.Format(L"Fail, Error code:0x%X!!", static_cast<unsigned>(result));
  }
  std::wcout << line.Text().GetString() << std::endl;
  return result;
}

}  // namespace ispfront
