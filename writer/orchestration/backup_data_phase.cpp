/*
 * Saves the FE2P area into the context before the chip is erased. It reads the area one 256-byte
 * page at a time through the protocol, appends each page to fe2p.backup and trims the result to
 * the area's size. ShouldSkip and Execute both stop early when fe2p.detected is false.
 */
#include <string>

#include "writer/orchestration/phases.h"

namespace writer::orchestration {

using core::ErrorCode;

namespace {

constexpr std::uint32_t kFe2pPageSize = 256;

}  // namespace

bool BackupDataPhase::ShouldSkip(const FlashingContext& context) const {
  // Skipped when no area is detected, or whenever the base rule for optional phases says to skip.
  return !context.fe2p.detected || PhaseHandlerBase::ShouldSkip(context);
}

ErrorCode BackupDataPhase::Execute(FlashingContext& context) {
  context.ReportPhase(GetPhase());
  Fe2pArea& fe2p = context.fe2p;
  if (!fe2p.detected) {
    context.ReportProgress(1, 1, "No FE2P detected - skipping backup");
    return ErrorCode::Success;
  }
  if (!context.protocol) return ErrorCode::TransportNotConnected;
  context.ReportProgress(0, 1, "Backing up FE2P data");
  // Cleared first so that a retried phase does not append to the pages of an earlier attempt.
  fe2p.backup.clear();
  // Rounds up: a size of 300 gives (300 + 255) / 256 = 2 pages. The 64-bit sum keeps a size near
  // the 32-bit limit from wrapping.
  const std::uint32_t pages = static_cast<std::uint32_t>((std::uint64_t{fe2p.size} + kFe2pPageSize - 1) / kFe2pPageSize);
  for (std::uint32_t page = 1; page <= pages; ++page) {
    const core::Result<std::vector<std::uint8_t>> bytes =
        context.protocol->ReadPage(fe2p.startAddress + (page - 1) * kFe2pPageSize);
    if (!bytes) {
      // A failed read leaves no partial backup behind.
      fe2p.backup.clear();
      return bytes.error();
    }
    fe2p.backup.insert(fe2p.backup.end(), bytes->begin(), bytes->end());
    context.ReportProgress(page, pages, "Reading FE2P page " + std::to_string(page) + "/" + std::to_string(pages));
  }
  // With 256-byte reads, a 300-byte area reads 512 bytes, and the extra 212 are dropped here.
  if (fe2p.backup.size() > fe2p.size) fe2p.backup.resize(fe2p.size);
  context.ReportProgress(1, 1, "FE2P backup complete (" + std::to_string(fe2p.size) + " bytes)");
  return ErrorCode::Success;
}

}  // namespace writer::orchestration
