// The EDID list's EDID reading: the input is the value of a monitor's "EDID"
// key. It must never be read past; a block of 128 bytes or more fills the
// record with texts no longer than a descriptor holds, a shorter one leaves
// it empty, and a timing found is one the block's 12-bit fields can give.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "check.h"
#include "edid_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EdidInfo info;
  const bool parsed = ParseEdidInfo(data, size, info);
  FUZZ_CHECK(parsed == (size >= 128));
  FUZZ_CHECK(info.manufacturerId.size() == (parsed ? 3u : 0u));
  FUZZ_CHECK(info.monitorName.size() <= 13 && info.serialText.size() <= 13);
  if (!parsed) FUZZ_CHECK(info.productCode == 0 && info.monitorName.empty() && info.serialText.empty());

  const DetailedTiming timing = ParseDetailedTiming(data, size);
  FUZZ_CHECK(timing.width <= 0xFFF && timing.height <= 0xFFF);
  FUZZ_CHECK(timing.valid ? std::isfinite(timing.refreshRate) && timing.refreshRate > 0 : timing.refreshRate == 0);
  return 0;
}
