/*
 * Carries one MonitorApi request to an NVIDIA-driven monitor through NVAPI. i2c_main initialises
 * the library, then calls Run, with NvAPI_Unload after it whatever Run returns. Run lists display
 * handles and physical GPUs, picks the display whose associated name equals the request's adapter
 * name, and finds that display's first GPU and output id. Carry then dispatches on the request
 * type to the exported I2C functions. These write a DDC frame with its checksum, pause 100 ms,
 * read a reply and return 1 or 0 after logging. Carry and Run turn each failing step into its own
 * negative code and an error text on the request.
 */
#include "NV_i2c.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "edid.h"
#include "logging.h"
#include "monitor_api.h"
#include "vendor_ddc_packet.h"

namespace {

// The log readers expect these texts in code page 936.
constexpr char kInitFailed[] = "i2c_main \xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC\xA3\xBA";  // i2c_main 初始化失败：
constexpr char kInitDone[] = "i2c_main \xB3\xF5\xCA\xBC\xBB\xAF\xB3\xC9\xB9\xA6";             // i2c_main 初始化成功

// Upper bound on the number of display handles Run enumerates.
constexpr int kDisplayTable = 128;
constexpr NvU32 kI2cSpeed = 27;
constexpr DWORD kWaitMs = 100;
// Read length for a Get VCP reply carrying text.
constexpr std::size_t kVcpTextReplySize = 512;

constexpr char kGetWriteFailed[] = "GetCapability NvAPI_I2CWrite (revise brightness) failed with status: ";
constexpr char kGetReadFailed[] = "GetCapability NvAPI_I2CRead (read brightness) failed with status: ";
constexpr char kSetWriteFailed[] = "SetCapability NvAPI_I2CWrite (revise brightness) failed with status: ";

// Common record for both directions: version 3, the DDC port, the output id as display mask, and
// cbSize counting the bytes at pbData.
NV_I2C_INFO I2cInfo(NvU32 outputId, NvU8 address, NvU8* data, std::size_t size) {
  NV_I2C_INFO info{};
  info.version = NV_I2C_INFO_VER3;
  info.displayMask = outputId;
  info.bIsDDCPort = 1;
  info.i2cDevAddress = address;
  info.pbData = data;
  info.cbSize = static_cast<NvU32>(size);
  info.i2cSpeed = kI2cSpeed;
  return info;
}

NvAPI_Status WriteFrame(NvPhysicalGpuHandle gpu, NvU32 outputId, DdcFrame frame) {
  // The frame's first byte is sent as the one-byte register address and the rest as data.
  NvU8 reg = frame[0];
  NV_I2C_INFO info = I2cInfo(outputId, kDdcAddress, frame.data() + 1, frame.size() - 1);
  info.pbI2cRegAddress = &reg;
  info.regAddrSize = 1;
  // DdcChecksum reads the register byte through pbI2cRegAddress, so it must run after that pointer
  // is set.
  DdcChecksum(info);
  return NvAPI_I2CWrite(gpu, &info);
}

NvAPI_Status ReadReply(NvPhysicalGpuHandle gpu, NvU32 outputId, std::vector<NvU8>& reply) {
  // Clears bytes left from an earlier exchange, since ReadCapability reuses one buffer for every
  // chunk.
  std::fill(reply.begin(), reply.end(), 0);
  NV_I2C_INFO info = I2cInfo(outputId, kDdcReadAddress, reply.data(), reply.size());
  info.pbI2cRegAddress = reinterpret_cast<NvU8*>(~std::uintptr_t{0});  // no register address
  return NvAPI_I2CRead(gpu, &info);
}

// Gets one reply of `size` bytes to a Get VCP frame; false after logging.
bool AskVcp(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, std::vector<NvU8>& reply) {
  // Any nonzero status counts as failure, NVAPI_OK being zero.
  if (NvAPI_Status status = WriteFrame(gpu, outputId, GetVcpFrame(static_cast<std::uint8_t>(vcpCode)))) {
    LOG(ERROR) << kGetWriteFailed << status;
    return false;
  }
  Sleep(kWaitMs);
  if (NvAPI_Status status = ReadReply(gpu, outputId, reply)) {
    LOG(ERROR) << kGetReadFailed << status;
    return false;
  }
  return true;
}

std::wstring Number(auto value) { return std::to_wstring(value); }

std::wstring GpuText(NvPhysicalGpuHandle gpu) {
  // Gives the handle's address as a decimal number, for error texts.
  return Number(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(gpu)));
}

// Each byte one wide character, sign-extended.
std::wstring WideBytes(const std::string& bytes) {
  std::wstring wide;
  // ASCII bytes map to themselves. A byte of 0xE9 becomes -23, which Windows' 16-bit unsigned
  // wchar_t holds as U+FFE9.
  for (char c : bytes) wide += static_cast<wchar_t>(static_cast<signed char>(c));
  return wide;
}

// The call name is ASCII and widened byte by byte; returning result lets callers write return
// Fail(...).
int Fail(MonitorApi& request, const char* call, NvAPI_Status status, int result) {
  LOG(ERROR) << "i2c_main " << call << " failed:" << status;
  request.SetError(std::wstring(call, call + std::strlen(call)) + L" failed with status: " + Number(status));
  return result;
}

int ReadEdid(MonitorApi& request, NvPhysicalGpuHandle gpu, NvU32 outputId) {
  NV_EDID edid{};
  edid.version = NV_EDID_VER3;
  // These two failures are only logged: no error text reaches the request, only the codes -11 and
  // -10.
  if (NvAPI_Status status = NvAPI_GPU_GetEDID(gpu, outputId, &edid)) {
    LOG(ERROR) << "NvAPI_GPU_GetEDID failed for display: " << outputId << ", status: " << status;
    return -11;
  }
  if (edid.sizeofEDID < kEdidBlockSize) {
    LOG(ERROR) << "EDID data is empty for display: " << outputId;
    return -10;
  }
  // The whole EDID may be longer than the bytes handed out.
  const auto length = std::min<NvU32>(edid.sizeofEDID, NV_EDID_DATA_SIZE);
  FillEdidFields(request, edid.EDID_Data, static_cast<int>(length));
  return 0;
}

// Each request type has its own negative code and an error text naming the call, GPU handle and
// output id, plus the code and value for VCP requests.
int Carry(MonitorApi& request, NvPhysicalGpuHandle gpu, NvU32 outputId) {
  const std::wstring where = L" failed for GPU handle: " + GpuText(gpu) + L", Output ID: " + Number(outputId);
  const std::wstring vcp = L", VCP Code: " + Number(static_cast<std::int32_t>(request.vcpCode));
  switch (request.requestType) {
    case RequestCapabilities: {
      std::string text;
      // ReadCapability returns 1 with empty text when no chunk ever ends the string, so
      // capabilities is then set empty with result 0.
      if (!ReadCapability(gpu, outputId, text)) {
        request.SetError(L"NvAPI ReadCapability" + where);
        return -6;
      }
      request.capabilities = text;
      return 0;
    }
    case RequestGetVcp: {
      int value = 0;
      if (!GetCapability(gpu, outputId, request.vcpCode, value)) {
        request.SetError(L"NvAPI GetCapability" + where + vcp);
        return -7;
      }
      request.vcpValue = value;
      return 0;
    }
    case RequestGetVcpString: {
      std::string text;
      if (!GetStrCapablitiy(gpu, outputId, request.vcpCode, text)) {
        request.SetError(L"NvAPI GetStrCapablitiy" + where + vcp);
        return -12;
      }
      request.vcpText = text;
      return 0;
    }
    case RequestSetVcp:
      if (!SetCapability(gpu, outputId, request.vcpCode, request.vcpValue)) {
        request.SetError(L"NvAPI SetCapability" + where + vcp + L", Value: " + Number(request.vcpValue));
        return -8;
      }
      // frameWritten is set only once the write has succeeded.
      request.frameWritten = true;
      return 0;
    case RequestSetVcpString:
      if (!SetStrCapability(gpu, outputId, request.vcpCode, request.vcpText)) {
        request.SetError(L"NvAPI SetStrCapability" + where + vcp + L", Value: " + WideBytes(request.vcpText));
        return -13;
      }
      request.frameWritten = true;
      return 0;
    case RequestEdid:
      return ReadEdid(request, gpu, outputId);
    default:
      request.SetError(L"NvAPI Invalid request type: " + Number(request.requestType));
      return -9;
  }
}

// Everything between NvAPI_Initialize and NvAPI_Unload.
int Run(MonitorApi& request) {
  NvDisplayHandle displays[kDisplayTable] = {};
  NvAPI_Status status = NVAPI_OK;
  int count = 0;
  // Enumeration runs until the first non-OK status or until the table is full; status then holds
  // the last answer.
  for (; count < kDisplayTable; ++count) {
    status = NvAPI_EnumNvidiaDisplayHandle(static_cast<NvU32>(count), &displays[count]);
    if (status != NVAPI_OK) break;
  }
  // NVAPI_END_ENUMERATION is the normal end of the list. A table filled with 128 handles leaves
  // status at NVAPI_OK, which also passes.
  if (status != NVAPI_OK && status != NVAPI_END_ENUMERATION) return Fail(request, "NvAPI_EnumNvidiaDisplayHandle", status, -2);

  NvPhysicalGpuHandle gpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
  NvU32 gpuCount = 0;
  if ((status = NvAPI_EnumPhysicalGPUs(gpus, &gpuCount))) return Fail(request, "NvAPI_EnumPhysicalGPUs", status, -3);

  NvDisplayHandle chosen = nullptr;
  for (int i = 0; i < count && !chosen; ++i) {
    NvAPI_ShortString name = {};
    // The call's status is ignored. strnlen bounds the name by its buffer, so it is read within
    // the array even without a terminator.
    NvAPI_GetAssociatedNvidiaDisplayName(displays[i], name);
    // The match is exact, byte for byte, and the first equal display wins.
    if (std::string(name, strnlen(name, sizeof name)) == request.adapterName) chosen = displays[i];
  }
  // When no display has that name, Run returns 0, the success code, with no error text.
  if (!chosen) return 0;

  NvPhysicalGpuHandle displayGpus[NVAPI_MAX_PHYSICAL_GPUS] = {};
  NvU32 displayGpuCount = 0;
  if ((status = NvAPI_GetPhysicalGPUsFromDisplay(chosen, displayGpus, &displayGpuCount)))
    return Fail(request, "NvAPI_GetPhysicalGPUsFromDisplay", status, -4);
  NvU32 outputId = 0;
  if ((status = NvAPI_GetAssociatedDisplayOutputId(chosen, &outputId)))
    return Fail(request, "NvAPI_GetAssociatedDisplayOutputId", status, -5);
  // Only the display's first GPU is used.
  return Carry(request, displayGpus[0], outputId);
}

}  // namespace

// XORs the device address, the register byte and every data byte but the last, and stores the
// result in that last byte. With address 0x6E, register 0x51 and data 82 01 10, the sum is 0xAC.
// cbSize must be at least 1.
void DdcChecksum(NV_I2C_INFO& write) {
  NvU8 sum = write.i2cDevAddress ^ *write.pbI2cRegAddress;
  for (NvU32 i = 0; i + 1 < write.cbSize; ++i) sum ^= write.pbData[i];
  write.pbData[write.cbSize - 1] = sum;
}

// Unlike the Intel path, a failed write ends the request at once; otherwise the pages and offsets
// are walked the same way.
int ReadCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::string& text) {
  text.clear();
  std::vector<NvU8> reply(kCapabilitiesReplySize);
  for (int page = 0; page < kCapabilitiesPages; ++page) {
    for (int offset = 0; offset <= 0xE0; offset += 0x20) {
      const auto frame = CapabilitiesFrame(static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(offset));
      if (NvAPI_Status status = WriteFrame(gpu, outputId, frame)) {
        LOG(ERROR) << "ReadCapability NvAPI_I2CWrite (revise brightness) failed with status: " << status;
        return 0;
      }
      Sleep(kWaitMs);
      if (NvAPI_Status status = ReadReply(gpu, outputId, reply)) {
        LOG(ERROR) << "ReadCapability NvAPI_I2CRead (read brightness) failed with status: " << status;
        return 0;
      }
      if (!IsCapabilitiesReply(reply)) {
        // A bad reply discards any chunks already gathered.
        text.clear();
        LOG(ERROR) << "NVAPI ReadCapability invalid start byte: " << static_cast<int>(reply[0]);
        return 0;
      }
      if (AppendCapabilitiesChunk(text, std::span<const NvU8, kCapabilitiesReplySize>(reply.data(), reply.size())) <
          kCapabilitiesChunk) {
        Sleep(kWaitMs);
        return 1;
      }
    }
  }
  // After all eight requests the text is emptied yet 1 is returned, so the caller sees success
  // with no capabilities.
  text.clear();
  LOG(ERROR) << "nv ReadCapability failed, invalid response after 8 tests";
  return 1;
}

int GetCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, int& value) {
  std::vector<NvU8> reply(kVcpValueReplySize);
  if (!AskVcp(gpu, outputId, vcpCode, reply)) return 0;
  value = VcpValue(reply);
  Sleep(kWaitMs);
  return 1;
}

int GetStrCapablitiy(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, std::string& text) {
  std::vector<NvU8> reply(kVcpTextReplySize);
  if (!AskVcp(gpu, outputId, vcpCode, reply)) return 0;
  // A reply VcpTextOfReply cannot read fails the request here, whereas the Intel path still
  // reports success.
  auto hex = VcpTextOfReply(reply);
  if (!hex) return 0;
  text = std::move(*hex);
  Sleep(kWaitMs);
  return 1;
}

int SetCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, int value) {
  // Only the low byte of value is sent, with a zero high byte: 300 goes out as 44.
  const auto frame = SetVcpFrame(static_cast<std::uint8_t>(vcpCode), 0x00, static_cast<std::uint8_t>(value & 0xFF));
  if (NvAPI_Status status = WriteFrame(gpu, outputId, frame)) {
    LOG(ERROR) << kSetWriteFailed << status;
    return 0;
  }
  Sleep(kWaitMs);
  return 1;
}

int SetStrCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, std::string text) {
  // A text the length byte cannot tell is refused before anything reaches
  // the monitor.
  const auto frame = SetVcpTextFrame(static_cast<std::uint8_t>(vcpCode), text);
  if (!frame) {
    LOG(ERROR) << "SetStrCapability " << VcpTextRefusal(text.size());
    return 0;
  }
  if (NvAPI_Status status = WriteFrame(gpu, outputId, *frame)) {
    LOG(ERROR) << kSetWriteFailed << status;
    return 0;
  }
  Sleep(kWaitMs);
  return 1;
}

bool HasNvDriver() {
  // The DLL is loaded only to show it is present and is freed at once. NvAPI_Initialize must then
  // succeed as well, and is undone with NvAPI_Unload.
  HMODULE library = LoadLibraryA("nvapi64.dll");
  if (!library) library = LoadLibraryA("nvapi.dll");
  if (!library) {
    LOG(ERROR) << "LoadLibraryA nvapi64.dll or nvapi.dll failed.";
    return false;
  }
  FreeLibrary(library);
  if (NvAPI_Initialize() != NVAPI_OK) return false;
  NvAPI_Unload();
  return true;
}

int i2c_main(MonitorApi& request) {
  const NvAPI_Status status = NvAPI_Initialize();
  // A failed initialisation returns -1 without calling NvAPI_Unload, as nothing was initialised.
  if (status != NVAPI_OK) {
    LOG(ERROR) << kInitFailed << status;
    request.SetError(L"NvAPI_Initialize failed with status: " + Number(status));
    return -1;
  }
  LOG(INFO) << kInitDone;
  const int result = Run(request);
  NvAPI_Unload();
  return result;
}
