// The simulated monitor that Writer updates in the end-to-end tests: one
// display on one platform, its scaler and SPI flash, and firmware files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "nvt_test_support.h"

namespace writer::test {

struct Scaler {
  int platform = 2;  // NVIDIA
  bool displayPort = false;
  std::uint16_t mcuId = 0xA870;
  std::array<std::uint8_t, 3> jedecId{0xEF, 0x40, 0x15};  // W25Q16, 2 MiB
};

inline void UseScaler(const Scaler& scaler) {
  sim::NvtSetup setup;
  setup.links = {{scaler.platform, scaler.displayPort, true}};
  setup.mcuId = scaler.mcuId;
  setup.flashJedecId = scaler.jedecId;
  setup.flashSize = 2 * 1024 * 1024;
  sim::NvtLibrary::Get().Configure(setup);
}

inline void UseNoDisplay() {
  sim::NvtSetup setup;
  sim::NvtLibrary::Get().Configure(setup);
}

inline void AddFault(std::string point, int after = 0, int times = 0, std::string effect = "fail") {
  sim::World::Get().TheFaults().Add({std::move(point), after, times, std::move(effect)});
}

// Bytes that differ from page to page, so a page written in the wrong place shows.
inline std::vector<std::uint8_t> TestImage(std::size_t size, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// A 64-byte "VIZ5" header before the payload.
inline std::vector<std::uint8_t> ImgFile(const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> file(64, 0);
  const std::uint8_t magic[] = {'V', 'I', 'Z', '5', 1, 0, 2, 10};
  std::copy(std::begin(magic), std::end(magic), file.begin());
  const auto size = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) file[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

inline std::string WriteFile(const ::test::ScratchFolder& folder, const std::wstring& name,
                             const std::vector<std::uint8_t>& bytes) {
  const std::string path = writer_test::Narrow(folder / name);
  writer_test::WriteBytes(path, bytes);
  return path;
}

// What the flash must hold after an update: the image, then erased bytes.
inline bool FlashHolds(const std::vector<std::uint8_t>& image) {
  const std::vector<std::uint8_t> flash = sim::NvtLibrary::Get().FlashContent();
  return flash.size() >= image.size() && std::equal(image.begin(), image.end(), flash.begin()) &&
         std::all_of(flash.begin() + static_cast<std::ptrdiff_t>(image.size()), flash.end(),
                     [](std::uint8_t b) { return b == 0xFF; });
}

}  // namespace writer::test
