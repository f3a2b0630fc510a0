/*
 * Gives the AMD backend its display filter and its transfers through ADL. ExamineDisplay judges
 * one display of the adapter held in m_examined. It keeps only connected, mapped displays of that
 * adapter, records the display index, and then either takes that display at once
 * (MutiMonitorSelect 0) or lists it when the slave test passes. I2C-over-AUX transfers go through
 * DdcBlockAccess as a message of the slave and one or two sub-address bytes; reads send that
 * message and then a data phase carrying the slave alone. Native AUX transfers fill one
 * ADLDisplayNativeAUXChannelData record of at most 16 bytes.
 */
#include "amd_graphics.h"

#include <cstring>

#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"
#include "candidate_test.h"
#include "transfer_pause.h"

namespace {

// Both bits must be set: a display that is connected but not mapped is discarded.
constexpr int kConnectedAndMapped = ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED | ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED;
constexpr WORD kMostWriteBytes = 253;  // the message, slave and sub-address included, is at most 255 bytes
constexpr WORD kLongestPage = 255;     // the page length is one byte
// Reads of up to 258 bytes fit; Receive refuses longer ones.
constexpr std::size_t kReadBuffer = 258;
// The native record carries at most 16 data bytes.
constexpr WORD kMostNativeBytes = 16;

// Unknown codes give an empty prefix in the log line, and so does ADL_OK (0).
LPCWSTR AdlStatusText(int status) {
  switch (status) {
    case 4: return L"All OK, but need to wait.\n";
    case 3: return L"All OK, but need restart.\n";
    case 2: return L"All OK but need mode change.\n";
    case 1: return L"All OK, but with warning.\n";
    case -1: return L"Generic Error. Most likely one or more of the Escape calls to the driver failed!\n";
    case -2: return L"ADL not initialized.\n";
    case -3: return L"One of the parameter passed is invalid.\n";
    case -4: return L"One of the parameter size is invalid.\n";
    case -5: return L"Invalid ADL index passed.\n";
    case -6: return L"Invalid controller index passed.\n";
    case -7: return L"Invalid display index passed.\n";
    case -8: return L"Function not supported by the driver.\n";
    case -9: return L"Null Pointer error.\n";
    case -10: return L"Call can't be made due to disabled adapter.\n";
    case -11: return L"Invalid Callback.\n";
    case -12: return L"Display Resource conflict.\n";
    default: return L"";
  }
}

// One debug line per transfer; firstByte is only the first data byte, zero when nothing was
// written or received.
void LogTransfer(LPCWSTR channel, bool write, int status, DWORD address, WORD length, BYTE firstByte) {
  LPCWSTR direction = write ? L"Write" : L"Read";
  DebugLog(L"%s%s %s %s!!\n\n ADL_Status: %d\n\n Address: 0x%X\n\n %sSize: %d\n\n Data[0]: 0x%X", AdlStatusText(status),
           channel, direction, status == ADL_OK ? L"OK" : L"Fail", status, address, direction, length, firstByte);
}

void LogAdlI2COverAuxResult(bool write, int status, BYTE address, WORD length, BYTE firstByte) {
  LogTransfer(L"I2C Over AUX-CH", write, status, address, length, firstByte);
}

void LogAdlNativeAuxResult(bool write, int status, DWORD address, WORD length, BYTE firstByte) {
  LogTransfer(L"Native AUX-CH", write, status, address, length, firstByte);
}

}  // namespace

bool CAmdGraphics::SelectAUXDisplay() { return ChooseCandidate(*this, GRAPHICS_AMD, INTEL_SDK_IGCL); }

bool CAmdGraphics::SelectDeviceByIndex(int index) { return SelectCandidateByIndex(*this, index); }

CAmdGraphicsBase::AfterDisplay CAmdGraphics::ExamineDisplay(int j, const ADLDisplayInfo& display,
                                                            CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates) {
  DebugLog(L"iNumDisplays: 0x%X,  iDisplayType: 0x%X, iDisplayOutputType: 0x%X\n iDisplayConnector: 0x%X, "
           L"iDisplayInfoMask:0x%X, iDisplayInfoValue:0x%X\r\n",
           j, display.iDisplayType, display.iDisplayOutputType, display.iDisplayConnector, display.iDisplayInfoMask,
           display.iDisplayInfoValue);
  if ((display.iDisplayInfoValue & kConnectedAndMapped) != kConnectedAndMapped) {
    DebugLog(L"iNumDisplays: 0x%X,  iDisplayInfoValue:0x%X Discard\r\n", j, display.iDisplayInfoValue);
    return AfterDisplay::Next;
  }
  DebugLog(L"iNumDisplays: 0x%X, iDisplayInfoValue:0x%X Check Success \r\n", j, display.iDisplayInfoValue);
  const int adapter = m_examined.nAdapterIndex;
  const int logicalAdapter = display.displayID.iDisplayLogicalAdapterIndex;
  // A display reported for another logical adapter is skipped even when it is connected.
  if (logicalAdapter != adapter) {
    DebugLog(L"iNumDisplays: 0x%X, iAdapterIndex:0x%X, lpAdlDisplayInfo[j].displayID.iDisplayLogicalAdapterIndex "
             L":0x%X Discard\r\n",
             j, adapter, logicalAdapter);
    return AfterDisplay::Next;
  }
  DebugLog(L"iNumDisplays: 0x%X, iAdapterIndex:0x%X, lpAdlDisplayInfo[j].displayID.iDisplayLogicalAdapterIndex "
           L":0x%X Check Success\r\n",
           j, adapter, logicalAdapter);
  // Recorded before either outcome, so with TakeFirstAttachable m_examined already names this
  // display.
  m_examined.nDisplayIndex = display.displayID.iDisplayLogicalIndex;
  DebugLog(L"Find iNumDisplays: 0x%X, iAdapterIndex:0x%X, iDisplayIndex:0x%X", j, adapter, m_examined.nDisplayIndex);
  // Taking the first attachable display skips the slave test.
  if (g_CommOption.MutiMonitorSelect == 0) return AfterDisplay::TakeFirstAttachable;
  if (!IsCandidate()) return AfterDisplay::Next;
  STRUCT_AMD_GRAPHICS_DEVICE device = CandidateOf(display);
  device.strInfo.Format(L"Monitor Name:%s, DisplayManufacturerName:%s, Adapter ID:%d, DisplayID:%d",
                        static_cast<LPCWSTR>(device.strDisplayName), static_cast<LPCWSTR>(device.strManufacturerName),
                        device.nAdapterIndex, device.nDisplayIndex);
  candidates.AddTail(device);
  DebugLog(L"Add g_listAMDAttachedDevices, Info:%s", static_cast<LPCWSTR>(device.strInfo));
  return AfterDisplay::Next;
}

bool CAmdGraphics::IsCandidate() {
  static const SlaveProbeLines kLines{L"AMD graphic check slave:0x%02X ack", L"AMD graphic check extra slave:%02X"};
  return PassesCandidateTest(*this, kLines);
}

// A nonzero flag addresses the immediately attached device; otherwise no option is passed.
int CAmdGraphics::DdcOption() const {
  return g_CommOption.SendCmdToFirstBranchForAMD ? ADL_DDC_OPTION_SENDTOIMMEDIATEDEVICE : 0;
}

// The address message (its status ignored; none when the message is the
// slave alone), then the data phase that sends the slave and receives
// `length` bytes; they reach the caller only on success.
bool CAmdGraphics::Receive(BYTE* message, int messageLength, BYTE* buffer, WORD length, bool pause) {
  // Lengths above the 258-byte receive buffer are refused before anything is sent.
  if (length > kReadBuffer) return false;
  // A one-byte message, as in the current read, sends nothing before the data phase.
  if (messageLength > 1) DdcBlockAccess(DdcOption(), message, messageLength, nullptr, 0);
  BYTE receive[kReadBuffer] = {};
  // Only message[0], the slave, goes out in this phase, and length bytes come back in receive.
  const int status = DdcBlockAccess(DdcOption(), message, 1, receive, length);
  // The logged address is message[1]: the sub-address for a byte read, its high byte for a word
  // read, and 0 for a current read.
  LogAdlI2COverAuxResult(false, status, messageLength > 1 ? message[1] : 0, length, receive[0]);
  if (status != ADL_OK) return false;
  // Only the byte-address read pauses, and it does so before the copy.
  if (pause) PauseAfterSending();
  std::memcpy(buffer, receive, length);
  return true;
}

bool CAmdGraphics::AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  // Worked bound: 253 data bytes make a 255-byte message with slave and sub, and 254 is refused.
  if (length > kMostWriteBytes) return false;
  // The bytes after slave and sub start zeroed, so message[2] logs 0 for an empty write.
  BYTE message[kMostWriteBytes + 2] = {slave, sub};
  if (length) std::memcpy(message + 2, data, length);
  const int status = DdcBlockAccess(DdcOption(), message, length + 2, nullptr, 0);
  LogAdlI2COverAuxResult(true, status, sub, length, message[2]);
  if (status != ADL_OK) return false;
  // The byte-address write pauses after success; the word write below does not.
  PauseAfterSending();
  return true;
}

bool CAmdGraphics::AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  BYTE message[2] = {slave, sub};
  return Receive(message, 2, buffer, length, true);
}

bool CAmdGraphics::AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  // Up to 255 data bytes, so the message with the slave and two sub bytes reaches 258.
  if (length > kLongestPage) return false;
  BYTE message[3 + kLongestPage] = {slave, HIBYTE(sub), LOBYTE(sub)};
  if (length) std::memcpy(message + 3, data, length);
  const int status = DdcBlockAccess(DdcOption(), message, length + 3, nullptr, 0);
  // The address logged is the sub-address's high byte.
  LogAdlI2COverAuxResult(true, status, message[1], length, message[3]);
  return status == ADL_OK;
}

bool CAmdGraphics::AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  BYTE message[3] = {slave, HIBYTE(sub), LOBYTE(sub)};
  return Receive(message, 3, buffer, length, false);
}

// The message is the slave alone, so no address phase comes before the read.
bool CAmdGraphics::AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) {
  return Receive(&slave, 1, buffer, length, false);
}

bool CAmdGraphics::AmdNativeWrite(DWORD address, const BYTE* data, WORD length) {
  if (length > kMostNativeBytes) return false;
  ADLDisplayNativeAUXChannelData record{};
  record.iSize = sizeof record;
  record.iCommand = g_CommOption.SendCmdToFirstBranchForAMD ? ADL_NATIVE_AUX_WRITE_IMMEDIATE : ADL_NATIVE_AUX_WRITE;
  record.iAddress = static_cast<int>(address);
  record.iDataSize = length;
  if (length) std::memcpy(record.cData, data, length);
  const int status = NativeAuxAccess(record);
  // The record starts zeroed, so an empty write logs 0 as its first byte.
  LogAdlNativeAuxResult(true, status, address, length, record.cData[0]);
  return status == ADL_OK;
}

bool CAmdGraphics::AmdNativeRead(DWORD address, BYTE* buffer, WORD length) {
  if (length > kMostNativeBytes) return false;
  ADLDisplayNativeAUXChannelData record{};
  record.iSize = sizeof record;
  record.iCommand = g_CommOption.SendCmdToFirstBranchForAMD > 0 ? ADL_NATIVE_AUX_READ_IMMEDIATE : ADL_NATIVE_AUX_READ;
  record.iAddress = static_cast<int>(address);
  record.iDataSize = length;
  // The bytes read are taken from record.cData and copied only on ADL_OK, and not at all for
  // length 0.
  const int status = NativeAuxAccess(record);
  LogAdlNativeAuxResult(false, status, address, length, record.cData[0]);
  if (status != ADL_OK) return false;
  if (length) std::memcpy(buffer, record.cData, length);
  return true;
}
