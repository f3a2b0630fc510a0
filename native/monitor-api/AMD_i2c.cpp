/*
 * Carries one monitor request over the AMD Display Library. amd_i2c_main loads the library and
 * creates its control. Run lists the adapters, marks each adapter's mapped displays in a bit set
 * and picks the adapter whose display name matches the request. Carry then dispatches on the
 * request type to a DDC/CI command sent through ADL's block access, and everything is released
 * afterwards. All state sits in one library global, g_adl, shared by every command, so InitADL
 * must precede any command, ReleaseADL must follow it, and requests must not overlap.
 */
#include "AMD_i2c.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edid.h"
#include "library_globals.h"
#include "logging.h"
#include "monitor_api.h"
#include "text_conversion.h"
#include "vendor/adl.h"
#include "vendor_ddc_packet.h"

namespace {

constexpr char kNoAdapter[] = "amd_i2c_main \xBB\xF1\xC8\xA1\xCF\xD4\xCA\xBE\xC9\xE8\xB1\xB8\xCA\xA7\xB0\xDC";  // amd_i2c_main 获取显示设备失败

// The pause between a write and its read, and after each set command.
constexpr DWORD kWaitMs = 100;
constexpr DWORD kCapabilitiesWaitMs = 200;
// The reply buffer's size, which is also the read length of a string VCP reply.
constexpr std::size_t kReplyBuffer = 131;
// mapped holds one 32-bit set per adapter index, so only adapter indices 0 to 15 and logical
// display indices 0 to 31 are tracked.
constexpr int kBitSets = 16;
constexpr int kBitsPerSet = 32;

// ADL allocates the display list through this callback, and FreeDisplays releases it with
// std::free, so the two must match.
void* __stdcall Allocate(int size) { return std::malloc(static_cast<std::size_t>(size)); }

// The process-wide state of the path.
struct Adl {
  HMODULE library = nullptr;
  ADL_MAIN_CONTROL_CREATE create = nullptr;
  ADL_MAIN_CONTROL_DESTROY destroy = nullptr;
  ADL_ADAPTER_NUMBEROFADAPTERS_GET adapterCount = nullptr;
  ADL_ADAPTER_ADAPTERINFO_GET adapterInfo = nullptr;
  ADL_DISPLAY_DISPLAYINFO_GET displayInfo = nullptr;
  ADL_DISPLAY_DDCBLOCKACCESS_GET ddc = nullptr;
  ADL_DISPLAY_EDIDDATA_GET edid = nullptr;
  std::vector<AdapterInfo> adapters;
  ADLDisplayInfo* displays = nullptr;  // allocated by the library through Allocate
  std::array<std::uint32_t, kBitSets> mapped{};
  std::array<std::uint8_t, kReplyBuffer> reply{};
  std::string setFailure;  // the line of the last set command that failed
};

// Made through NewLibraryGlobal, so it survives the process's exit and is destroyed only when the
// library is freed.
Adl& g_adl = NewLibraryGlobal<Adl>();

template <typename Function>
Function Bind(const char* name) {
  // The result is null when the export is missing; InitADL checks every pointer before use.
  return reinterpret_cast<Function>(GetProcAddress(g_adl.library, name));
}

void FreeDisplays() {
  std::free(g_adl.displays);
  g_adl.displays = nullptr;
}

// The frame is taken by value, so sealing it leaves the caller's copy unchanged. The write buffer
// is the address byte followed by the frame, and the result is ADL's status, where 0 means
// success.
int Send(int adapter, int display, DdcFrame frame) {
  SealFrame(frame);
  std::vector<char> bytes{static_cast<char>(kDdcAddress)};
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  int none = 0;
  // No read is requested: the output length is zero and the output buffer is null.
  return g_adl.ddc(adapter, display, 0, 0, static_cast<int>(bytes.size()), bytes.data(), &none, nullptr);
}

// Reads `size` bytes of reply into the reply buffer, which is cleared first
// so that a short reply leaves no bytes of an earlier one.
int Receive(int adapter, int display, std::size_t size) {
  g_adl.reply.fill(0);
  char request = static_cast<char>(kDdcReadAddress);
  int length = static_cast<int>(size);
  // Writes the one read-address byte, then reads up to `length` bytes into the buffer, so `size`
  // must not exceed kReplyBuffer.
  return g_adl.ddc(adapter, display, 0, 0, 1, &request, &length, reinterpret_cast<char*>(g_adl.reply.data()));
}

std::span<const std::uint8_t> Reply(std::size_t size) { return std::span(g_adl.reply).first(size); }

// Writes, waits, then reads one VCP query. Either step failing is logged and returns false;
// otherwise the reply sits in g_adl.reply.
bool AskVcp(std::uint8_t code, std::size_t size, int adapter, int display) {
  if (int status = Send(adapter, display, GetVcpFrame(code))) {
    LOG(ERROR) << "vGetVcpCommand WriteI2c failed with error code: " << status;
    return false;
  }
  Sleep(kWaitMs);
  if (int status = Receive(adapter, display, size)) {
    LOG(ERROR) << "vGetVcpCommand WriteAndReadI2c failed with error code: " << status;
    return false;
  }
  return true;
}

// Logs why a set command failed and keeps it for the request.
bool SetFailed(std::string line) {
  LOG(ERROR) << line;
  g_adl.setFailure = std::move(line);
  return false;
}

// Writes a set command's frame and waits, also after a failed write.
bool SetFrame(const DdcFrame& frame, int adapter, int display) {
  const int status = Send(adapter, display, frame);
  Sleep(kWaitMs);
  return status ? SetFailed("vSetVcpCommand WriteI2c failed with error code: " + std::to_string(status)) : true;
}

// Marks the mapped displays of every adapter; adapters and displays beyond
// the sets are left out.
void MarkMappedDisplays() {
  for (const AdapterInfo& info : g_adl.adapters) {
    const int a = info.iAdapterIndex;
    // The previous adapter's list is freed before ADL fills displays again.
    FreeDisplays();
    int count = 0;
    g_adl.displayInfo(a, &count, &g_adl.displays, 0);
    // The range check follows the query, so the list of an out-of-range adapter is still fetched,
    // and it is freed on the next pass.
    if (a < 0 || a >= kBitSets || !g_adl.displays) continue;
    for (int i = 0; i < count; ++i) {
      const ADLDisplayInfo& d = g_adl.displays[i];
      const int index = d.displayID.iDisplayLogicalIndex;
      // Only mapped displays whose logical adapter is this adapter count. Example: logical index 2
      // on adapter 1 sets bit 2 of mapped[1], giving 0x4.
      if ((d.iDisplayInfoValue & ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED) && d.displayID.iDisplayLogicalAdapterIndex == a &&
          index >= 0 && index < kBitsPerSet)
        g_adl.mapped[static_cast<std::size_t>(a)] |= 1u << index;
    }
  }
}

int ReadEdid(MonitorApi& request, int k, int d) {
  ADLDisplayEDIDData edid{};
  edid.iSize = sizeof edid;
  if (int status = g_adl.edid(k, d, &edid)) {
    LOG(ERROR) << "Failed to retrieve EDID data, ADL_Err: " << status;
    return -1;
  }
  // Less than one EDID block is refused before parsing.
  if (edid.iEDIDSize < kEdidBlockSize) {
    LOG(ERROR) << "EDID data size is less than 128 bytes, size: " << edid.iEDIDSize;
    return -1;
  }
  // Clamped to the struct's buffer, so a reported size larger than cEDIDData cannot read past it.
  const int length = std::min<int>(edid.iEDIDSize, sizeof edid.cEDIDData);
  FillEdidFields(request, reinterpret_cast<const std::uint8_t*>(edid.cEDIDData), length);
  return 0;
}

// The request on display d of adapter k: 0, or -1 after the failing command's line.
int Carry(MonitorApi& request, int k, int d) {
  // Only the low byte of vcpCode is sent.
  const auto code = static_cast<std::uint8_t>(request.vcpCode);
  bool done = true;
  const char* failure = nullptr;
  switch (request.requestType) {
    case RequestCapabilities: {
      std::string text;
      done = vGetCapabilitiesCommand(k, d, text);
      // Request fields are written only on success, so a failure leaves their earlier values in
      // place.
      if (done) request.capabilities = text;
      failure = "ReadCapability vGetCapabilitiesCommand failed for Adapter Index: ";
      break;
    }
    case RequestGetVcp: {
      std::uint32_t maximum = 0, current = 0;
      done = vGetVcpCommand(code, maximum, current, k, d);
      // The maximum is read but not kept in the request.
      if (done) request.vcpValue = static_cast<std::int32_t>(current);
      failure = "GetVcpVauleApi vGetVcpCommand failed for Adapter Index: ";
      break;
    }
    case RequestGetVcpString: {
      std::string text;
      done = vGetVcpStringCommand(code, text, k, d);
      if (done) request.vcpText = text;
      failure = "GetVcpStringValueApi vGetVcpStringCommand failed for Adapter Index: ";
      break;
    }
    case RequestSetVcp:
      // frameWritten records the set's outcome, as done does.
      done = request.frameWritten = vSetVcpCommand(code, static_cast<std::uint32_t>(request.vcpValue), k, d);
      failure = "SetVcpVauleApi vSetVcpCommand failed for Adapter Index: ";
      break;
    case RequestSetVcpString:
      done = request.frameWritten = vSetVcpStringCommand(code, request.vcpText, k, d);
      failure = "SetVcpStringValueApi vSetVcpStringCommand failed for Adapter Index: ";
      break;
    case RequestEdid:
      // EDID returns its own status and skips the shared failure log below.
      return ReadEdid(request, k, d);
    // Other request types succeed without touching the monitor.
    default:
      return 0;
  }
  if (done) return 0;
  LOG(ERROR) << failure << k << ", Display Index: " << d;
  // A failed set says why, as on NVIDIA; its caller's last-error text would
  // otherwise end with its prefix.
  request.ExplainSet(Utf8ToWString(g_adl.setFailure));
  return -1;
}

int Run(MonitorApi& request) {
  int count = 0;
  // The call's status is ignored; a count of zero or less is reported as no adapter.
  g_adl.adapterCount(&count);
  if (count <= 0) {
    LOG(ERROR) << kNoAdapter;
    return -1;
  }
  g_adl.adapters.assign(static_cast<std::size_t>(count), AdapterInfo{});
  // The buffer size is passed in bytes: count entries of AdapterInfo.
  g_adl.adapterInfo(g_adl.adapters.data(), count * static_cast<int>(sizeof(AdapterInfo)));
  MarkMappedDisplays();

  int k = -1;
  // Only the first 16 adapters are compared, matching the bit sets, and the first name match wins.
  for (int i = 0; i < count && i < kBitSets && k < 0; ++i) {
    const char* name = g_adl.adapters[static_cast<std::size_t>(i)].strDisplayName;
    // strnlen bounds the name at ADL_MAX_PATH in case it has no terminator.
    if (std::string(name, strnlen(name, ADL_MAX_PATH)) == request.adapterName) k = i;
  }
  if (k < 0) {
    const std::string text = "Display not found: " + request.adapterName;
    LOG(ERROR) << text;
    request.ExplainSet(Utf8ToWString(text));
    return -1;
  }
  const std::uint32_t bits = g_adl.mapped[static_cast<std::size_t>(k)];
  if (bits == 0) {
    // No mapped display is not an error: the request gets an explanation, but 0 is returned.
    request.ExplainSet(L"No mapped display for Adapter Index: " + std::to_wstring(k));
    return 0;
  }
  // bits is non-zero, so the scan stops at the lowest set bit: 0x6 gives d = 1.
  int d = 0;
  while (!(bits & (1u << d))) ++d;
  return Carry(request, k, d);
}

}  // namespace

bool InitADL() {
  // An already loaded library counts as a failure, so a second InitADL without a ReleaseADL
  // between them fails.
  if (g_adl.library) return false;
  g_adl.library = LoadLibraryW(L"atiadlxx.dll");
  // Falls back to the second file name when the first does not load.
  if (!g_adl.library) g_adl.library = LoadLibraryW(L"atiadlxy.dll");
  if (g_adl.library) {
    g_adl.create = Bind<ADL_MAIN_CONTROL_CREATE>("ADL_Main_Control_Create");
    g_adl.destroy = Bind<ADL_MAIN_CONTROL_DESTROY>("ADL_Main_Control_Destroy");
    g_adl.adapterCount = Bind<ADL_ADAPTER_NUMBEROFADAPTERS_GET>("ADL_Adapter_NumberOfAdapters_Get");
    g_adl.adapterInfo = Bind<ADL_ADAPTER_ADAPTERINFO_GET>("ADL_Adapter_AdapterInfo_Get");
    g_adl.displayInfo = Bind<ADL_DISPLAY_DISPLAYINFO_GET>("ADL_Display_DisplayInfo_Get");
    g_adl.ddc = Bind<ADL_DISPLAY_DDCBLOCKACCESS_GET>("ADL_Display_DDCBlockAccess_Get");
    g_adl.edid = Bind<ADL_DISPLAY_EDIDDATA_GET>("ADL_Display_EdidData_Get");
  }
  if (!g_adl.library || !g_adl.create || !g_adl.destroy || !g_adl.adapterCount || !g_adl.adapterInfo ||
      !g_adl.displayInfo || !g_adl.ddc || !g_adl.edid) {
    std::printf("Error: ADL initialization failed! This app will NOT work!");
    // Unloaded again, so that a later request can try afresh.
    if (g_adl.library) FreeLibrary(g_adl.library);
    g_adl.library = nullptr;
    return false;
  }
  // A non-zero status is a failure, and the library is unloaded so the state returns to not
  // loaded.
  if (int status = g_adl.create(Allocate, 1)) {
    LOG(ERROR) << "ADL_Main_Control_Create failed with error code: " << status;
    FreeLibrary(g_adl.library);
    g_adl.library = nullptr;
    return false;
  }
  return true;
}

void ReleaseADL() {
  // destroy is called without a check, so ReleaseADL requires a successful InitADL before it.
  g_adl.adapters.clear();
  FreeDisplays();
  g_adl.destroy();
  FreeLibrary(g_adl.library);
  g_adl.library = nullptr;
}

bool vGetVcpCommand(std::uint8_t code, std::uint32_t& maximum, std::uint32_t& current, int adapter, int display) {
  if (!AskVcp(code, kVcpValueReplySize, adapter, display)) return false;
  // Both values are parsed from the same reply.
  maximum = static_cast<std::uint32_t>(VcpMaximum(Reply(kVcpValueReplySize)));
  current = static_cast<std::uint32_t>(VcpValue(Reply(kVcpValueReplySize)));
  return true;
}

bool vGetVcpStringCommand(std::uint8_t code, std::string& text, int adapter, int display) {
  if (!AskVcp(code, kReplyBuffer, adapter, display)) return false;
  // A reply that VcpTextOfReply cannot read fails the command and leaves text unchanged.
  auto hex = VcpTextOfReply(Reply(kReplyBuffer));
  if (!hex) return false;
  text = std::move(*hex);
  return true;
}

bool vSetVcpCommand(std::uint8_t code, std::uint32_t value, int adapter, int display) {
  // The value is split into its high and low bytes: 300 (0x012C) sends 0x01 and 0x2C, and bits
  // above the 16th are dropped.
  return SetFrame(SetVcpFrame(code, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)), adapter,
                  display);
}

bool vSetVcpStringCommand(std::uint8_t code, std::string text, int adapter, int display) {
  const auto frame = SetVcpTextFrame(code, text);
  if (frame) return SetFrame(*frame, adapter, display);
  // A text the length byte cannot tell is refused before anything reaches
  // the monitor; the wait is the command's all the same.
  Sleep(kWaitMs);
  return SetFailed("vSetVcpStringCommand " + VcpTextRefusal(text.size()));
}

bool vGetCapabilitiesCommand(int adapter, int display, std::string& text) {
  text.clear();
  for (int page = 0; page < kCapabilitiesPages; ++page) {
    // Eight offsets per page, 0x00 to 0xE0 in steps of 0x20.
    for (int offset = 0; offset <= 0xE0; offset += 0x20) {
      const auto frame = CapabilitiesFrame(static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(offset));
      if (int status = Send(adapter, display, frame)) {
        LOG(ERROR) << "vGetCapabilitiesCommand WriteI2c failed with error code: " << status;
        return false;
      }
      Sleep(kCapabilitiesWaitMs);
      if (int status = Receive(adapter, display, kCapabilitiesReplySize)) {
        LOG(ERROR) << "vGetCapabilitiesCommand WriteAndReadI2c failed with error code: " << status;
        return false;
      }
      const auto reply = std::span<const std::uint8_t, kCapabilitiesReplySize>(g_adl.reply.data(),
                                                                               kCapabilitiesReplySize);
      if (!IsCapabilitiesReply(reply)) {
        text.clear();
        LOG(ERROR) << "vGetCapabilitiesCommand GetCapability invalid start byte: " << static_cast<int>(reply[0]);
        return false;
      }
      // A chunk shorter than kCapabilitiesChunk ends the text, and the read succeeds.
      if (AppendCapabilitiesChunk(text, reply) < kCapabilitiesChunk) return true;
      // A full chunk whose reply[1] is zero ends with failure and keeps the text read so far.
      if (reply[1] == 0) return false;
    }
  }
  // Running through every page without a short chunk clears the text but still returns true.
  text.clear();
  LOG(ERROR) << "Amd ReadCapability failed, invalid response after 8 tests";
  return true;
}

bool HasAmdDriver() {
  // A probe: success means the library loads, every entry point is found and the control is
  // created.
  if (!InitADL()) {
    LOG(ERROR) << kAdlInitFailed;
    return false;
  }
  ReleaseADL();
  return true;
}

int amd_i2c_main(MonitorApi& request) {
  // Cleared for each request, since MarkMappedDisplays only sets bits.
  g_adl.mapped.fill(0);
  if (!InitADL()) {
    LOG(ERROR) << kAdlInitFailed;
    return -1;
  }
  // The library is released whatever Run returns.
  const int result = Run(request);
  ReleaseADL();
  return result;
}
