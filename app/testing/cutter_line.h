// The cutter's end of a serial line for the tests that cut down one: a
// kernel pseudo-terminal whose far end keeps what it is sent, taking at
// most `chunk` bytes every 10 ms, as a slow cutter empties its buffer.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace pavrino::app::testing {

class CutterLine {
 public:
  // `quietMs`: how long the line must stay quiet before Take answers.
  explicit CutterLine(int quietMs = 500) : quietMs_(quietMs) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
    path = name;
    reader_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(master_, buf, std::min<size_t>(sizeof buf, chunk.load()));
        if (n > 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          got_.append(buf, static_cast<size_t>(n));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~CutterLine() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  CutterLine(const CutterLine&) = delete;
  CutterLine& operator=(const CutterLine&) = delete;

  // What reached the line since the last Take, once it has been quiet for
  // the time given at the start (the window works meanwhile); five minutes
  // at most.
  std::string Take() {
    size_t seen = static_cast<size_t>(-1);
    for (int waited = 0; waited < 300000; waited += quietMs_) {
      QEventLoop loop;
      QTimer::singleShot(quietMs_, &loop, &QEventLoop::quit);
      loop.exec();
      std::lock_guard<std::mutex> lock(mutex_);
      if (got_.size() == seen) break;
      seen = got_.size();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::string fresh = got_.substr(taken_);
    taken_ = got_.size();
    return fresh;
  }
  // The cable pulled out: the far end of the line goes away.
  void Unplug() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    ::close(master_);
    master_ = -1;
  }
  // How the program set the line up.
  termios Settings() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  std::string path;
  std::atomic<size_t> chunk{1 << 16};

 private:
  int quietMs_;
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string got_;
  size_t taken_ = 0;
  std::thread reader_;
};

}  // namespace pavrino::app::testing
