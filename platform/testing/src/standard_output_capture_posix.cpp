/*
 * Sends the process's standard output into a temporary file for the object's lifetime. The
 * constructor points descriptor 1 at the file, Text reads it back, and the destructor puts the
 * saved descriptor back.
 */
#include "platform/testing/standard_output_capture.h"

#include <unistd.h>

#include <stdexcept>

namespace platform::testing {

StandardOutputCapture::StandardOutputCapture() : file_(std::tmpfile()) {
  // Flushed first, so text already buffered still reaches the old output.
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  if (!file_ || saved_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0)
    throw std::runtime_error("the standard output cannot be captured");
}

StandardOutputCapture::~StandardOutputCapture() {
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  std::fclose(file_);
}

std::string StandardOutputCapture::Text() const {
  std::fflush(stdout);
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fileno(file_), buffer, sizeof buffer, at);
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace platform::testing
