// The NVIDIA driver path: a request over NVAPI on the NVIDIA display whose
// GDI name is the request's adapter name.
#pragma once

#include <string>

#include "vendor/nvapi.h"

class MonitorApi;

int i2c_main(MonitorApi& request);
// Whether the driver's NVAPI library is there and initialises.
bool HasNvDriver();

// The I2C work of the request types: 1 when done, 0 on failure.
int ReadCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::string& text);
int GetCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, int& value);
int GetStrCapablitiy(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, std::string& text);
int SetCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, int value);
int SetStrCapability(NvPhysicalGpuHandle gpu, NvU32 outputId, std::uint32_t vcpCode, std::string text);

// Stores the frame's checksum in the last data byte of a write.
void DdcChecksum(NV_I2C_INFO& write);
