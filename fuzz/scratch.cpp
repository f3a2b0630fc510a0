#include "scratch.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/code_page_text.h"

namespace fuzz {

namespace {

// The temporary folder the user named (TMPDIR), else a memory file system
// where there is one: every input rewrites a file, and on a disk each
// rewrite is flushed.
std::filesystem::path Parent() {
  const char* named = std::getenv("TMPDIR");
  if (!(named && *named) && access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

class Folder {
 public:
  Folder() {
    std::string pattern = (Parent() / "suite-fuzz-XXXXXX").string();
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

void WriteSettledScratchFile(std::string_view leaf, const std::uint8_t* data, std::size_t size) {
  WriteScratchFile(leaf, data, size);
  // A second of its own after the start of 2001 for each write of the run.
  static std::int64_t writes = 0;
  const timespec dated{978307200 + writes++, 0};
  const timespec times[2] = {dated, dated};
  const std::string path = (ScratchFolder() / leaf).string();
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot date " + path);
}

}  // namespace fuzz
