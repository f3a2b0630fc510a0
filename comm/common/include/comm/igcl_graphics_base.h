// What both plug-ins' Intel Graphics Control Library backends share: the
// library loaded beside the plug-in (or by its plain name) with each function
// looked up by name before each call, the listing of the attached display
// outputs, the candidate list, the output in use, detection, release, and the
// I2C-over-AUX pieces. Each plug-in's CIntelIgclGraphics adds its look at
// each listed output, its candidate test, its choice and its transfers.
#pragma once

#include <afxtempl.h>

#include "comm/candidate_backend.h"
#include "vendor/igcl.h"

struct STRUCT_INTEL_GRAPHICS_DEVICE_NEW {
  int nDisplayIndex = 0;  // within its adapter's outputs
  CString strInfo;
  ctl_display_output_handle_t hDisplayOutput = nullptr;
  DWORD Type = 0;  // 1 DisplayPort, 2 HDMI, 5 CRT
  DWORD AttachedDisplayMuxType = 0;
  DWORD ProtocolConverterOutput = 0;
  DWORD DisplayConfigFlags = 0;
  DWORD ProtocolConverterType = 0;  // bit 0: protocol converter on board
};

extern CList<STRUCT_INTEL_GRAPHICS_DEVICE_NEW> g_listAttachedDevicesIntelNew;

class CIntelIgclGraphicsBase
    : public CCandidateBackend<STRUCT_INTEL_GRAPHICS_DEVICE_NEW, ctl_display_output_handle_t> {
 public:
  CIntelIgclGraphicsBase() : CCandidateBackend(g_listAttachedDevicesIntelNew) {}
  ~CIntelIgclGraphicsBase() override;  // FreeIgclDeviceList
  CIntelIgclGraphicsBase(const CIntelIgclGraphicsBase&) = delete;
  CIntelIgclGraphicsBase& operator=(const CIntelIgclGraphicsBase&) = delete;

  // The candidate search over the listed outputs: mode 0 takes the first
  // the plug-in admits; mode 1 keeps those that pass its candidate test,
  // each the output in use while it is tested; mode 2 keeps all it admits.
  bool Enumerate() final;  // EnumerateIgclDevices
  bool Detect() final;  // DetectIgclDevice
  void Release() final;  // CloseControlLib with the API handle, which is then forgotten
  bool SelectAUXDisplay() final;
  bool I2CCurrentRead(BYTE slave, BYTE* buffer, WORD length) final;

  // Loads the library when it is not loaded yet, then ctlInit.
  static ctl_result_t LoadControlLib(ctl_init_args_t* init, ctl_api_handle_t* api);
  static ctl_result_t CloseControlLib(ctl_api_handle_t api);

 protected:
  ctl_display_output_handle_t DisplayOf(const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& device) const final {
    return device.hDisplayOutput;
  }

  // The plug-in's look at output `index` of the list before the candidate
  // test (its lines, its filters); false skips the output.
  virtual bool Admits(int index, const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output) = 0;
  // The plug-in's candidate test of the output in use.
  virtual bool IsCandidate() = 0;

  // ctlAUXAccess to the output in use.
  ctl_result_t AuxAccess(DWORD operation, DWORD flags, DWORD address, const BYTE* data, DWORD size,
                         ctl_aux_access_args_t& args);
  // `length` bytes read in pieces of 16 into the buffer (the last piece
  // ends the transaction); false at the first piece that fails.
  bool AuxReadPieces(BYTE slave, BYTE* buffer, WORD length, bool logsHandle);
  // A message written in pieces of 16 (the last ends the transaction).
  bool AuxWritePieces(BYTE slave, BYTE sub, const BYTE* message, std::size_t length);

  // ctlI2CAccess to the output in use.
  ctl_result_t I2cAccess(ctl_i2c_access_args_t& args);

 private:
  // Lists the attached DisplayPort, HDMI and CRT outputs into the output
  // list; 0, or 0x4000000e without memory for a handle array.
  ctl_result_t EnumerateIgclOutputs();
  // The candidate search's opening: both lists emptied, the found flag
  // cleared, the outputs listed; false when none was.
  bool BeginCandidateSearch();
  // Copies a listed output into the candidate list.
  void AddCandidate(const STRUCT_INTEL_GRAPHICS_DEVICE_NEW& output);

  CList<STRUCT_INTEL_GRAPHICS_DEVICE_NEW> m_outputs;
  DWORD m_ulDisplayIdCount = 0;
  ctl_api_handle_t m_hApi = nullptr;
};
