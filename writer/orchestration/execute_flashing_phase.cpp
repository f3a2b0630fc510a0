/*
 * Erases the whole chip, then programs the image page by page. Each page is checked by comparing
 * the scaler's 16-bit byte sum with one computed locally. Pages are padded with 0xFF up to the
 * protocol's page size, and each page gets three write-and-check attempts before the phase fails.
 * When the transport goes through a graphics driver, a ShortPause waits briefly after each write.
 * Verifying is only reported here; the per-page checksum serves as the check.
 */
#include <algorithm>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "writer/orchestration/phases.h"
#include "writer/orchestration/short_pause.h"

namespace writer::orchestration {

using core::ErrorCode;

namespace {

constexpr int kPageAttempts = 3;
// Used when the flash description gives an erase time of 0.
constexpr std::uint32_t kDefaultChipEraseMs = 20;
// The graphics drivers need a moment after a page before they answer again.
constexpr std::uint32_t kAfterPageOnGraphicsDriverMs = 2;

// Only the three graphics-driver platforms count; a null transport counts as none.
bool GoesThroughGraphicsDriver(const core::ITransport* transport) {
  if (!transport) return false;
  const core::Platform platform = transport->GetType();
  return platform == core::Platform::Intel || platform == core::Platform::NVIDIA || platform == core::Platform::AMD;
}

std::uint16_t ByteSum(std::span<const std::uint8_t> bytes) {
  // Summed in 32 bits, then cut to the low 16: 258 bytes of 0xFF sum to 65790 and give 254.
  return static_cast<std::uint16_t>(std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0}));
}

// Writes one page and reads back the scaler's sum of it, up to three times;
// with a pause, it pauses after each write.
ErrorCode ProgramPage(protocol::IIspProtocol& isp, ShortPause* pause, std::uint32_t address,
                      std::span<const std::uint8_t> page) {
  const std::uint16_t expected = ByteSum(page);
  // Keeps the latest failure, so after three failed attempts the code returned is that of the last
  // one.
  ErrorCode failure = ErrorCode::Success;
  for (int attempt = 1; attempt <= kPageAttempts; ++attempt) {
    if (const ErrorCode code = isp.WritePage(address, page); code != ErrorCode::Success) {
      failure = code;
      // A failed write uses up an attempt with no pause and no read-back.
      continue;
    }
    if (pause) pause->Wait(kAfterPageOnGraphicsDriverMs);
    const core::Result<std::uint16_t> checksum = isp.GetChecksum(address, static_cast<std::uint32_t>(page.size()));
    if (!checksum) {
      failure = checksum.error();
      continue;
    }
    if (*checksum == expected) return ErrorCode::Success;
    failure = ErrorCode::VerifyFailed;
  }
  return failure;
}

}  // namespace

ErrorCode ExecuteFlashingPhase::Execute(FlashingContext& context) {
  if (!context.firmware) return ErrorCode::FileNotFound;
  if (!context.flash) return ErrorCode::FlashNotFound;
  if (!context.protocol) return ErrorCode::TransportNotConnected;
  protocol::IIspProtocol& isp = *context.protocol;

  context.ReportPhase(FlashingPhase::Erasing);
  context.ReportProgress(0, 1, "Erasing flash...");
  const std::uint32_t eraseMs = context.flash->chipEraseTimeMs ? context.flash->chipEraseTimeMs : kDefaultChipEraseMs;
  // An erase failure is returned at once; the orchestrator's retry strategy decides whether to run
  // the phase again.
  if (const ErrorCode code = isp.ChipErase(eraseMs); code != ErrorCode::Success) return code;
  context.ReportProgress(1, 1, "Erase complete");

  context.ReportPhase(FlashingPhase::Programming);
  const domain::FirmwareData& firmware = *context.firmware;
  // The size field drives the loop, but never past the bytes there are.
  const std::span<const std::uint8_t> image =
      std::span(firmware.data).first(std::min<std::size_t>(firmware.size, firmware.data.size()));
  const std::uint32_t pageSize = isp.GetPageSize();
  // Rounds up: 1000 bytes at 256 per page give 4 pages. GetPageSize must not return 0.
  const auto pages = static_cast<std::uint32_t>((std::uint64_t{image.size()} + pageSize - 1) / pageSize);
  context.ReportProgress(0, pages, "Programming flash...");

  std::optional<ShortPause> pause;
  // The pause is created once for the whole loop, not once per page.
  if (GoesThroughGraphicsDriver(context.transport.get())) pause.emplace();
  // One buffer is reused for every page, and every page is sent at the full page size.
  std::vector<std::uint8_t> page(pageSize);
  for (std::uint32_t index = 0; index < pages; ++index) {
    const std::size_t offset = std::size_t{index} * pageSize;
    // The last page takes only what is left: with 1000 bytes and 256-byte pages, page index 3
    // starts at 768 and takes 232 bytes.
    const std::span<const std::uint8_t> data = image.subspan(offset, std::min<std::size_t>(pageSize, image.size() - offset));
    // Fills the rest of the buffer with 0xFF, so the 24-byte tail of that last page does not keep
    // bytes from the page before it.
    std::fill(std::copy(data.begin(), data.end(), page.begin()), page.end(), std::uint8_t{0xFF});
    // Pages are written from address 0 upward, with page n at n times the page size.
    if (const ErrorCode code = ProgramPage(isp, pause ? &*pause : nullptr, index * pageSize, page);
        code != ErrorCode::Success)
      return code;
    context.ReportProgress(index + 1, pages,
                           "Programmed page " + std::to_string(index + 1) + "/" + std::to_string(pages));
  }

  // Reporting Verifying moves overall progress to 86, and the report below moves it to 96.
  context.ReportPhase(FlashingPhase::Verifying);
  context.ReportProgress(pages, pages, "Verification complete");
  return ErrorCode::Success;
}

}  // namespace writer::orchestration
