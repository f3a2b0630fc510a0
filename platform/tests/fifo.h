// A FIFO where a test hands a reader its input (Linux tests only): opening
// one for reading waits for a writer, so a reader that does not refuse it
// hangs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>

namespace test {

class Fifo {
 public:
  explicit Fifo(std::filesystem::path host) : host_(std::move(host)), made_(mkfifo(host_.c_str(), 0600) == 0) {}
  ~Fifo() {
    std::error_code ignored;
    std::filesystem::remove(host_, ignored);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool Made() const { return made_; }

  // Runs `work` on a thread of its own, which must end without anyone
  // writing to the FIFO. When it has not ended within a bound far beyond any
  // refusal, the FIFO's write side is opened and closed until it ends (a
  // reader then sees an empty file), so that the test fails instead of
  // hanging. True when the work ended by itself.
  template <typename Work>
  bool EndsWithoutAWriter(Work work) {
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    std::thread thread([&] {
      work();
      done.set_value();
    });
    const bool byItself = ended.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (ended.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      const int writer = open(host_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) close(writer);
    }
    thread.join();
    return byItself;
  }

 private:
  std::filesystem::path host_;
  bool made_;
};

}  // namespace test
