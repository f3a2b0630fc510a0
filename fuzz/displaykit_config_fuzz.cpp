// DisplayKit's config.json: the input is the file. Reading it must open it
// and keep a JSON object, or nothing; what is kept writes back as compact
// text that reads as the same document.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

#include "check.h"
#include "config_file.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::wstring path = fuzz::ScratchPath("config.json");
  fuzz::WriteScratchFile("config.json", data, size);
  const ConfigFileContent content = ReadConfigFile(path);
  FUZZ_CHECK(content.opened);
  if (!content.document) return 0;
  FUZZ_CHECK(content.document->is_object());
  const auto again = nlohmann::json::parse(CompactJson(*content.document), nullptr, /*allow_exceptions=*/false);
  FUZZ_CHECK(again == *content.document);
  return 0;
}
