/*
 * Simulates a SPI NOR flash as a byte image plus a status register. Command answers raw opcode
 * transactions, while Program, Erase and Read act on the image directly. Configure must run first:
 * it sizes the image and rewrites the optional backing file so that Persist can later patch ranges
 * in place. Write and erase opcodes spend the write enable latch, and each change adds busy time
 * that TakeBusyTime hands over once.
 */
#include "sim/spi_flash.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace sim {

namespace {

constexpr std::uint8_t kWriteStatus = 0x01;
constexpr std::uint8_t kPageProgram = 0x02;
constexpr std::uint8_t kReadData = 0x03;
constexpr std::uint8_t kWriteDisable = 0x04;
constexpr std::uint8_t kReadStatus = 0x05;
constexpr std::uint8_t kWriteEnable = 0x06;
constexpr std::uint8_t kSectorErase = 0x20;
constexpr std::uint8_t kBlockErase32 = 0x52;
constexpr std::uint8_t kChipErase = 0x60;
constexpr std::uint8_t kReadJedecId = 0x9F;
constexpr std::uint8_t kChipEraseAlt = 0xC7;
constexpr std::uint8_t kBlockErase64 = 0xD8;

// Reads a big-endian address from bytes one to three, so {0x03, 0x01, 0x02, 0x03} gives 0x010203.
// A command under four bytes gets all ones, which lies past the end of any smaller image.
std::uint32_t Address24(std::span<const std::uint8_t> command) {
  if (command.size() < 4) return 0xFFFFFFFF;
  return std::uint32_t{command[1]} << 16 | std::uint32_t{command[2]} << 8 | command[3];
}

}  // namespace

void SpiFlash::Configure(std::array<std::uint8_t, 3> jedecId, std::uint32_t size, std::uint8_t status,
                         const std::string& backingFile, std::span<const std::uint8_t> content,
                         const SpiFlashTimes& times) {
  jedecId_ = jedecId;
  status_ = status & 0xFC;
  content_.assign(size, 0xFF);
  // Content beyond size is dropped, and the rest of the image reads as erased 0xFF.
  std::copy_n(content.begin(), std::min<std::size_t>(content.size(), size), content_.begin());
  backingFile_ = backingFile;
  times_ = times;
  busy_ = {};
  if (backingFile_.empty()) return;
  std::error_code error;
  if (std::filesystem::exists(backingFile_, error)) {
    // With an error code, a failing file_size yields the largest value, so that case throws here
    // too.
    if (std::filesystem::file_size(backingFile_, error) > size)
      throw std::runtime_error("the flash file is larger than the flash");
    std::ifstream in(backingFile_, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the flash file");
    in.read(reinterpret_cast<char*>(content_.data()), size);
  }
  // Writing the whole image back leaves the file exactly size bytes long, which Persist's in-place
  // writes rely on.
  std::ofstream out(backingFile_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(content_.data()), static_cast<std::streamsize>(content_.size()));
  if (!out) throw std::runtime_error("cannot write the flash file");
}

// Compares length with the room left rather than adding the two, so nothing wraps. With 4096
// bytes, address 4000 and length 200 fail, while address 4096 with length 0 passes.
bool SpiFlash::Inside(std::uint32_t address, std::size_t length) const {
  return address <= content_.size() && length <= content_.size() - address;
}

// The latch is cleared even when protection or a range check then stops the operation.
bool SpiFlash::TakeWriteEnable() {
  const bool enabled = status_ & kWriteEnableLatch;
  status_ &= ~kWriteEnableLatch;
  return enabled;
}

void SpiFlash::Persist(std::uint32_t address, std::size_t length) {
  if (backingFile_.empty() || length == 0) return;
  std::fstream file(backingFile_, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(address);
  file.write(reinterpret_cast<const char*>(content_.data() + address), static_cast<std::streamsize>(length));
}

void SpiFlash::Programmed(std::size_t bytes) {
  busy_ += times_.pageProgram * static_cast<std::int64_t>(bytes) / 256;
}

// A range of 32 KiB or more pays the block time per started 64 KiB, and a smaller one pays the
// sector time per started 4 KiB, so 8192 bytes cost two sector erases.
void SpiFlash::Erased(std::uint32_t length) {
  if (length >= 32768) busy_ += times_.blockErase * ((length + 65535) / 65536);
  else busy_ += times_.sectorErase * ((length + 4095) / 4096);
}

Clock::Duration SpiFlash::TakeBusyTime() { return std::exchange(busy_, Clock::Duration{0}); }

std::vector<std::uint8_t> SpiFlash::Command(std::span<const std::uint8_t> command, std::size_t readLength) {
  std::vector<std::uint8_t> answer(readLength, 0xFF);  // an idle bus reads high
  if (command.empty()) return answer;
  switch (command[0]) {
    case kReadJedecId:
      std::copy_n(jedecId_.begin(), std::min(readLength, jedecId_.size()), answer.begin());
      break;
    case kReadStatus:
      std::fill(answer.begin(), answer.end(), status_);
      break;
    case kReadData: {
      const std::uint32_t address = Address24(command);
      // A read that runs past the end returns only 0xFF, with no partial data.
      if (Inside(address, readLength)) std::copy_n(content_.begin() + address, readLength, answer.begin());
      break;
    }
    case kWriteEnable:
      status_ |= kWriteEnableLatch;
      break;
    case kWriteDisable:
      status_ &= ~kWriteEnableLatch;
      break;
    case kWriteStatus:
      // WIP and WEL are read-only; the latch is used up.
      if (command.size() >= 2 && TakeWriteEnable()) status_ = command[1] & 0xFC;
      break;
    case kSectorErase:
    case kBlockErase32:
    case kBlockErase64: {
      if (!TakeWriteEnable() || IsProtected()) break;
      const std::uint32_t length = command[0] == kSectorErase ? 4096 : command[0] == kBlockErase32 ? 32768 : 65536;
      // Aligns the address down to the erase size, so a sector erase at 0x001234 clears 0x001000
      // to 0x001FFF.
      const std::uint32_t address = Address24(command) & ~(length - 1);
      if (!Inside(address, length)) break;
      std::fill_n(content_.begin() + address, length, 0xFF);
      Erased(length);
      Persist(address, length);
      break;
    }
    case kChipErase:
    case kChipEraseAlt:
      // EraseChip checks protection itself.
      if (TakeWriteEnable()) EraseChip();
      break;
    case kPageProgram: {
      if (!TakeWriteEnable() || IsProtected()) break;
      // A page program wraps within its 256-byte page, as the part does.
      const std::uint32_t address = Address24(command);
      if (!Inside(address, 1)) break;
      const std::uint32_t page = address & ~0xFFu;
      // Four bytes sent to 0x0000FE land at page offsets 0xFE, 0xFF, 0x00 and 0x01. AND-ing means
      // programming can only clear bits.
      for (std::size_t i = 4; i < command.size(); ++i) content_[page + ((address + i - 4) & 0xFF)] &= command[i];
      Programmed(command.size() - 4);
      Persist(page, std::min<std::size_t>(256, content_.size() - page));
      break;
    }
    default:
      break;
  }
  return answer;
}

// Needs no latch and does not wrap. It returns false only for a range outside the image, while a
// protected chip returns true with its contents unchanged.
bool SpiFlash::Program(std::uint32_t address, std::span<const std::uint8_t> data) {
  if (!Inside(address, data.size())) return false;
  if (IsProtected()) return true;
  for (std::size_t i = 0; i < data.size(); ++i) content_[address + i] &= data[i];
  Programmed(data.size());
  Persist(address, data.size());
  return true;
}

bool SpiFlash::Erase(std::uint32_t address, std::uint32_t length) {
  if (!Inside(address, length)) return false;
  if (IsProtected()) return true;
  std::fill_n(content_.begin() + address, length, 0xFF);
  Erased(length);
  Persist(address, length);
  return true;
}

void SpiFlash::EraseChip() {
  if (IsProtected()) return;
  std::fill(content_.begin(), content_.end(), 0xFF);
  busy_ += times_.chipErase;
  Persist(0, content_.size());
}

bool SpiFlash::Read(std::uint32_t address, std::span<std::uint8_t> out) const {
  if (!Inside(address, out.size())) return false;
  std::copy_n(content_.begin() + address, out.size(), out.begin());
  return true;
}

}  // namespace sim
