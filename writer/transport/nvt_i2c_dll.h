// The binding of NvtI2C.dll: its module handle and 29 entry points, each bound
// by name or empty. Every wrapper logs the call and its outcome; a wrapper
// whose entry is empty sets the error output to 1 and answers 1.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "vendor/nvt_i2c.h"

namespace writer::transport {

// Owns the loaded module. Copying is deleted because two copies would both free the same HMODULE,
// and the destructor unloads whatever is still loaded.
class NvtI2cDll {
 public:
  NvtI2cDll() = default;
  NvtI2cDll(const NvtI2cDll&) = delete;
  NvtI2cDll& operator=(const NvtI2cDll&) = delete;
  ~NvtI2cDll() {
    if (IsLoaded()) Unload();
  }

  // Returns true when the library is, or already was, loaded with both critical entries bound; on
  // false the object is left unloaded.
  bool Load(const std::string& fileName);
  void Unload();
  // True from a successful Load until the next Unload; a failed Load leaves it false.
  bool IsLoaded() const { return module_ != nullptr; }

  void Open();
  void Close();
  // Set and read by callers; Unload resets it to 0.
  void SetPlatformId(std::uint8_t id) { platformId_ = id; }
  std::uint8_t PlatformId() const { return platformId_; }

  // Answers platformId when the display was reached, and 1 when the entry is missing, instead of
  // following the 0-on-success rule of the other wrappers.
  std::uint8_t DeviceConnect(std::uint8_t platformId, std::uint8_t* buffer, std::uint8_t* displayPort, int flag);
  std::uint8_t DDCCICmd(const std::uint8_t* writeData, int writeLength, std::uint8_t* readBuffer, int readLength,
                        int handshakeDelayMs, int* error);
  std::uint8_t SetSpeed(int port, int speedKhz, int* error);
  std::uint8_t WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, const std::uint8_t* data,
                          std::uint16_t length, int* error);
  std::uint8_t ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, std::uint8_t* buffer,
                         std::uint16_t length, int* error);
  std::uint8_t ISPReadSRAM(std::uint16_t address, std::uint8_t* value, int timing, int* error);
  std::uint8_t ISPWriteSRAM(std::uint16_t address, std::uint8_t value, int timing, int* error);
  std::uint8_t ISPChipErase(int timing, int* error);
  std::uint8_t ISPBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, int timing, int* error);
  // error2 is a second error output; like error it may be null, and a missing entry sets both to
  // 1.
  std::uint8_t ISPWritePage(std::uint16_t cmdAddr, std::uint16_t page, const std::uint8_t* data, int timing,
                            int* error, int* error2);
  std::uint8_t ISPGetPage(std::uint8_t newMode, std::uint16_t page, std::uint8_t* buffer, int timing, int* error);
  std::uint8_t ISPGetChecksum(std::uint16_t address, std::uint16_t* checksum, int timing, int* error, int* error2);
  std::uint8_t ISPSetExtendAddr(std::uint16_t address, int timing, int* error, int* error2);
  std::uint8_t ISPGetVersion(std::uint8_t* version, int timing, int* error);
  std::uint8_t ISPSetMultiFunc(std::uint8_t value, int timing, int* error);
  std::uint8_t ISPSPICmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength, int timing,
                         int* error);
  std::uint8_t ISPSetISPMode(int mode, std::uint16_t* mcuId, std::uint8_t* buffer, std::uint8_t bufferLength,
                             int handshakeDelayMs, int* error);
  // Versions of the ISP page and checksum calls that take a 32-bit page or address.
  std::uint8_t ISP500WritePage(std::uint16_t cmdAddr, std::uint32_t page, const std::uint8_t* data, int timing,
                               int* error, int* error2);
  std::uint8_t ISP500GetPage(std::uint8_t newMode, std::uint32_t page, std::uint8_t* buffer, int timing,
                             int* error);
  std::uint8_t ISP500GetChecksum(std::uint32_t address, std::uint16_t* checksum, int timing, int* error,
                                 int* error2);

 private:
  // Fills fn_ from module_; only Load calls it, after the module has been opened.
  void Bind();

  // Non-null exactly while a library is loaded; IsLoaded tests it.
  HMODULE module_ = nullptr;
  std::uint8_t platformId_ = 0;

  // Every entry point, bound or empty; cleared together on unload.
  struct Entries {
    PFN_NVTI2C_GetVersion getVersion = nullptr;
    PFN_NVTI2C_Open open = nullptr;
    PFN_NVTI2C_Close close = nullptr;
    PFN_NVTI2C_DEVICEConnect deviceConnect = nullptr;
    PFN_NVTI2C_DDCCICmd ddcciCmd = nullptr;
    PFN_NVTI2C_SetSpeed setSpeed = nullptr;
    PFN_NVTI2C_WriteBytes writeBytes = nullptr;
    PFN_NVTI2C_ReadBytes readBytes = nullptr;
    PFN_NVTI2C_ISPReadSRAM ispReadSram = nullptr;
    PFN_NVTI2C_ISPWriteSRAM ispWriteSram = nullptr;
    PFN_NVTI2C_ISPChipErase ispChipErase = nullptr;
    PFN_NVTI2C_ISPBlockErase ispBlockErase = nullptr;
    PFN_NVTI2C_ISPWritePage ispWritePage = nullptr;
    PFN_NVTI2C_ISPGetPage ispGetPage = nullptr;
    PFN_NVTI2C_ISPGetChecksum ispGetChecksum = nullptr;
    PFN_NVTI2C_ISPSetExtendAddr ispSetExtendAddr = nullptr;
    PFN_NVTI2C_ISPGetVersion ispGetVersion = nullptr;
    PFN_NVTI2C_ISPSetMultiFunc ispSetMultiFunc = nullptr;
    PFN_NVTI2C_ISPSPICmd ispSpiCmd = nullptr;
    PFN_NVTI2C_ISPSetPort3 ispSetPort3 = nullptr;
    PFN_NVTI2C_ISPGetPort3 ispGetPort3 = nullptr;
    PFN_NVTI2C_ISPSetISPMode ispSetIspMode = nullptr;
    PFN_NVTI2C_ISP_500SectorErase isp500SectorErase = nullptr;
    PFN_NVTI2C_ISP_500WritePage isp500WritePage = nullptr;
    PFN_NVTI2C_ISP_500GetPage isp500GetPage = nullptr;
    PFN_NVTI2C_ISP_500GetChecksum isp500GetChecksum = nullptr;
    PFN_NVTI2C_500WriteBuffer writeBuffer500 = nullptr;
    PFN_NVTI2C_500ReadBuffer readBuffer500 = nullptr;
    PFN_NVTI2C_ISP_870A_WritePage isp870aWritePage = nullptr;
  };
  // Starts with every entry null. Unload resets it by assigning Entries{}, so after unloading
  // every wrapper sees an empty entry.
  Entries fn_;
};

}  // namespace writer::transport
