// A kernel pseudo-terminal standing for a machine's serial line in the
// tests: the program opens its slave side as the port's device, and a thread
// takes what reaches the master side, as the machine would.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace cutting::test {

class SerialPty {
 public:
  // `wait` lets the given milliseconds pass while the test waits for the
  // line to go quiet (a window test turns its event loop there, so that the
  // program goes on sending); `quietMs` is how long without a byte counts as
  // quiet.
  explicit SerialPty(std::function<void(int)> wait = Sleep, int quietMs = 100)
      : wait_(std::move(wait)), quietMs_(quietMs) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    path = ptsname(master_);
    // The far end kept open, so that writes do not fail between jobs.
    keep_ = open(path.c_str(), O_RDWR | O_NOCTTY);
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        got_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  SerialPty(const SerialPty&) = delete;
  SerialPty& operator=(const SerialPty&) = delete;
  ~SerialPty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (keep_ >= 0) close(keep_);
    if (master_ >= 0) close(master_);
  }
  // Everything that reached the line since it opened, once it is quiet.
  std::string Received() {
    WaitUntilQuiet();
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }
  // What reached the line since the last Take, once it is quiet.
  std::string Take() {
    WaitUntilQuiet();
    std::lock_guard<std::mutex> lock(mutex_);
    std::string fresh = got_.substr(taken_);
    taken_ = got_.size();
    return fresh;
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
  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void WaitUntilQuiet() {
    std::size_t seen = static_cast<std::size_t>(-1);
    for (;;) {
      wait_(quietMs_);
      std::lock_guard<std::mutex> lock(mutex_);
      if (got_.size() == seen) return;
      seen = got_.size();
    }
  }

  std::function<void(int)> wait_;
  int quietMs_;
  int master_ = -1, keep_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string got_;
  std::size_t taken_ = 0;
  std::thread reader_;
};

}  // namespace cutting::test
