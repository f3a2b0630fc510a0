/*
 * Drives the Intel Control Library for I2C over AUX. The library module is loaded once per process
 * into g_hControlLib, and Call looks up each entry point by name on every call.
 * EnumerateIgclOutputs walks the adapters and their outputs and keeps each attached DisplayPort,
 * HDMI or CRT output in m_outputs. Enumerate filters these into m_candidates by MutiMonitorSelect,
 * and Detect or SelectAUXDisplay fixes the output in m_display. Reads and writes then go to
 * m_display in pieces of at most 16 bytes, and Release closes the API handle, freeing the module
 * when the close succeeds.
 */
#include "comm/igcl_graphics_base.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "comm/comm_app.h"
#include "comm/comm_option.h"
#include "comm/device_choice.h"
#include "comm/isp_log.h"

CList<STRUCT_INTEL_GRAPHICS_DEVICE_NEW> g_listAttachedDevicesIntelNew;

namespace {

// One process-wide module of the library.
HMODULE g_hControlLib = nullptr;

// LoadControlLib rejects a requested major version above 1; this value's major part, 0x00010000 >>
// 16, is 1.
constexpr std::uint32_t kAppVersion = 0x00010000;  // interface 1.0
constexpr std::uint32_t kGraphicsDevice = 1;
constexpr std::uint32_t kIntelVendor = 0x8086;
constexpr DWORD kDisplayPort = 1;
constexpr DWORD kHdmi = 2;
constexpr DWORD kCrt = 5;
// Largest data of one AUX transaction; longer transfers are split into pieces of this size.
constexpr std::size_t kAuxPiece = 16;
// Longest DLL path LoadControlLib will try to load.
constexpr std::size_t kPathChars = 511;

// The function `name` of the loaded library, looked up for this one call;
// 0x40000001 when the library is not loaded or lacks it.
template <typename Function, typename... Args>
ctl_result_t Call(const char* name, Args... args) {
  const auto function = g_hControlLib ? reinterpret_cast<Function>(GetProcAddress(g_hControlLib, name)) : nullptr;
  return function ? function(args...) : CTL_RESULT_ERROR_NOT_INITIALIZED;
}

// Room for `count` null handles; false without the memory.
template <typename Handle>
bool Allocate(std::vector<Handle>& handles, std::uint32_t count) {
  // A bad_alloc becomes false so the enumeration can answer out of memory instead of throwing.
  try {
    handles.assign(count, nullptr);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Only DisplayPort, HDMI and CRT outputs become records.
bool IsListedType(DWORD type) { return type == kDisplayPort || type == kHdmi || type == kCrt; }

// Gives the module's folder with its trailing backslash; a path without a backslash gives an empty
// string, and the length is bounded to MAX_PATH characters.
CString FolderOf(HMODULE module) {
  WCHAR path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
  CString text(path, static_cast<int>(std::min<DWORD>(n, MAX_PATH)));
  return text.Left(text.ReverseFind(L'\\') + 1);
}

}  // namespace

CIntelIgclGraphicsBase::~CIntelIgclGraphicsBase() {
  m_outputs.RemoveAll();
  m_candidates.RemoveAll();
}

// Loads the module only when no earlier call did, either by bare name for the system's search or
// from the IntelControlAPI folder under the plug-in folder. It then calls ctlInit with the
// caller's arguments. A failed version check, an over-long path or a failed load returns before
// ctlInit.
ctl_result_t CIntelIgclGraphicsBase::LoadControlLib(ctl_init_args_t* init, ctl_api_handle_t* api) {
  if (!g_hControlLib) {
    if ((init->AppVersion >> 16) > 1) return CTL_RESULT_ERROR_UNSUPPORTED_VERSION;
    CString path;
    if (g_CommOption.UseNameLoadIntelDriverControlDll)
      path.Format(L"%s.dll", L"ControlLib");
    else
      path.Format(L"%s%s.dll", static_cast<LPCWSTR>(g_strPlugInFolder), L"IntelControlAPI\\ControlLib");
    ctl_result_t result = path.GetLength() <= static_cast<int>(kPathChars) ? CTL_RESULT_SUCCESS
                                                                           : CTL_RESULT_ERROR_LOAD;
    DebugLog(L"Get Dll Path%s Result:%d", static_cast<LPCWSTR>(path), result);
    if (result == CTL_RESULT_SUCCESS) {
      g_hControlLib = LoadLibraryW(path);
      if (!g_hControlLib) {
        DebugLog(L"LoadLibraryW Fail Result:%d", GetLastError());
        result = CTL_RESULT_ERROR_LOAD;
      }
    }
    if (!g_hControlLib) return result;
  }
  if (g_CommOption.UseNameLoadIntelDriverControlDll)
    DebugLog(L"LoadLibrary Path: %ls", static_cast<LPCWSTR>(FolderOf(g_hControlLib)));
  return Call<ctlInit_fn>("ctlInit", init, api);
}

// The module stays loaded when ctlClose fails, so a later LoadControlLib reuses it.
ctl_result_t CIntelIgclGraphicsBase::CloseControlLib(ctl_api_handle_t api) {
  const ctl_result_t result = Call<ctlClose_fn>("ctlClose", api);
  if (result == CTL_RESULT_SUCCESS) {
    FreeLibrary(g_hControlLib);
    g_hControlLib = nullptr;
  }
  return result;
}

void CIntelIgclGraphicsBase::Release() {
  // The handle is nulled even when closing fails.
  if (m_hApi) CloseControlLib(m_hApi);
  m_hApi = nullptr;
}

// Each adapter list and output list is counted with a null array first and then filled. A failed
// properties or output call stops the adapter walk but keeps the records found so far. Null
// handles, detached outputs and unlisted types are skipped, so m_ulDisplayIdCount equals the
// number of records in m_outputs.
ctl_result_t CIntelIgclGraphicsBase::EnumerateIgclOutputs() {
  ctl_init_args_t init{};
  init.Size = sizeof init;
  init.AppVersion = kAppVersion;
  ctl_result_t result = LoadControlLib(&init, &m_hApi);
  m_ulDisplayIdCount = 0;
  m_outputs.RemoveAll();
  if (result == CTL_RESULT_SUCCESS) {
    std::uint32_t adapterCount = 0;
    result = Call<ctlEnumerateDevices_fn>("ctlEnumerateDevices", m_hApi, &adapterCount,
                                          static_cast<ctl_device_adapter_handle_t*>(nullptr));
    std::vector<ctl_device_adapter_handle_t> adapters;
    if (result == CTL_RESULT_SUCCESS) {
      // An allocation failure returns at once.
      if (!Allocate(adapters, adapterCount)) return CTL_RESULT_ERROR_OUT_OF_HOST_MEMORY;
      result = Call<ctlEnumerateDevices_fn>("ctlEnumerateDevices", m_hApi, &adapterCount, adapters.data());
      // The driver's count is bounded by the array it was handed.
      adapterCount = std::min<std::uint32_t>(adapterCount, static_cast<std::uint32_t>(adapters.size()));
    }
    if (result != CTL_RESULT_SUCCESS) {
      DebugLog(L"ctlEnumerateDevices returned failure code: 0x%X\n", result);
    } else {
      DebugLog(L"Total number of adapter_count = %u\n", adapterCount);
      for (std::uint32_t a = 0; a < adapterCount; ++a) {
        DebugLog(L"adapter_Index %d\n", static_cast<int>(a));
        std::uint32_t id[2] = {};
        ctl_device_adapter_properties_t properties{};
        properties.Size = sizeof properties;
        properties.pDeviceID = id;
        properties.device_id_size = sizeof id;
        result = Call<ctlGetDeviceProperties_fn>("ctlGetDeviceProperties", adapters[a], &properties);
        if (result != CTL_RESULT_SUCCESS) {
          DebugLog(L"ctlGetDeviceProperties returned failure code: 0x%X\n", result);
          break;
        }
        // Non-graphics devices are skipped; adapters from other vendors are still searched, only
        // their properties are not logged.
        if (properties.device_type != kGraphicsDevice) {
          DebugLog(L"This is not a Graphics device \n");
          continue;
        }
        if (properties.pci_vendor_id == kIntelVendor) {
          const CString name(properties.name, static_cast<int>(strnlen(properties.name, sizeof properties.name)));
          DebugLog(L"Intel Adapter Name :%s", static_cast<LPCWSTR>(name));
          DebugLog(L"Vendor id 0x%X ", properties.pci_vendor_id);
          DebugLog(L"Device id 0x%X ", properties.pci_device_id);
          DebugLog(L"Rev id 0x%X ", properties.rev_id);
          DebugLog(L"Adapter ID 0x%X ", id[0]);
        }
        std::uint32_t outputCount = 0;
        result = Call<ctlEnumerateDisplayOutputs_fn>("ctlEnumerateDisplayOutputs", adapters[a], &outputCount,
                                                     static_cast<ctl_display_output_handle_t*>(nullptr));
        DebugLog(L"ctlEnumerateDisplayOutputs Get display_count: %d\n", outputCount);
        // The count comes first: an adapter without outputs goes on with the
        // next one even when the call that counted them failed, so it hides
        // no later adapter's monitors; its code stays the last result.
        if (outputCount == 0) continue;
        std::vector<ctl_display_output_handle_t> outputs;
        if (result == CTL_RESULT_SUCCESS) {
          if (!Allocate(outputs, outputCount)) return CTL_RESULT_ERROR_OUT_OF_HOST_MEMORY;
          result = Call<ctlEnumerateDisplayOutputs_fn>("ctlEnumerateDisplayOutputs", adapters[a], &outputCount,
                                                       outputs.data());
          outputCount = std::min<std::uint32_t>(outputCount, static_cast<std::uint32_t>(outputs.size()));
        }
        if (result != CTL_RESULT_SUCCESS) {
          DebugLog(L"ctlEnumerateDisplayOutputs returned failure code: 0x%X\n", result);
          break;
        }
        DebugLog(L"Total number of display_count = %u\n", outputCount);
        for (std::uint32_t j = 0; j < outputCount; ++j) {
          if (!outputs[j]) continue;
          ctl_display_properties_t display{};
          display.Size = sizeof display;
          result = Call<ctlGetDisplayProperties_fn>("ctlGetDisplayProperties", outputs[j], &display);
          if (result != CTL_RESULT_SUCCESS) {
            DebugLog(L"ctlGetDisplayOutputProperties returned failure code: 0x%X\n", result);
            continue;
          }
          const int index = static_cast<int>(j);
          DebugLog(L"Dislay Index :%d, Type:%d,AttachedDisplayMuxType:%d, ProtocolConverterOutput:%d "
                   L"DisplayConfigFlags:%d, ProtocolConverterType:%d",
                   index, display.Type, display.AttachedDisplayMuxType, display.ProtocolConverterOutput,
                   display.DisplayConfigFlags, display.ProtocolConverterType);
          // Detached outputs are skipped before the type filter.
          if (!(display.DisplayConfigFlags & CTL_DISPLAY_CONFIG_FLAG_DISPLAY_ATTACHED)) {
            DebugLog(L"Dislay Index :%d, not attached, skipping the call for this display", index);
            continue;
          }
          if (!IsListedType(display.Type)) continue;
          ++m_ulDisplayIdCount;
          STRUCT_INTEL_GRAPHICS_DEVICE_NEW record;
          record.nDisplayIndex = index;
          record.hDisplayOutput = outputs[j];
          record.Type = display.Type;
          record.AttachedDisplayMuxType = display.AttachedDisplayMuxType;
          record.ProtocolConverterOutput = display.ProtocolConverterOutput;
          record.DisplayConfigFlags = display.DisplayConfigFlags;
          record.ProtocolConverterType = display.ProtocolConverterType;
          // This text is the candidate's info that SameDeviceInfo compares against remembered and
          // target texts; it names the output index within its adapter.
          record.strInfo.Format(L"Dislay Index :%d, ProtocolConverterType:%d, Type:%d,AttachedDisplayMuxType:%d, "
                                L"ProtocolConverterOutput:%d DisplayConfigFlags:%d",
                                index, record.ProtocolConverterType, record.Type, record.AttachedDisplayMuxType,
                                record.ProtocolConverterOutput, record.DisplayConfigFlags);
          m_outputs.AddTail(record);
        }
      }
    }
  }
  DebugLog(L"GetDisplayInfo result:0x%x m_ulDisplayIdCount %d \n", result, m_ulDisplayIdCount);
  // Apart from an allocation failure the method answers success; BeginCandidateSearch relies on
  // m_ulDisplayIdCount to tell whether anything was found.
  return CTL_RESULT_SUCCESS;
}

// Clears both lists and the choice, so a new search keeps no output from an earlier one; answers
// true only when at least one listed output was found.
bool CIntelIgclGraphicsBase::BeginCandidateSearch() {
  m_candidates.RemoveAll();
  m_outputs.RemoveAll();
  m_bChosen = false;
  return EnumerateIgclOutputs() == CTL_RESULT_SUCCESS && m_ulDisplayIdCount > 0;
}

void CIntelIgclGraphicsBase::AddCandidate(const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output) {
  m_candidates.AddTail(output);
  DebugLog(L"Add g_listAttachedDevicesIntelNew, Info:%s", static_cast<LPCWSTR>(output.strInfo));
}

// Mode 0 takes the first admitted output and stops. Mode 1 points m_display at each admitted
// output before asking IsCandidate, and adds only the outputs it accepts. Any other mode adds
// every admitted output. The index i counts all outputs, admitted or not.
bool CIntelIgclGraphicsBase::Enumerate() {
  if (!BeginCandidateSearch()) return false;
  int i = 0;
  for (POSITION at = m_outputs.GetHeadPosition(); at; ++i) {
    const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output = m_outputs.GetNext(at);
    if (!Admits(i, output)) continue;
    const int mode = g_CommOption.MutiMonitorSelect;
    if (mode == 0) {
      m_bChosen = true;
      m_display = output.hDisplayOutput;
      break;
    }
    if (mode == 1) {
      m_display = output.hDisplayOutput;
      if (!IsCandidate()) continue;
    }
    AddCandidate(output);
  }
  // The candidate list is written out whichever mode ran.
  WriteDetectedDeviceKeys(m_candidates);
  return true;
}

// A choice made by mode 0 stands; otherwise ChooseCandidate picks among the candidates.
bool CIntelIgclGraphicsBase::Detect() {
  if (!Enumerate()) return false;
  if (!m_bChosen) m_bChosen = SelectAUXDisplay();
  DebugLog(m_bChosen ? L"INTELAUX InitializeCUIExternal success\n" : L"INTELAUX InitializeCUIExternal failed\n");
  return m_bChosen;
}

bool CIntelIgclGraphicsBase::SelectAUXDisplay() {
  DebugLog(L"SelectAUXDisplay Count:%d", CandidateCount());
  if (!ChooseCandidate(*this, GRAPHICS_INTEL, INTEL_SDK_IGCL)) return false;
  // m_display is logged only in the single-candidate case of mode 1.
  if (g_CommOption.MutiMonitorSelect == 1 && CandidateCount() == 1) DebugLog(L"m_hDisplayOutput 0x%X", m_display);
  return true;
}

// Fills fresh arguments for one AUX transaction; data beyond the size of args.Data is not copied,
// and a null or empty source leaves the data zeroed.
ctl_result_t CIntelIgclGraphicsBase::AuxAccess(DWORD operation, DWORD flags, DWORD address, const BYTE* data,
                                               DWORD size, ctl_aux_access_args_t& args) {
  args = {};
  args.Size = sizeof args;
  args.OpType = operation;
  args.Flags = flags;
  args.Address = address;
  args.DataSize = size;
  if (data && size) std::memcpy(args.Data, data, std::min<std::size_t>(size, sizeof args.Data));
  return Call<ctlAUXAccess_fn>("ctlAUXAccess", m_display, &args);
}

// Example: 40 bytes go as pieces of 16, 16 and 8; the first two carry the MOT flag and the last
// the plain I2C over AUX flag, and the first failing piece ends the write with false.
bool CIntelIgclGraphicsBase::AuxWritePieces(BYTE slave, BYTE sub, const BYTE* message, std::size_t length) {
  for (std::size_t at = 0; at < length; at += kAuxPiece) {
    const std::size_t piece = std::min(kAuxPiece, length - at);
    const bool last = at + piece >= length;
    ctl_aux_access_args_t args;
    const ctl_result_t result = AuxAccess(CTL_OPERATION_TYPE_WRITE, last ? CTL_AUX_FLAG_I2C_AUX : CTL_AUX_FLAG_I2C_AUX_MOT,
                                          slave, message + at, static_cast<DWORD>(piece), args);
    DebugLog(result == CTL_RESULT_SUCCESS
                 ? L"m_hDisplayOutput 0x%X, ctlAUXAccess for I2C Over Aux write 0x%X ucSubAddress:0x%x returned "
                   L"Success code: 0x%X\n"
                 : L"m_hDisplayOutput 0x%X, ctlAUXAccess for I2C Over Aux write 0x%X ucSubAddress:0x%x returned "
                   L"failure code: 0x%X\n",
             m_display, slave, sub, result);
    if (result != CTL_RESULT_SUCCESS) return false;
  }
  return true;
}

// Uses the same piece and flag pattern as writing. With logsHandle false, the 16-byte pieces log
// without the handle and a shorter last piece logs with it, so a 40-byte read logs the handle only
// on the 8-byte piece.
bool CIntelIgclGraphicsBase::AuxReadPieces(BYTE slave, BYTE* buffer, WORD length, bool logsHandle) {
  for (std::size_t at = 0; at < length; at += kAuxPiece) {
    const std::size_t piece = std::min<std::size_t>(kAuxPiece, length - at);
    const bool last = at + piece >= length;
    ctl_aux_access_args_t args;
    const ctl_result_t result = AuxAccess(CTL_OPERATION_TYPE_READ, last ? CTL_AUX_FLAG_I2C_AUX : CTL_AUX_FLAG_I2C_AUX_MOT,
                                          slave, nullptr, static_cast<DWORD>(piece), args);
    // Only the full pieces of a current read leave the handle out of their lines.
    const bool withHandle = logsHandle || piece < kAuxPiece;
    // A piece the driver reports shorter than asked is no read: the caller's
    // buffer would keep old bytes in place of the missing ones.
    if (result != CTL_RESULT_SUCCESS || args.DataSize < piece) {
      if (withHandle)
        DebugLog(L"m_hDisplayOutput 0x%X,ctlAUXAccess for I2C Over AUx Read 0x%X Read returned failure code: 0x%X\n",
                 m_display, slave, result);
      else
        DebugLog(L"ctlAUXAccess for I2C Over AUx Read 0x%X Read returned failure code: 0x%X\n", slave, result);
      return false;
    }
    // A count beyond the piece is bounded by what the caller's buffer has room for.
    std::memcpy(buffer + at, args.Data, piece);
    if (withHandle)
      DebugLog(L"m_hDisplayOutput 0x%X,ctlAUXAccess for I2C Over AUx Read 0x%X Read returned Success code: 0x%X\n",
               m_display, slave, result);
    else
      DebugLog(L"ctlAUXAccess for I2C Over AUx Read 0x%X Read returned Success code: 0x%X\n", slave, result);
    // Each received byte of the piece is logged with its index within the piece.
    for (std::size_t i = 0; i < piece; ++i) DebugLog(L"Read data[%d] = : 0x%X\n", static_cast<int>(i), args.Data[i]);
  }
  return true;
}

// Fails when no display has been chosen; a current read logs the handle only on short pieces.
bool CIntelIgclGraphicsBase::I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) {
  if (!m_display) return false;
  return AuxReadPieces(slave, buffer, length, false);
}

// Only the size is set here; the caller fills the rest of args.
ctl_result_t CIntelIgclGraphicsBase::I2cAccess(ctl_i2c_access_args_t& args) {
  args.Size = sizeof args;
  return Call<ctlI2CAccess_fn>("ctlI2CAccess", m_display, &args);
}
