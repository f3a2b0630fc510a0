// The "nvt_scaler" section of the machine description (docs/sim.md).
#include <chrono>
#include <stdexcept>

#include "sim/nvt_library.h"
#include "sim/world.h"

namespace sim {

namespace {

// A whole number, or a text in hexadecimal ("0xA870") or decimal.
std::int64_t Number(const Node& node, std::string_view key, std::int64_t fallback, std::int64_t max) {
  // An absent key returns the fallback unchanged, so the defaults that callers pass in from
  // NvtSetup survive.
  if (!node.Has(key)) return fallback;
  std::int64_t value = 0;
  if (node.Json().at(std::string(key)).is_string()) {
    const std::string text = node.String(key);
    std::size_t used = 0;
    try {
      // Base 0 lets the text pick its own radix: "0xA870" gives 43120 with all 6 characters used,
      // while "12ab" stops after 2 of its 4 characters and is reported.
      value = std::stoll(text, &used, 0);
    } catch (const std::exception&) {
      // A text with no digits or one too large for int64 throws here; setting used to 0 sends both
      // cases to the same error as trailing junk.
      used = 0;
    }
    if (used == 0 || used != text.size()) node.Fail(std::string(key) + ": expected a number such as 0xA870");
  } else {
    value = node.Int(key);
  }
  // The bound is inclusive and negative values are rejected as well, so with max 0xFF the value
  // 255 passes and 256 or -1 fails.
  if (value < 0 || value > max) node.Fail(std::string(key) + ": out of range");
  return value;
}

int PlatformNumber(const Node& link) {
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"Intel", 1}, {"NVIDIA", 2}, {"AMD", 3}, {"USB_Cypress", 4}, {"USB_FTDI", 5}, {"UART", 6}};
  // A name is looked up in the table, and anything else, such as a plain integer, takes the
  // numeric path that is checked against 1 to 6.
  if (link.Has("platform") && link.Json().at("platform").is_string()) {
    const std::string name = link.String("platform");
    for (const auto& [text, number] : kNames)
      if (text == name) return number;
    link.Fail("platform: expected Intel, NVIDIA, AMD, USB_Cypress, USB_FTDI or UART");
  }
  const auto number = link.Int("platform");
  if (number < 1 || number > 6) link.Fail("platform: expected 1 to 6");
  return static_cast<int>(number);
}

void LoadScaler(const Node& node) {
  node.AllowOnly({"links", "library_version", "mcu_id", "isp_version", "vcp", "sram", "flash"});
  NvtSetup setup;
  node.Each("links", [&](const Node& link) {
    link.AllowOnly({"platform", "display_port", "answers"});
    // Each link entry adds one link in the order listed, with display_port off and answers on
    // unless the entry says otherwise.
    setup.links.push_back({PlatformNumber(link), link.Bool("display_port", false), link.Bool("answers", true)});
  });
  setup.libraryVersion = static_cast<std::uint16_t>(Number(node, "library_version", setup.libraryVersion, 0xFFFF));
  setup.mcuId = static_cast<std::uint16_t>(Number(node, "mcu_id", setup.mcuId, 0xFFFF));
  setup.ispVersion = static_cast<std::uint8_t>(Number(node, "isp_version", setup.ispVersion, 0xFF));
  node.Each("vcp", [&](const Node& feature) {
    feature.AllowOnly({"code", "value", "max"});
    // A repeated code replaces the earlier entry, and max defaults to 100 when omitted.
    setup.vcp[static_cast<std::uint8_t>(Number(feature, "code", 0, 0xFF))] = {
        static_cast<std::uint16_t>(Number(feature, "value", 0, 0xFFFF)),
        static_cast<std::uint16_t>(Number(feature, "max", 100, 0xFFFF))};
  });
  node.Each("sram", [&](const Node& byte) {
    byte.AllowOnly({"address", "value"});
    // As with vcp codes, a repeated address keeps only the last value given.
    setup.sram[static_cast<std::uint32_t>(Number(byte, "address", 0, 0xFFFFFFFF))] =
        static_cast<std::uint8_t>(Number(byte, "value", 0, 0xFF));
  });
  if (auto flash = node.Child("flash")) {
    flash->AllowOnly({"jedec_id", "size", "status", "file", "chip_erase_ms", "block_erase_ms", "sector_erase_ms",
                      "page_program_us"});
    if (flash->Has("jedec_id")) {
      const auto id = flash->Bytes("jedec_id");
      if (id.size() != 3) flash->Fail("jedec_id: expected three bytes");
      setup.flashJedecId = {id[0], id[1], id[2]};
      const std::uint8_t capacity = id[2];
      // A standard capacity byte names the size; others need "size".
      setup.flashSize = capacity >= 0x11 && capacity <= 0x19 ? 1u << capacity : 0;
    }
    // An explicit size overrides the size derived from jedec_id and is capped at 64 MiB.
    setup.flashSize = static_cast<std::uint32_t>(Number(*flash, "size", setup.flashSize, 64 * 1024 * 1024));
    // A size of zero, for example a nonstandard capacity byte with no "size", is rejected here.
    if (setup.flashSize == 0 || setup.flashSize % 4096) flash->Fail("size: expected a multiple of 4096 bytes");
    setup.flashStatus = static_cast<std::uint8_t>(Number(*flash, "status", setup.flashStatus, 0xFF));
    setup.flashFile = flash->String("file", "");
    // Each time in whole milliseconds, the page program in microseconds.
    const auto milliseconds = [&](std::string_view key, Clock::Duration fallback) {
      constexpr std::int64_t kHour = 3'600'000;
      return Clock::Duration(std::chrono::milliseconds(
          Number(*flash, key, std::chrono::duration_cast<std::chrono::milliseconds>(fallback).count(), kHour)));
    };
    SpiFlashTimes& times = setup.flashTimes;
    times.chipErase = milliseconds("chip_erase_ms", times.chipErase);
    times.blockErase = milliseconds("block_erase_ms", times.blockErase);
    times.sectorErase = milliseconds("sector_erase_ms", times.sectorErase);
    // The number becomes Clock::Duration ticks directly, with the current tick count as its
    // fallback.
    times.pageProgram = Clock::Duration(Number(*flash, "page_program_us", times.pageProgram.count(), 3'600'000'000));
  }
  try {
    // A runtime_error from Configure is reported under flash.file.
    NvtLibrary::Get().Configure(setup);
  } catch (const std::runtime_error& e) {
    node.Fail(std::string("flash.file: ") + e.what());
  }
}

// The section pairs the loader with a reset that calls NvtLibrary's Reset.
const SectionRegistration kRegistration({"nvt_scaler", LoadScaler, [] { NvtLibrary::Get().Reset(); }});

}  // namespace

}  // namespace sim
