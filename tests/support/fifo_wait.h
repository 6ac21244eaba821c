#pragma once
// Whether a reader waits on a fifo that has no writer. A reader that is still
// busy after the deadline is let go by a writer that opens the fifo and closes
// it again (the reader then sees an empty file), so the test fails instead of
// hanging for ever.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

inline bool WaitsOnFifo(const std::string& fifo, const std::function<void()>& read) {
  using namespace std::chrono_literals;
  // Far beyond any read of a small file, even on a busy machine under sanitizers.
  constexpr auto kDeadline = 10s;
  constexpr auto kStep = 10ms;
  std::atomic<bool> done = false;
  std::thread reader([&] {
    read();
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kStep);
  const bool waited = !done;
  while (!done) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    std::this_thread::sleep_for(kStep);
  }
  reader.join();
  return waited;
}
