// What NvtI2C.dll reaches: the library's own state (the link to a display, the
// module's loads) and the NT68-family scaler behind it, with its ISP boot
// code, SRAM and SPI flash. NvtI2C.dll's exports forward here one to one;
// this is the one place that fixes what each call means (docs/sim.md,
// "nvt_scaler"). The state lives in the simulated PC, so it outlives the
// module and counts its loads.
//
// Results: 0 success; 1 no display connected (no DEVICEConnect since the
// module was loaded or Close); 2 no answer (the display does not answer on
// this link, the scaler is not in ISP mode, a call of the other MCU family,
// an address outside the flash). A failing call sets its error outputs to
// its result; a successful one sets them to 0.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/export.h"
#include "sim/i2c_bus.h"
#include "sim/spi_flash.h"

namespace sim {

struct NvtLink {
  int platform = 0;          // 1 Intel, 2 NVIDIA, 3 AMD, 4 USB_Cypress, 5 USB_FTDI, 6 UART
  bool displayPort = false;  // reported by DEVICEConnect
  bool answers = true;       // false: the adapter connects, but no display answers on it
};

struct NvtVcpFeature {
  std::uint16_t value = 0;
  std::uint16_t maximum = 100;
};

struct NvtSetup {
  std::vector<NvtLink> links;  // none: no platform reaches a display
  std::uint16_t libraryVersion = 0x0102;
  std::uint16_t mcuId = 0xA870;
  std::uint8_t ispVersion = 0x21;
  std::map<std::uint8_t, NvtVcpFeature> vcp;
  std::map<std::uint32_t, std::uint8_t> sram;  // initial SRAM bytes, by (bank << 16 | address)
  std::array<std::uint8_t, 3> flashJedecId{0xEF, 0x40, 0x15};
  std::uint32_t flashSize = 2 * 1024 * 1024;
  std::uint8_t flashStatus = 0x1C;
  std::string flashFile;  // host path; empty: not backed
  std::vector<std::uint8_t> flashContent;  // what the flash holds from address 0, the rest erased
  SpiFlashTimes flashTimes;
};

class SIMPC_API NvtLibrary {
 public:
  static NvtLibrary& Get();

  // MCU ids whose boot code takes the 500-family calls (32-bit addresses);
  // every other scaler takes the standard calls (16-bit pages of 256 bytes).
  static bool Is500Family(std::uint16_t mcuId);

  void Configure(const NvtSetup& setup);  // throws std::runtime_error for an unusable flash file
  void Reset();                            // no scaler in the machine

  // NvtI2C.dll's DllMain: a real load and a real unload of the module.
  void ModuleAttached();
  void ModuleDetached();

  // The exports.
  std::uint16_t GetVersion();
  std::uint8_t Open(int reserved);
  std::uint8_t Close();
  std::uint8_t DeviceConnect(std::uint8_t platformId, std::uint8_t* buffer, std::uint8_t* displayPort, int flag);
  std::uint8_t DdcciCmd(const std::uint8_t* writeData, int writeLength, std::uint8_t* readBuffer, int readLength,
                        int handshakeDelayMs, int* error);
  std::uint8_t SetSpeed(int port, int speedKhz, int* error);
  std::uint8_t WriteBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, const std::uint8_t* data,
                          std::uint16_t length, int* error);
  std::uint8_t ReadBytes(std::uint8_t deviceAddress, std::uint8_t registerAddress, std::uint8_t* buffer,
                         std::uint16_t length, int* error);
  std::uint8_t IspReadSram(std::uint16_t address, std::uint8_t* value, int timing, int* error);
  std::uint8_t IspWriteSram(std::uint16_t address, std::uint8_t value, int timing, int* error);
  std::uint8_t IspChipErase(int timing, int* error);
  std::uint8_t IspBlockErase(std::uint8_t firstBlock, std::uint8_t lastBlock, int timing, int* error);
  std::uint8_t IspWritePage(std::uint16_t cmdAddr, std::uint16_t page, const std::uint8_t* data, int timing,
                            int* error, int* error2);
  std::uint8_t IspGetPage(std::uint8_t mode, std::uint16_t page, std::uint8_t* buffer, int timing, int* error);
  std::uint8_t IspGetChecksum(std::uint16_t page, std::uint16_t* checksum, int timing, int* error, int* error2);
  std::uint8_t IspSetExtendAddr(std::uint16_t address, int timing, int* error, int* error2);
  std::uint8_t IspGetVersion(std::uint8_t* version, int timing, int* error);
  std::uint8_t IspSetMultiFunc(std::uint8_t value, int timing, int* error);
  std::uint8_t IspSpiCmd(std::uint8_t* buffer, std::uint8_t writeLength, std::uint8_t readLength, int timing,
                         int* error);
  std::uint8_t IspSetPort3(std::uint8_t value, int timing, int* error);
  std::uint8_t IspGetPort3(std::uint8_t* value, int timing, int* error);
  std::uint8_t IspSetIspMode(int mode, std::uint16_t* mcuId, std::uint8_t* buffer, std::uint8_t bufferLength,
                             int handshakeDelayMs, int* error);
  std::uint8_t Isp500SectorErase(std::uint32_t address, int timing, int* error);
  std::uint8_t Isp500WritePage(std::uint16_t cmdAddr, std::uint32_t address, const std::uint8_t* data, int timing,
                               int* error, int* error2);
  std::uint8_t Isp500GetPage(std::uint8_t mode, std::uint32_t address, std::uint8_t* buffer, int timing,
                             int* error);
  std::uint8_t Isp500GetChecksum(std::uint32_t address, std::uint16_t* checksum, int timing, int* error,
                                 int* error2);
  std::uint8_t WriteBuffer500(std::uint32_t address, const std::uint8_t* data, std::uint16_t length, int timing,
                              int* error);
  std::uint8_t ReadBuffer500(std::uint32_t address, std::uint8_t* buffer, std::uint16_t length, int timing,
                             int* error);
  std::uint8_t Isp870aWritePage(std::uint16_t cmdAddr, std::uint16_t page, const std::uint8_t* data, int timing,
                                int* error, int* error2);

  // For tests.
  int ModuleLoads() const;    // DllMain attaches so far
  int ModuleUnloads() const;  // DllMain detaches so far
  bool ModuleLoaded() const;
  int ConnectedPlatform() const;  // 0: none
  bool InIspMode() const;
  std::uint8_t MultiFunction() const;
  int SpeedKhz() const;
  BusAccount Bus() const;  // since the scaler was configured
  std::uint8_t Sram(std::uint32_t bankedAddress) const;
  std::uint8_t FlashStatus() const;
  std::vector<std::uint8_t> FlashContent() const;

 private:
  NvtLibrary() = default;
  std::uint8_t Answer(std::uint8_t result, int* error, int* error2 = nullptr);
  // The common gate of a call to the scaler: a link, a display that answers,
  // and ISP mode for the ISP calls.
  std::optional<std::uint8_t> Refuse(bool needsIsp) const;
  std::uint32_t SramAddress(std::uint16_t address) const;
  // `taken`: set when the boot code took the data, whatever the flash made of it.
  std::uint8_t WriteFlash(const char* call, std::uint32_t address, const std::uint8_t* data, std::size_t length,
                          bool family500, int* error, int* error2, bool* taken = nullptr);
  std::uint8_t PageChecksum(const char* call, std::uint32_t address, std::uint16_t* checksum, bool family500,
                            int* error, int* error2);
  const NvtLink* Link() const;
  void Record(const char* call, std::string detail);

  mutable std::mutex mutex_;
  NvtSetup setup_;
  bool present_ = false;
  int loads_ = 0;
  int unloads_ = 0;
  // The library's session: what the module keeps between calls.
  int connected_ = 0;
  I2cBus bus_;
  std::vector<std::uint8_t> pendingReply_;
  std::map<std::uint16_t, std::uint8_t> i2cRegisters_;
  // The scaler: survives the module.
  bool inIsp_ = false;
  std::uint8_t multiFunction_ = 0;
  std::uint16_t extendAddress_ = 0;
  std::uint8_t port3_ = 0xFF;
  // The page the AMD path is filling piece by piece, and how many pieces it took.
  std::uint32_t pieceAddress_ = 0;
  std::size_t piecesTaken_ = 0;
  std::map<std::uint32_t, std::uint8_t> sram_;
  SpiFlash flash_;
};

}  // namespace sim
