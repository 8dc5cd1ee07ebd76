// A kernel pseudo-terminal standing for a machine's serial line in the
// window tests: the program opens its slave side as the port's device, and
// a thread takes what reaches the master side, as the machine would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "road_window.h"

namespace pavrino::app::testing {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    path = ptsname(master_);
    keep_ = open(path.c_str(), O_RDWR | O_NOCTTY);
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        got_.append(buf, static_cast<size_t>(n));
      }
    });
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (keep_ >= 0) close(keep_);
    if (master_ >= 0) close(master_);
  }
  // What reached the line, once it has been quiet a while.
  std::string Take() {
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
      Wait(300);
      std::lock_guard<std::mutex> lock(mutex_);
      if (got_.size() == seen) return got_;
      seen = got_.size();
    }
  }
  // How the line is set up now (speed, character size, parity, stop bits),
  // as the program left it.
  termios Settings() const {
    termios t{};
    tcgetattr(keep_, &t);
    return t;
  }
  // The slave side's device path (empty when no pseudo-terminal opened).
  std::string path;

 private:
  int master_ = -1, keep_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string got_;
  std::thread reader_;
};

}  // namespace pavrino::app::testing
