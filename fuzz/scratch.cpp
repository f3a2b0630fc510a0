#include "scratch.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "platform/code_page_text.h"

namespace fuzz {

namespace {

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "suite-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static const Folder folder;
  return folder.Path();
}

std::string ScratchPathAnsi(std::string_view leaf) {
  std::string path = "Z:" + ScratchFolder().string() + "/" + std::string(leaf);
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::wstring ScratchPath(std::string_view leaf) { return platform::ToWide(ScratchPathAnsi(leaf), CP_ACP); }

void WriteScratchFile(std::string_view leaf, const std::uint8_t* data, std::size_t size) {
  WriteScratchFile(leaf, std::string_view(reinterpret_cast<const char*>(data), size));
}

void WriteScratchFile(std::string_view leaf, std::string_view text) {
  const std::filesystem::path path = ScratchFolder() / leaf;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace fuzz
