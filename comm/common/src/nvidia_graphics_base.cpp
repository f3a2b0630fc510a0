/*
 * Carries I2C traffic to a display's DDC port through NvAPI and keeps the candidate list. DdcWrite
 * lays a sub-address header and optional data into one 256-byte message for the display in
 * m_display. DdcRead sends the header alone, then reads at the current position. The word forms
 * build a two-byte big-endian header.
 */
#include "comm/nvidia_graphics_base.h"

#include <cstring>

CList<STRUCT_NVIDIA_GRAPHICS_DEVICE> g_listNvidiaAttachedDevices;

namespace {

constexpr std::size_t kDdcMessage = 256;
constexpr NvU32 kDeprecatedSpeed = 0xFFFF;

// info only points at the caller's bytes, so that buffer must stay valid through the NvAPI call
// that uses it.
NV_I2C_INFO I2cRequest(NvU32 outputId, BYTE deviceAddress, BYTE* data, NvU32 size) {
  NV_I2C_INFO info{};
  info.version = NV_I2C_INFO_VER3;
  info.displayMask = outputId;
  info.bIsDDCPort = 1;
  info.i2cDevAddress = deviceAddress;
  info.pbData = data;
  info.cbSize = size;
  info.i2cSpeed = kDeprecatedSpeed;
  return info;
}

}  // namespace

CString CNvidiaGraphicsBase::NameOf(const NvAPI_ShortString name) {
  // strnlen stops at NVAPI_SHORT_STRING_MAX, so a name filling the whole array without a
  // terminator is still read only inside it.
  return CString(name, static_cast<int>(strnlen(name, NVAPI_SHORT_STRING_MAX)));
}

const STRUCT_NVIDIA_GRAPHICS_DEVICE& CNvidiaGraphicsBase::AddCandidate(int index,
                                                                       const STRUCT_NVIDIA_DISPLAY_ADDRESS& display,
                                                                       const NvAPI_ShortString name) {
  STRUCT_NVIDIA_GRAPHICS_DEVICE device;
  device.nIndex = index;
  device.unOutputId = display.unOutputId;
  device.strDisplayName = NameOf(name);
  device.hPhysicalGpu = display.hPhysicalGpu;
  device.hDisplay = display.hDisplay;
  device.strInfo.Format(L"Device Name:%s, Output ID:%u", static_cast<LPCWSTR>(device.strDisplayName),
                        device.unOutputId);
  m_candidates.AddTail(device);
  // Returns a reference to the copy stored in m_candidates, not to the local device.
  return m_candidates.GetTail();
}

bool CNvidiaGraphicsBase::DdcWrite(BYTE slave, std::span<const BYTE> header, const BYTE* data, WORD length) {
  // Header plus data over 256 bytes is refused before any call; with a 2-byte header, at most 254
  // data bytes fit.
  if (header.size() + length > kDdcMessage) return false;
  BYTE message[kDdcMessage] = {};
  std::memcpy(message, header.data(), header.size());
  if (length) std::memcpy(message + header.size(), data, length);
  NV_I2C_INFO info = I2cRequest(m_display.unOutputId, slave, message, static_cast<NvU32>(header.size() + length));
  return NvAPI_I2CWrite(m_display.hPhysicalGpu, &info) == NVAPI_OK;
}

bool CNvidiaGraphicsBase::DdcRead(BYTE slave, std::span<const BYTE> header, BYTE* buffer, WORD length) {
  return DdcWrite(slave, header, nullptr, 0) && I2CCurrentRead(slave, buffer, length);
}

bool CNvidiaGraphicsBase::I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) {
  // Setting bit 0 turns the 8-bit write address into its read form, e.g. 0x6E becomes 0x6F.
  NV_I2C_INFO info = I2cRequest(m_display.unOutputId, slave | 1, buffer, length);
  return NvAPI_I2CRead(m_display.hPhysicalGpu, &info) == NVAPI_OK;
}

bool CNvidiaGraphicsBase::I2CWordWrite(BYTE slave, WORD sub, const BYTE* data, WORD length) {
  // High byte first: sub 0x1234 sends 0x12, then 0x34.
  const BYTE header[] = {HIBYTE(sub), LOBYTE(sub)};
  return DdcWrite(slave, header, data, length);
}

bool CNvidiaGraphicsBase::I2CWordRead(BYTE slave, WORD sub, BYTE* buffer, WORD length) {
  const BYTE header[] = {HIBYTE(sub), LOBYTE(sub)};
  return DdcRead(slave, header, buffer, length);
}
