// A scratch folder of the fuzz target's own, where an input becomes the file
// that the code under test opens as its users' files are opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// A fresh folder under the temporary folder (TMPDIR, else a memory file
// system where there is one), made on first use and removed with its content
// when the process ends.
const std::filesystem::path& ScratchFolder();

// A file in it by its Windows path ("Z:\...", the host root in our layer), in
// the ANSI code page as narrow-path callers pass it, or wide.
std::string ScratchPathAnsi(std::string_view leaf);
std::wstring ScratchPath(std::string_view leaf);

// Replaces the file's content with the bytes.
void WriteScratchFile(std::string_view leaf, const std::uint8_t* data, std::size_t size);
void WriteScratchFile(std::string_view leaf, std::string_view text);
// The same, and dates the file long ago, each write at another time: a file
// at rest, whose time alone tells one content from the next, so a reader
// that keeps the file parsed needs only its time to know it is unchanged.
void WriteSettledScratchFile(std::string_view leaf, const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
