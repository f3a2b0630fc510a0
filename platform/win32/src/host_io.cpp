/*
 * Loops over read and write until the whole buffer is moved or input ends, retrying calls a signal
 * interrupted and resuming after short counts.
 */
#include "host_io.h"

#include <unistd.h>

#include <cerrno>

namespace winapi {

bool WriteAll(int fd, const void* data, std::size_t size, std::size_t* done) {
  const auto* bytes = static_cast<const char*>(data);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t put = write(fd, bytes + written, size - written);
    if (put < 0 && errno == EINTR) continue;
    // Any other error ends the loop; written still holds the bytes already put, which done
    // reports.
    if (put < 0) break;
    written += static_cast<std::size_t>(put);
  }
  if (done) *done = written;
  return written == size;
}

std::optional<std::string> ReadAll(int fd) {
  std::string content;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t got = read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return content;
    content.append(buf, static_cast<std::size_t>(got));
  }
}

}  // namespace winapi
