/*
 * Tells whether a candidate display belongs to the scaler maker by reading DPCD bytes through the
 * backend's NativeRead. One check compares the 3-byte sink and branch OUIs with kScalerMakerOui.
 * The other compares a run of bytes starting at an address from the options with the hex string
 * given there. Both log the bytes they read.
 */
#include "dpcd_checks.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "comm/comm_option.h"
#include "comm/isp_log.h"

namespace {

constexpr DWORD kSinkOui = 0x400;
constexpr DWORD kBranchOui = 0x500;
constexpr int kMostSpecificBytes = 16;

bool IsMakerOui(const BYTE (&oui)[3]) { return std::memcmp(oui, kScalerMakerOui, sizeof oui) == 0; }

bool Fail() {
  DebugLog(L"CheckSpecifyDPCD Fail");
  return false;
}

}  // namespace

bool CheckDpcdOuiTable(IGraphicsBackend& backend) {
  const int branchOnly = g_CommOption.CheckBranchOUIOnly;
  BYTE oui[3] = {};
  bool sinkEmpty = false;
  if (backend.NativeRead(kSinkOui, oui, sizeof oui)) {
    // With CheckBranchOUIOnly 0 a matching sink OUI is enough, and the branch OUI is never read.
    if (branchOnly == 0 && IsMakerOui(oui)) {
      DebugLog(L"Check DPCD table 0x400 success, dpcd value: %02X, %02X, %02X", oui[0], oui[1], oui[2]);
      return true;
    }
    // Set only after a successful read, so a failed sink read counts as not empty and then fails
    // CheckBranchOUIOnly 1.
    sinkEmpty = oui[0] == 0 && oui[1] == 0 && oui[2] == 0;
  }
  DebugLog(L"Check DPCD table 0x400 fail, dpcd value: %02X, %02X, %02X", oui[0], oui[1], oui[2]);

  // Cleared so that a failed branch read logs zeros, not the sink bytes.
  std::memset(oui, 0, sizeof oui);
  if (backend.NativeRead(kBranchOui, oui, sizeof oui) && IsMakerOui(oui))
    return branchOnly == 1 ? sinkEmpty : true;
  DebugLog(L"Check DPCD table 0x500 fail, dpcd value: %02X, %02X, %02X", oui[0], oui[1], oui[2]);
  return false;
}

bool CheckSpecifyDPCD(IGraphicsBackend& backend) {
  CString digits = g_CommOption.SPDPCDData;
  if (digits.IsEmpty()) return Fail();
  digits.Trim();
  digits.Remove(L' ');
  digits.Remove(L',');
  if (digits.GetLength() % 2) return Fail();

  // For example "4B 56,4E" becomes "4B564E": six digits, three bytes. A string of more than 32
  // digits compares only its first 16 bytes.
  const int count = std::min(digits.GetLength() / 2, kMostSpecificBytes);
  std::vector<BYTE> expected(static_cast<std::size_t>(count));
  std::vector<BYTE> read(static_cast<std::size_t>(count));
  if (!backend.NativeRead(static_cast<DWORD>(g_CommOption.SPDPCDStartAddr), read.data(), static_cast<WORD>(count)))
    return false;

  g_strLogMessage.Empty();
  for (int i = 0; i < count; ++i) {
    expected[i] = static_cast<BYTE>(std::wcstol(digits.Mid(2 * i, 2), nullptr, 16));
    if (DebugLogEnabled()) g_strLogMessage.AppendFormat(L"%d:S-%X,R-%X\uFF1B", i, expected[i], read[i]);
  }
  LogIfEnabled(g_strLogFilePath, g_strLogMessage);
  // Byte-for-byte comparison; both vectors hold count bytes.
  if (expected != read) return Fail();
  DebugLog(L"CheckSpecifyDPCD Success");
  return true;
}
