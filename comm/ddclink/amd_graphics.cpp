/*
 * Carries I2C over a display's DDC lines with the driver's DDC block access. ExamineDisplay
 * filters each display of the adapter. It then either stops at the first fit or probes the display
 * for an answering slave and adds it as a candidate. The write forms lay slave, sub-address and
 * data into one message for Send. The read forms hand their address message to Receive, which
 * sends it, waits 2 ms, then sends the slave byte alone and collects the reply.
 */
#include "amd_graphics.h"

#include <cstring>

#include "comm/candidate_list.h"
#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"

namespace {

constexpr int kMessageBuffer = 131;
constexpr int kReceiveBuffer = 130;

bool IsHdmi(int connector) {
  return connector == ADL_DISPLAY_CONTYPE_HDMI_TYPE_A || connector == ADL_DISPLAY_CONTYPE_HDMI_TYPE_B;
}

// Two milliseconds on the high-resolution performance counter, between a
// read's address message and its data message.
void WaitTwoMilliseconds() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER start{};
  LARGE_INTEGER now{};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  // The threshold is in counter ticks; a 10,000,000 Hz counter loops until more than 20,000 ticks
  // have passed.
  do {
    QueryPerformanceCounter(&now);
  } while (now.QuadPart - start.QuadPart <= frequency.QuadPart * 2 / 1000);
}

}  // namespace

bool CAmdGraphics::SelectAUXDisplay() { return ChooseCandidateSimply(*this, GRAPHICS_AMD, INTEL_SDK_IGCL); }

CString CAmdGraphics::SelectionLine(int index) const {
  CString line;
  // With no device at this index the line stays empty.
  if (const STRUCT_AMD_GRAPHICS_DEVICE* device = CandidateAt(g_listAMDAttachedDevices, index))
    line.Format(L"Monitor Name:%s, Adapter ID:%d, DisplayID:%d", static_cast<LPCWSTR>(device->strDisplayName),
                device->nAdapterIndex, device->nDisplayIndex);
  return line;
}

CAmdGraphicsBase::AfterDisplay CAmdGraphics::ExamineDisplay(int j, const ADLDisplayInfo& display,
                                                            CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates) {
  const int adapter = m_examined.nAdapterIndex;
  const int logicalAdapter = display.displayID.iDisplayLogicalAdapterIndex;
  DebugLog(L"---iNumDisplays: 0x%X, iAdapterIndex:0x%X, lpAdlDisplayInfo[%d].displayID.iDisplayLogicalAdapterIndex "
           L":0x%X,lpAdlDisplayInfo[%d].iDisplayConnector:%d---",
           j, adapter, j, logicalAdapter, j, display.iDisplayConnector);
  // Displays without the mapped flag are skipped.
  if (!(display.iDisplayInfoValue & ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED)) return AfterDisplay::Next;
  // A display reported under a different logical adapter is discarded in this adapter's pass.
  if (logicalAdapter != adapter) {
    DebugLog(L"iNumDisplays: 0x%X iAdapterIndex:%d not equal to displayID.iDisplayLogicalAdapterIndex :0x%X "
             L"Discard\r\n",
             j, adapter, logicalAdapter);
    return AfterDisplay::Next;
  }
  if (g_CommOption.OnlyDetectHDMI) {
    DebugLog(L"Amd Only Detect HDMI Connector Type, Current ConnectorType:%d, Target Conntector Type:%d and %d",
             display.iDisplayConnector, ADL_DISPLAY_CONTYPE_HDMI_TYPE_A, ADL_DISPLAY_CONTYPE_HDMI_TYPE_B);
    if (!IsHdmi(display.iDisplayConnector)) {
      DebugLog(L"Not Target Conntector Type Skip");
      return AfterDisplay::Next;
    }
    DebugLog(L"Target Conntector Type");
  }
  // The display index is recorded before either branch, so the first-fit return already carries
  // it.
  m_examined.nDisplayIndex = display.displayID.iDisplayLogicalIndex;
  // MutiMonitorSelect 0 takes this display without probing; any other value probes it and keeps
  // scanning.
  if (g_CommOption.MutiMonitorSelect == 0) return AfterDisplay::TakeFirstAttachable;
  ProbeAndAdd(display, candidates);
  return AfterDisplay::Next;
}

void CAmdGraphics::ProbeAndAdd(const ADLDisplayInfo& display, CList<STRUCT_AMD_GRAPHICS_DEVICE>& candidates) {
  // FirstAnsweringSlave gives 0 when no slave answers, and then nothing is added.
  const BYTE slave = FirstAnsweringSlave(*this);
  if (!slave) return;
  STRUCT_AMD_GRAPHICS_DEVICE device = CandidateOf(display);
  device.strInfo.Format(L"Monitor Name:%s, Manufacturer Name:%s, Adapter ID:%d, DisplayID:%d",
                        static_cast<LPCWSTR>(device.strDisplayName), static_cast<LPCWSTR>(device.strManufacturerName),
                        device.nAdapterIndex, device.nDisplayIndex);
  candidates.AddTail(device);
  DebugLog(L"Slave:0x%x Ack, Adapter Index:%d, Display Index: %d, Display Name:%s", slave, device.nAdapterIndex,
           device.nDisplayIndex, static_cast<LPCWSTR>(device.strDisplayName));
  DebugLog(L"Display Type:%d, Display Output Type:%d, Connector Type:%d, Display ManufactureName:%s",
           device.nDisplayType, device.nDisplayOutputType, device.nDisplayConnector,
           static_cast<LPCWSTR>(device.strManufacturerName));
}

bool CAmdGraphics::Send(std::span<const BYTE> header, const BYTE* data, WORD length) {
  // The whole message must fit in 131 bytes. A byte sub-address header of two leaves room for up
  // to 129 data bytes, and a word sub-address for up to 128.
  if (header.size() + length > kMessageBuffer) return false;
  BYTE message[kMessageBuffer] = {};
  std::memcpy(message, header.data(), header.size());
  if (length) std::memcpy(message + header.size(), data, length);
  return DdcBlockAccess(0, message, static_cast<int>(header.size()) + length, nullptr, 0) == ADL_OK;
}

// The address message (its status ignored) and, 2 ms later, the data message
// that receives `length` bytes; they reach the caller only on success. A
// message that is the slave alone has no address phase.
bool CAmdGraphics::Receive(BYTE* message, int messageLength, BYTE* buffer, WORD length) {
  // At most 130 bytes per read; a longer request fails before any bus traffic.
  if (length > kReceiveBuffer) return false;
  if (messageLength > 1) {
    DdcBlockAccess(0, message, messageLength, nullptr, 0);
    WaitTwoMilliseconds();
  }
  BYTE receive[kReceiveBuffer] = {};
  // The data message sends only message[0], the slave, and asks the driver for length bytes into
  // the local buffer.
  if (DdcBlockAccess(0, message, 1, receive, length) != ADL_OK) return false;
  std::memcpy(buffer, receive, length);
  return true;
}

bool CAmdGraphics::AmdI2CWrite(BYTE slave, BYTE sub, const BYTE* data, WORD length) {
  const BYTE header[] = {slave, sub};
  return Send(header, data, length);
}

bool CAmdGraphics::AmdI2CRead(BYTE slave, BYTE sub, BYTE* buffer, WORD length) {
  BYTE message[] = {slave, sub};
  return Receive(message, 2, buffer, length);
}

bool CAmdGraphics::AmdI2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  // The word sub-address goes high byte first, e.g. 0x0102 sends 0x01, then 0x02, after the slave.
  const BYTE header[] = {slave, HIBYTE(sub), LOBYTE(sub)};
  return Send(header, data, length);
}

bool CAmdGraphics::AmdI2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  BYTE message[] = {slave, HIBYTE(sub), LOBYTE(sub)};
  return Receive(message, 3, buffer, length);
}

bool CAmdGraphics::AmdI2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) {
  // The slave byte is the whole message, so the read starts wherever the slave's pointer already
  // is.
  return Receive(&slave, 1, buffer, length);
}
