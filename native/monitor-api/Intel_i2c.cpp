/*
 * Carries one MonitorApi request to a monitor through the Intel Graphics Control Library.
 * intel_i2c_main initialises the library and lists its adapters. EnumerateTargetDisplays picks the
 * adapter the request's LUID names, or the only one, and lists its outputs.
 * EnumerateDisplayHandles takes the output at the request's monitor index, checks that it is
 * attached and dispatches on the request type. Capability and VCP requests go over I2C as a
 * written DDC frame, then a 100 ms pause and, for reads, a read reply; EDID comes from the panel
 * descriptor call. Failures are logged, and most are also recorded on the request.
 */
#include "Intel_i2c.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "display_paths.h"
#include "edid.h"
#include "logging.h"
#include "monitor_api.h"
#include "text_conversion.h"
#include "vendor_ddc_packet.h"

namespace {

// The log readers expect these texts in code page 936.
constexpr char kBadIndex[] = "intel_i2c_main \xBB\xF1\xC8\xA1\xD3\xB2\xBC\xFE" "ID\xCA\xA7\xB0\xDC\xA3\xBA";  // intel_i2c_main 获取硬件ID失败：
constexpr char kOutputHandle[] = "\xCF\xD4\xCA\xBE\xC6\xF7\xBE\xE4\xB1\xFA: ";  // 显示器句柄:

// The pause after each I2C write before its read, and after each finished exchange before the
// function returns.
constexpr DWORD kWaitMs = 100;
// Read length for a Get VCP reply carrying text; numeric VCP values use kVcpValueReplySize
// instead.
constexpr std::size_t kVcpTextReplySize = 128;

// A result code in lower-case hex, as the log lines give it.
std::string HexOf(ctl_result_t code) {
  // snprintf never writes past the twelve bytes, and a 32-bit code needs at most eight hex digits
  // plus the terminator, so 0x1A gives "1a".
  char text[12];
  std::snprintf(text, sizeof text, "%x", code);
  return text;
}

// Sizes a list the library asked for; false, with the line on standard
// output, when the memory is not there.
template <typename T>
bool Allocate(std::vector<T>& list, std::size_t count, const char* name) {
  try {
    // resize throws std::bad_alloc when it cannot get the memory; new elements are
    // value-initialised, so handles start null and bytes start at zero.
    list.resize(count);
    return true;
  } catch (const std::bad_alloc&) {
    std::printf("Memory Allocation Failed: %s \n", name);
    return false;
  }
}

ctl_init_args_t InitArgs() {
  // Like every library record in this file, it is zeroed and given its own size before the call.
  ctl_init_args_t args{};
  args.Size = sizeof args;
  args.AppVersion = 0x10001;
  return args;
}

void PrintFailure(const char* what, ctl_result_t code) { std::printf("%s returned failure code: 0x%X\n", what, code); }

ctl_i2c_access_args_t I2cArgs(std::uint32_t opType) {
  // Shared base of every I2C read and write: the DDC address and offset are fixed here, and
  // callers fill in DataSize and, for writes, Data.
  ctl_i2c_access_args_t args{};
  args.Size = sizeof args;
  args.Address = kDdcAddress;
  args.OpType = opType;
  args.Offset = kDdcSource;
  return args;
}

// Writes the frame after its register byte; a frame longer than the record
// holds is refused as the library refuses a bad size.
ctl_result_t Write(ctl_display_output_handle_t output, DdcFrame frame) {
  // Byte 0 is not sent, so a five-byte frame goes out as four data bytes. An empty frame makes
  // size() - 1 wrap to the maximum and is refused by the same test.
  if (frame.size() - 1 > CTL_I2C_MAX_DATA_SIZE) return CTL_RESULT_ERROR_INVALID_SIZE;
  // Sealing comes after the size test and before the copy, so the bytes copied are the sealed
  // ones.
  SealFrame(frame);
  ctl_i2c_access_args_t args = I2cArgs(CTL_OPERATION_TYPE_WRITE);
  args.DataSize = static_cast<std::uint32_t>(frame.size() - 1);
  std::copy(frame.begin() + 1, frame.end(), args.Data);
  return ctlI2CAccess(output, &args);
}

// Reads `reply.size()` bytes; the record's data stays as the library left it
// and only what fits is copied.
ctl_result_t Read(ctl_display_output_handle_t output, std::vector<std::uint8_t>& reply) {
  ctl_i2c_access_args_t args = I2cArgs(CTL_OPERATION_TYPE_READ);
  args.DataSize = static_cast<std::uint32_t>(reply.size());
  const ctl_result_t result = ctlI2CAccess(output, &args);
  // On failure the reply keeps whatever it held before, so callers must check the result before
  // using it.
  if (result == CTL_RESULT_SUCCESS) std::copy_n(args.Data, reply.size(), reply.begin());
  if (result != CTL_RESULT_SUCCESS) {
    LOG(ERROR) << "ctlI2CAccess for I2C read returned failure code: 0x" << HexOf(result);
    PrintFailure("ctlI2CAccess for I2C read", result);
  }
  return result;
}

std::string FailureText(const std::string& what, ctl_result_t code) {
  return what + " returned failure code: 0x" + HexOf(code);
}

// Logs "<what> returned failure code: 0x<code>" at Error level; a set
// also gives it as its reason, which its caller's last-error text would
// otherwise lack.
void CallFailed(MonitorApi& request, const std::string& what, ctl_result_t code) {
  const std::string text = FailureText(what, code);
  LOG(ERROR) << text;
  request.ExplainSet(Utf8ToWString(text));
}

void WriteFailed(MonitorApi& request, ctl_result_t code, const char* who = "ctlI2CAccess") {
  CallFailed(request, std::string(who) + " for I2C write", code);
}

void NoOutputAtIndex(MonitorApi& request) {
  // The message names the request's own monitor index, which is the position looked up among the
  // adapter's outputs.
  request.ExplainSet(L"Display " + std::to_wstring(request.monitorIndex) +
                     L" not found, skipping the call for this display");
}

// The adapter's LUID, which the library hands back whole as the device id.
ctl_result_t AdapterLuid(ctl_device_adapter_handle_t adapter, LUID& luid) {
  // pDeviceID points straight at the caller's LUID, so a successful call leaves the id there with
  // no further copy; device_id_size gives the room behind it.
  ctl_device_adapter_properties_t properties{};
  properties.Size = sizeof properties;
  properties.pDeviceID = &luid;
  properties.device_id_size = sizeof luid;
  return ctlGetDeviceProperties(adapter, &properties);
}

// A Get VCP frame, its reply read into `reply`.
ctl_result_t AskVcp(ctl_display_output_handle_t output, MonitorApi& request, std::vector<std::uint8_t>& reply) {
  // A failed write is recorded on the request, but the read still runs and only the read's result
  // is returned. vcpCode keeps just its low byte, so 0x110 asks for code 0x10.
  if (ctl_result_t written = Write(output, GetVcpFrame(static_cast<std::uint8_t>(request.vcpCode))))
    WriteFailed(request, written);
  Sleep(kWaitMs);
  return Read(output, reply);
}

// Uses two calls: the first, with no buffer, learns DescriptorDataSize, and the second fills a
// buffer of that size. position only labels a log line.
ctl_result_t ReadEdid(ctl_display_output_handle_t output, int position, MonitorApi& request) {
  ctl_panel_descriptor_access_args_t args{};
  args.Size = sizeof args;
  args.OpType = CTL_OPERATION_TYPE_READ;
  // Any nonzero result counts as failure here and throughout this file, CTL_RESULT_SUCCESS being
  // zero.
  if (ctl_result_t result = ctlPanelDescriptorAccess(output, &args)) {
    constexpr char kWhat[] = "ctlPanelDescriptorAccess for querying DescriptorDataSize for extension block";
    LOG(ERROR) << kWhat << " returned failure code: 0x" << HexOf(result);
    PrintFailure(kWhat, result);
    return result;
  }
  std::vector<std::uint8_t> block;
  // A reported size of zero gives an empty buffer, which the length check below then rejects if
  // the second call succeeds.
  if (!Allocate(block, args.DescriptorDataSize, "ExtBlockPanelDescArgs.pDescriptorData"))
    return CTL_RESULT_ERROR_OUT_OF_HOST_MEMORY;
  args.pDescriptorData = block.data();
  if (ctl_result_t result = ctlPanelDescriptorAccess(output, &args)) {
    LOG(ERROR) << "ctlPanelDescriptorAccess for extension block " << position << " returned failure code: 0x"
               << HexOf(result);
    return result;
  }
  // Only what the buffer holds counts, and only a whole base block has the
  // descriptors and timing the fields come from.
  const std::size_t length = std::min<std::size_t>(args.DescriptorDataSize, block.size());
  // For instance, a 100-byte answer is refused with CTL_RESULT_ERROR_INVALID_SIZE, and the
  // request's EDID fields stay untouched.
  if (length < kEdidBlockSize) return CTL_RESULT_ERROR_INVALID_SIZE;
  FillEdidFields(request, block.data(), static_cast<int>(length));
  return CTL_RESULT_SUCCESS;
}

// Runs one guarded step; an exception is logged and noted.
template <typename Step>
ctl_result_t Guarded(const char* name, bool& caught, Step step) {
  // An exception becomes CTL_RESULT_SUCCESS, so the caller's sequence goes on; only the caught
  // flag records it, and intel_i2c_main turns that flag into -1.
  try {
    return step();
  } catch (const std::exception& e) {
    LOG(ERROR) << name << e.what();
    caught = true;
    return CTL_RESULT_SUCCESS;
  }
}

}  // namespace

ctl_result_t I2CAUXGetVcpValue(ctl_display_output_handle_t output, MonitorApi& request) {
  // VcpValue parses the reply only when the read succeeded; otherwise vcpValue keeps its old
  // value.
  std::vector<std::uint8_t> reply(kVcpValueReplySize);
  const ctl_result_t result = AskVcp(output, request, reply);
  if (result == CTL_RESULT_SUCCESS) request.vcpValue = VcpValue(reply);
  // The trailing pause runs on success and failure alike, spacing this exchange from whatever the
  // monitor gets next.
  Sleep(kWaitMs);
  return result;
}

ctl_result_t I2CAUXGetVcpStringValue(ctl_display_output_handle_t output, MonitorApi& request) {
  std::vector<std::uint8_t> reply(kVcpTextReplySize);
  const ctl_result_t result = AskVcp(output, request, reply);
  if (result == CTL_RESULT_SUCCESS)
    if (auto hex = VcpTextOfReply(reply)) request.vcpText = std::move(*hex);
  Sleep(kWaitMs);
  return result;
}

ctl_result_t I2CAUXSetVcpValue(ctl_display_output_handle_t output, MonitorApi& request) {
  // Only the value's low byte is sent, with a zero high byte: 300 (0x12C) goes out as 0x2C, that
  // is 44.
  const auto frame = SetVcpFrame(static_cast<std::uint8_t>(request.vcpCode), 0x00,
                                 static_cast<std::uint8_t>(request.vcpValue & 0xFF));
  // A failed write does not change the return value, which is always success. The caller sees the
  // outcome through frameWritten, set only on success, and through the explanation WriteFailed
  // leaves.
  if (ctl_result_t written = Write(output, frame))
    WriteFailed(request, written);
  else
    request.frameWritten = true;
  Sleep(kWaitMs);
  return CTL_RESULT_SUCCESS;
}

ctl_result_t I2CAUXSetVcpStringValue(ctl_display_output_handle_t output, MonitorApi& request) {
  const auto frame = SetVcpTextFrame(static_cast<std::uint8_t>(request.vcpCode), request.vcpText);
  // SetVcpTextFrame gives no frame for a text it cannot encode. That case is reported as
  // CTL_RESULT_ERROR_INVALID_SIZE under this function's name, just like a failed write.
  if (ctl_result_t written = frame ? Write(output, *frame) : CTL_RESULT_ERROR_INVALID_SIZE)
    WriteFailed(request, written, "I2CAUXSetVcpStringValue");
  else
    request.frameWritten = true;
  Sleep(kWaitMs);
  return CTL_RESULT_SUCCESS;
}

// Asks for the capabilities string chunk by chunk and keeps appending until a short chunk marks
// the end; only then is the text stored on the request.
ctl_result_t I2CAUXReadCapabilityAccess(ctl_display_output_handle_t output, MonitorApi& request) {
  std::string text;
  std::vector<std::uint8_t> reply(kCapabilitiesReplySize);
  for (int page = 0; page < kCapabilitiesPages; ++page) {
    // Offsets 0x00 to 0xE0 in steps of 0x20 give eight requests per page.
    for (int offset = 0; offset <= 0xE0; offset += 0x20) {
      const auto frame = CapabilitiesFrame(static_cast<std::uint8_t>(page), static_cast<std::uint8_t>(offset));
      // A write failure is only recorded; the read is still attempted and decides what happens
      // next.
      if (ctl_result_t written = Write(output, frame)) WriteFailed(request, written);
      Sleep(kWaitMs);
      // A failed read ends the whole request with its code and leaves capabilities unset.
      if (ctl_result_t result = Read(output, reply)) {
        Sleep(kWaitMs);
        return result;
      }
      // A reply that is not a capabilities reply ends the request as a success with capabilities
      // unset, so only the log and the empty field show the failure.
      if (!IsCapabilitiesReply(reply)) {
        LOG(ERROR) << "I2CAUXReadCapabilityAccess Read data error";
        Sleep(kWaitMs);
        return CTL_RESULT_SUCCESS;
      }
      // The fixed-extent span needs reply.size() to equal kCapabilitiesReplySize. This holds
      // because the vector was built with that size and nothing resizes it.
      if (AppendCapabilitiesChunk(text, std::span<const std::uint8_t, kCapabilitiesReplySize>(reply.data(),
                                                                                             reply.size())) <
          kCapabilitiesChunk) {
        request.capabilities = text;
        Sleep(kWaitMs);
        return CTL_RESULT_SUCCESS;
      }
    }
  }
  // Reached only when every page and offset returned a full chunk; capabilities stays unset.
  LOG(ERROR) << "intel ReadCapability failed, invalid response after 8 tests";
  return CTL_RESULT_SUCCESS;
}

ctl_result_t EnumerateDisplayHandles(ctl_display_output_handle_t* outputs, std::uint32_t outputCount,
                                     MonitorApi& request) {
  const int position = request.monitorIndex;
  // A negative index, or one at or past the output count, is noted on the request and treated as
  // success. intel_i2c_main already refuses negatives, so this check covers direct callers.
  if (position < 0 || static_cast<std::uint32_t>(position) >= outputCount) {
    NoOutputAtIndex(request);
    return CTL_RESULT_SUCCESS;
  }
  ctl_display_output_handle_t output = outputs[position];
  LOG(INFO) << kOutputHandle << static_cast<const void*>(output);
  ctl_display_properties_t properties{};
  properties.Size = sizeof properties;
  if (ctl_result_t result = ctlGetDisplayProperties(output, &properties)) {
    CallFailed(request, "ctlGetDisplayProperties", result);
    return result;
  }
  // An output that is not attached is skipped, with an error text on the request and a success
  // result, so nothing is sent to it.
  if (!(properties.DisplayConfigFlags & CTL_DISPLAY_CONFIG_FLAG_DISPLAY_ATTACHED)) {
    const std::string text = "Display " + std::to_string(position) + " is not attached, skipping the call for this display";
    request.SetError(Utf8ToWString(text));
    LOG(WARNING) << text;
    return CTL_RESULT_SUCCESS;
  }
  ctl_result_t result = CTL_RESULT_SUCCESS;
  switch (request.requestType) {
    case RequestCapabilities: result = I2CAUXReadCapabilityAccess(output, request); break;
    case RequestGetVcp: result = I2CAUXGetVcpValue(output, request); break;
    case RequestGetVcpString: result = I2CAUXGetVcpStringValue(output, request); break;
    case RequestSetVcp: result = I2CAUXSetVcpValue(output, request); break;
    case RequestSetVcpString: result = I2CAUXSetVcpStringValue(output, request); break;
    // EDID returns its result directly, without the PrintFailure line below.
    case RequestEdid: return ReadEdid(output, position, request);
    // Unknown request types send nothing and succeed.
    default: return CTL_RESULT_SUCCESS;
  }
  // The Set functions always return success, so this line appears only for failed capability or
  // Get reads. The empty name makes the line begin with " returned failure code".
  if (result) PrintFailure("", result);
  return result;
}

ctl_result_t EnumerateTargetDisplays(std::uint32_t adapterCount, ctl_device_adapter_handle_t* adapters,
                                     MonitorApi& request) {
  // The output at the monitor's position on another Intel adapter drives
  // another monitor, so the request goes to one adapter: the one whose LUID
  // (ctlGetDeviceProperties) is the one the request names, else the only one
  // the library lists. Which of several it would be nobody can tell.
  const std::wstring display = Utf8ToWString(request.adapterName);
  // Without a LUID only a single adapter can be taken; with no adapters at all, the loop below
  // simply finds nothing.
  if (!request.adapterLuid && adapterCount > 1) {
    request.ExplainSet(L"Intel adapter unknown for display: " + display);
    return CTL_RESULT_SUCCESS;
  }
  ctl_result_t result = CTL_RESULT_SUCCESS;
  bool reached = false;
  // The loop stops once an adapter is reached, so every continue after reached is set leaves the
  // loop.
  for (std::uint32_t a = 0; a < adapterCount && !reached; ++a) {
    LOG(INFO) << "Adapter Handle: " << static_cast<const void*>(adapters[a]);
    if (request.adapterLuid) {
      LUID luid{};
      // With one adapter, a failed LUID query is only logged and that adapter is used anyway. With
      // several, the failure is kept in result and the next adapter is tried.
      if (ctl_result_t failed = AdapterLuid(adapters[a], luid)) {
        // The only adapter is the monitor's if any is. One among others may
        // be: unless another is, the request failed.
        if (adapterCount == 1) {
          LOG(ERROR) << FailureText("ctlGetDeviceProperties", failed);
        } else {
          CallFailed(request, "ctlGetDeviceProperties", failed);
          // If a later adapter matches, its own calls overwrite this result. If none does, this
          // failure is what the function returns, and it suppresses the not-found message.
          result = failed;
          continue;
        }
      } else if (!SameAdapter(luid, *request.adapterLuid)) {
        continue;
      }
    }
    reached = true;
    std::uint32_t count = 0;
    result = ctlEnumerateDisplayOutputs(adapters[a], &count, nullptr);
    if (result) {
      CallFailed(request, "ctlEnumerateDisplayOutputs", result);
      continue;
    }
    // With no outputs, the request is told its display was not found, and the loop ends with a
    // success result.
    if (count == 0) {
      NoOutputAtIndex(request);
      LOG(WARNING) << "Invalid Display Count. skipping display enumration for adapter:" << a;
      continue;
    }
    std::vector<ctl_display_output_handle_t> outputs;
    // Out of memory is returned straight away, without an explanation on the request.
    if (!Allocate(outputs, count, "hDisplayOutput")) return CTL_RESULT_ERROR_OUT_OF_HOST_MEMORY;
    result = ctlEnumerateDisplayOutputs(adapters[a], &count, outputs.data());
    if (result) {
      CallFailed(request, "ctlEnumerateDisplayOutputs", result);
      return result;
    }
    // The library may answer fewer outputs than it first said, never more.
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(outputs.size()));
    result = EnumerateDisplayHandles(outputs.data(), count, request);
    if (result) {
      LOG(ERROR) << "EnumerateDisplayHandles returned failure code: 0x" << HexOf(result);
      return result;
    }
  }
  // Example: two adapters whose LUIDs both differ from the request's leave reached false and
  // result successful, so this explanation is set.
  if (!reached && result == CTL_RESULT_SUCCESS) request.ExplainSet(L"Intel adapter not found for display: " + display);
  return result;
}

int intel_i2c_main(MonitorApi& request) {
  // Negative indices are refused before the library is touched, so this path needs no ctlClose.
  if (request.monitorIndex < 0) {
    LOG(ERROR) << kBadIndex << request.monitorIndex;
    request.SetError(L"Intel Invalid monitor index");
    return -1;
  }
  bool caught = false;
  ctl_api_handle_t api = nullptr;
  std::vector<ctl_device_adapter_handle_t> adapters;
  // The steps run in an immediately invoked lambda, so each early return still reaches the
  // ctlClose below.
  const ctl_result_t result = [&]() -> ctl_result_t {
    ctl_init_args_t args = InitArgs();
    ctl_result_t step = Guarded("intel_i2c_main ctlInit", caught, [&] { return ctlInit(&args, &api); });
    if (step) {
      CallFailed(request, "intel_i2c_main ctlInit", step);
      return step;
    }
    std::uint32_t count = 0;
    step = Guarded("intel_i2c_main ctlEnumerateDevices", caught, [&] { return ctlEnumerateDevices(api, &count, nullptr); });
    if (step) {
      CallFailed(request, "intel_i2c_main ctlEnumerateDevices", step);
      return step;
    }
    // A count of zero gives an empty list; EnumerateTargetDisplays then loops over nothing, and
    // the request gets the adapter-not-found explanation.
    if (!Allocate(adapters, count, "hDevices")) return CTL_RESULT_ERROR_OUT_OF_HOST_MEMORY;
    step = Guarded("intel_i2c_main ctlEnumerateDevices1", caught,
                   [&] { return ctlEnumerateDevices(api, &count, adapters.data()); });
    if (step) {
      CallFailed(request, "intel_i2c_main ctlEnumerateDevices1", step);
      return step;
    }
    // The library may answer fewer adapters than it first said, never more.
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(adapters.size()));
    // count was clamped above, so the list passed never reaches past the vector.
    step = EnumerateTargetDisplays(count, adapters.data(), request);
    if (step) LOG(ERROR) << "intel_i2c_main EnumerateTargetDisplays returned failure code: 0x" << HexOf(step);
    return step;
  }();
  ctlClose(api);
  // A caught exception outweighs any library code and gives -1; otherwise the library code is
  // returned as an int, 0 on success.
  return caught ? -1 : static_cast<int>(result);
}

// Initialises and closes again only to see whether the library answers; a failed initialisation
// leaves nothing to close.
bool HasIntelDriver() {
  ctl_api_handle_t api = nullptr;
  ctl_init_args_t args = InitArgs();
  if (ctl_result_t result = ctlInit(&args, &api)) {
    LOG(ERROR) << "intel_i2c_main ctlInit returned failure code: 0x" << HexOf(result);
    return false;
  }
  ctlClose(api);
  return true;
}
