// Our declarations of the Intel Graphics Control Library ("ControlLib.dll")
// as the suite calls it: the records, result codes and functions. DisplayKit
// links our loader of the library (platform/vendor/src/igcl_wrapper.cpp),
// whose ctl functions it exports; the plug-ins load the library themselves
// and look the same functions up by name.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#ifdef CTL_WRAPPER_BUILDING
#define CTL_WRAPPER_API __declspec(dllexport)
#else
#define CTL_WRAPPER_API
#endif

typedef std::uint32_t ctl_result_t;
constexpr ctl_result_t CTL_RESULT_SUCCESS = 0;
// Also the loader's answer while the library is not loaded or lacks a function.
constexpr ctl_result_t CTL_RESULT_ERROR_NOT_INITIALIZED = 0x40000001;
constexpr ctl_result_t CTL_RESULT_ERROR_INVALID_ARGUMENT = 0x40000004;
constexpr ctl_result_t CTL_RESULT_ERROR_UNSUPPORTED_VERSION = 0x40000009;
constexpr ctl_result_t CTL_RESULT_ERROR_INVALID_SIZE = 0x4000000B;
constexpr ctl_result_t CTL_RESULT_ERROR_OUT_OF_HOST_MEMORY = 0x4000000E;
constexpr ctl_result_t CTL_RESULT_ERROR_INVALID_NULL_HANDLE = 0x40000010;
constexpr ctl_result_t CTL_RESULT_ERROR_INVALID_NULL_POINTER = 0x40000011;
constexpr ctl_result_t CTL_RESULT_ERROR_LOAD = 0x40000026;

struct ctl_api_handle_s;
struct ctl_device_adapter_handle_s;
struct ctl_display_output_handle_s;
typedef ctl_api_handle_s* ctl_api_handle_t;
typedef ctl_device_adapter_handle_s* ctl_device_adapter_handle_t;
typedef ctl_display_output_handle_s* ctl_display_output_handle_t;

constexpr std::uint32_t CTL_OPERATION_TYPE_READ = 1;
constexpr std::uint32_t CTL_OPERATION_TYPE_WRITE = 2;

struct ctl_application_id_t {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

struct ctl_init_args_t {
  std::uint32_t Size;
  std::uint8_t Version;
  std::uint32_t AppVersion;  // major version in the high 16 bits, minor in the low
  std::uint32_t flags;
  std::uint32_t SupportedVersion;
  ctl_application_id_t ApplicationUID;
};
static_assert(sizeof(ctl_init_args_t) == 36);

struct ctl_device_adapter_properties_t {
  std::uint32_t Size;
  std::uint8_t Version;
  void* pDeviceID;  // the caller's buffer of device_id_size bytes; the first 32 bits are the adapter id
  std::uint32_t device_id_size;
  std::uint32_t device_type;  // 1: graphics
  std::uint8_t reserved24[40];
  std::uint32_t pci_vendor_id;
  std::uint32_t pci_device_id;
  std::uint32_t rev_id;
  std::uint8_t reserved76[12];
  char name[100];
  std::uint8_t reserved188[132];
};
// The layouts of the 64-bit library.
static_assert(sizeof(void*) != 8 || offsetof(ctl_device_adapter_properties_t, pci_vendor_id) == 64);
static_assert(sizeof(void*) != 8 || offsetof(ctl_device_adapter_properties_t, name) == 88);
static_assert(sizeof(void*) != 8 || sizeof(ctl_device_adapter_properties_t) == 320);

// Bits of DisplayConfigFlags.
constexpr std::uint32_t CTL_DISPLAY_CONFIG_FLAG_DISPLAY_ACTIVE = 1;
constexpr std::uint32_t CTL_DISPLAY_CONFIG_FLAG_DISPLAY_ATTACHED = 2;

struct ctl_display_properties_t {
  std::uint32_t Size;
  std::uint8_t Version;
  std::uint8_t OsDisplayEncoderHandle[16];
  std::uint32_t Type;
  std::uint32_t AttachedDisplayMuxType;
  std::uint32_t ProtocolConverterOutput;
  std::uint32_t SupportedSpec;
  std::uint32_t SupportedOutputBPCFlags;
  std::uint32_t ProtocolConverterType;
  std::uint32_t DisplayConfigFlags;
  std::uint8_t reserved52[148];  // feature flags and the display timing
};
static_assert(offsetof(ctl_display_properties_t, Type) == 24);
static_assert(offsetof(ctl_display_properties_t, DisplayConfigFlags) == 48);
static_assert(sizeof(ctl_display_properties_t) == 200);

constexpr std::uint32_t CTL_AUX_FLAG_NATIVE_AUX = 1;
constexpr std::uint32_t CTL_AUX_FLAG_I2C_AUX = 2;
constexpr std::uint32_t CTL_AUX_FLAG_I2C_AUX_MOT = 4;

struct ctl_aux_access_args_t {
  std::uint32_t Size;
  std::uint8_t Version;
  std::uint32_t OpType;
  std::uint32_t Flags;
  std::uint32_t Address;
  std::uint64_t RAD;
  std::uint32_t PortID;
  std::uint32_t DataSize;
  std::uint8_t Data[132];
};
static_assert(offsetof(ctl_aux_access_args_t, DataSize) == 36);
static_assert(sizeof(ctl_aux_access_args_t) == 176);

constexpr std::size_t CTL_I2C_MAX_DATA_SIZE = 128;

struct ctl_i2c_access_args_t {
  std::uint32_t Size;
  std::uint8_t Version;
  std::uint32_t DataSize;
  std::uint32_t Address;  // the 8-bit slave address
  std::uint32_t OpType;
  std::uint32_t Offset;   // the sub-address, sent before the data
  std::uint32_t Flags;
  std::uint64_t RAD;
  std::uint8_t Data[CTL_I2C_MAX_DATA_SIZE];
};
static_assert(offsetof(ctl_i2c_access_args_t, Data) == 40);
static_assert(sizeof(ctl_i2c_access_args_t) == 168);

// Block BlockNumber of the panel's EDID; with DescriptorDataSize 0 and no
// buffer the library answers the block's size.
struct ctl_panel_descriptor_access_args_t {
  std::uint32_t Size;
  std::uint8_t Version;
  std::uint32_t OpType;
  std::uint32_t BlockNumber;
  std::uint32_t DescriptorDataSize;
  std::uint8_t* pDescriptorData;
};
static_assert(sizeof(void*) != 8 || sizeof(ctl_panel_descriptor_access_args_t) == 32);

// The functions, as the library exports them and as our loader forwards them:
// X(name, parameters, arguments).
#define CTL_FORWARDED_FUNCTIONS(X)                                                                                \
  X(ctlEnumerateDevices,                                                                                          \
    (ctl_api_handle_t hAPIHandle, std::uint32_t * pCount, ctl_device_adapter_handle_t * phDevices),               \
    (hAPIHandle, pCount, phDevices))                                                                              \
  X(ctlGetDeviceProperties, (ctl_device_adapter_handle_t hDAhandle, ctl_device_adapter_properties_t * pProperties), \
    (hDAhandle, pProperties))                                                                                     \
  X(ctlEnumerateDisplayOutputs,                                                                                   \
    (ctl_device_adapter_handle_t hDeviceAdapter, std::uint32_t * pCount,                                          \
     ctl_display_output_handle_t * phDisplayOutputs),                                                             \
    (hDeviceAdapter, pCount, phDisplayOutputs))                                                                   \
  X(ctlGetDisplayProperties, (ctl_display_output_handle_t hDisplayOutput, ctl_display_properties_t * pProperties), \
    (hDisplayOutput, pProperties))                                                                                \
  X(ctlAUXAccess, (ctl_display_output_handle_t hDisplayOutput, ctl_aux_access_args_t * pAuxAccessArgs),         \
    (hDisplayOutput, pAuxAccessArgs))                                                                             \
  X(ctlI2CAccess, (ctl_display_output_handle_t hDisplayOutput, ctl_i2c_access_args_t * pI2cAccessArgs),         \
    (hDisplayOutput, pI2cAccessArgs))                                                                             \
  X(ctlPanelDescriptorAccess,                                                                                     \
    (ctl_display_output_handle_t hDisplayOutput, ctl_panel_descriptor_access_args_t * pPanelDescriptorAccessArgs), \
    (hDisplayOutput, pPanelDescriptorAccessArgs))

#define CTL_FUNCTIONS(X)                                                                             \
  X(ctlInit, (ctl_init_args_t * pInitDesc, ctl_api_handle_t * phAPIHandle), (pInitDesc, phAPIHandle)) \
  X(ctlClose, (ctl_api_handle_t hAPIHandle), (hAPIHandle))                                            \
  CTL_FORWARDED_FUNCTIONS(X)

#define CTL_DECLARE(name, params, args)      \
  typedef ctl_result_t(*name##_fn) params; \
  extern "C" CTL_WRAPPER_API ctl_result_t name params;
CTL_FUNCTIONS(CTL_DECLARE)
#undef CTL_DECLARE
