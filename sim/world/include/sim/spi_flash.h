// An SPI NOR flash: JEDEC id, status register with write enable and block
// protection, erase to 0xFF, and programming that can only clear bits; each
// erase and program keeps the part busy for its time. Its content may be
// backed by a host file, loaded when configured and written through after
// every change, so another process can check it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/clock.h"
#include "sim/export.h"

namespace sim {

// How long the part is busy with each change, as its data sheet gives them.
struct SpiFlashTimes {
  Clock::Duration chipErase = std::chrono::milliseconds(5000);
  Clock::Duration blockErase = std::chrono::milliseconds(150);  // 32 or 64 KiB
  Clock::Duration sectorErase = std::chrono::milliseconds(45);  // 4 KiB
  Clock::Duration pageProgram = std::chrono::microseconds(700);  // 256 bytes; fewer take their share
};

class SIMPC_API SpiFlash {
 public:
  static constexpr std::uint8_t kWriteEnableLatch = 0x02;
  // Block-protect bits (BP0..BP4): any of them set protects the whole array.
  static constexpr std::uint8_t kProtectMask = 0x7C;

  // Replaces the part, erased but for `content` from address 0; an empty
  // file name means no backing file, else the file's content wins. Throws
  // std::runtime_error when the file cannot be used.
  void Configure(std::array<std::uint8_t, 3> jedecId, std::uint32_t size, std::uint8_t status,
                 const std::string& backingFile, std::span<const std::uint8_t> content = {},
                 const SpiFlashTimes& times = {});

  // One raw SPI command (opcode and its bytes); answers `readLength` bytes.
  std::vector<std::uint8_t> Command(std::span<const std::uint8_t> command, std::size_t readLength);

  // What the scaler's boot code does itself, write enable included. A
  // protected array ignores them, as the part does. False: outside the array.
  bool Program(std::uint32_t address, std::span<const std::uint8_t> data);
  bool Erase(std::uint32_t address, std::uint32_t length);
  void EraseChip();
  bool Read(std::uint32_t address, std::span<std::uint8_t> out) const;

  std::array<std::uint8_t, 3> JedecId() const { return jedecId_; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(content_.size()); }
  std::uint8_t Status() const { return status_; }
  bool IsProtected() const { return (status_ & kProtectMask) != 0; }
  const std::vector<std::uint8_t>& Content() const { return content_; }

  // The time the part was busy since the last call.
  Clock::Duration TakeBusyTime();

 private:
  bool Inside(std::uint32_t address, std::size_t length) const;
  bool TakeWriteEnable();
  void Persist(std::uint32_t address, std::size_t length);
  void Programmed(std::size_t bytes);
  void Erased(std::uint32_t length);

  std::array<std::uint8_t, 3> jedecId_{};
  std::uint8_t status_ = 0;
  std::vector<std::uint8_t> content_;
  std::string backingFile_;
  SpiFlashTimes times_;
  Clock::Duration busy_{0};
};

}  // namespace sim
