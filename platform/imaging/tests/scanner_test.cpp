// Scans through SANE's test backend, configured from a folder of our own:
// a scan gives the picture at the device's resolution; a scanner that fails
// while sending, or a scan cancelled from another thread at any moment,
// ends with the reason and never leaves the program waiting, however often
// it happens.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/imaging/scanner.h"

namespace scanner_test {

namespace {

// SANE takes its configuration folder once per process: every test writes
// the same folder with its own scanner.
void ConfigureScanner(const std::string& extra) {
  const std::filesystem::path folder = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "scan_sane";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "dll.conf") << "test\n";
  std::ofstream(folder / "test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 75\n"
                                         "test-picture \"Color pattern\"\ntl_x 0\ntl_y 0\nbr_x 20\nbr_y 10\n"
                                      << extra;
  setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}

// Runs work on a thread of its own and waits for it at most limit: a run
// still waiting by then is a program that would hang for the user, which
// no later test could survive, so the test program stops there, failed.
void WithinOrStop(std::chrono::seconds limit, const std::function<void()>& work, const char* what) {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread t([&] {
    work();
    std::lock_guard<std::mutex> lock(m);
    done = true;
    cv.notify_one();
  });
  std::unique_lock<std::mutex> lock(m);
  if (!cv.wait_for(lock, limit, [&] { return done; })) {
    std::fprintf(stderr, "%s: still waiting after %lld s, the scan hangs\n", what,
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  lock.unlock();
  t.join();
}

}  // namespace

TEST(Scanner, AScanGivesThePictureAtTheDevicesResolution) {
  ConfigureScanner("");
  RasterImage image;
  std::string error;
  ASSERT_EQ(scanning::Acquire("test:0", image, &error), scanning::ScanError::None) << error;
  // 20 x 10 mm at 75 dpi.
  EXPECT_EQ(image.Width(), 59);
  EXPECT_EQ(image.Height(), 29);
  EXPECT_EQ(image.BitsPerPixel(), 24);
  EXPECT_EQ(image.XResolution(), 75);
}

// The test backend sends through a reader thread that its cancel stops
// asynchronously; a scanner failing at once catches that thread in its
// first allocations or its last frees, which used to leave the allocator
// locked and the next scan (or the program) waiting for ever, about once
// in a few hundred scans.
// The scanner library's reader thread writes to a pipe that a cancel closes,
// and it put the broken pipe signal back to its default (ending the program)
// after every scan: a write to a closed pipe, of the reader late in going or
// of any other thread, ended the program. After scans, whole and cancelled,
// such a write fails with EPIPE and the program goes on.
TEST(Scanner, AfterScansAWriteToAClosedPipeFailsInsteadOfEndingTheProgram) {
  ConfigureScanner("");
  for (const bool cancel : {false, true}) {
    RasterImage image;
    scanning::ScanControl control;
    if (cancel) control.Cancel();
    scanning::Acquire("test:0", image, nullptr, 120, cancel ? &control : nullptr);
    struct sigaction now {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &now), 0);
    ASSERT_NE(now.sa_handler, SIG_DFL) << (cancel ? "after a cancelled scan" : "after a whole scan");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    errno = 0;
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
  }
}

TEST(Scanner, AScannerThatFailsWhileSendingNeverHangsTheProgram) {
  ConfigureScanner("read-status-code \"SANE_STATUS_IO_ERROR\"\n");
  int failed = 0;
  std::string lastError;
  WithinOrStop(std::chrono::seconds(60), [&] {
    for (int i = 0; i < 1500; ++i) {
      RasterImage image;
      std::string error;
      if (scanning::Acquire("test:0", image, &error) == scanning::ScanError::Failed) ++failed;
      lastError = error;
    }
  }, "failing scans");
  EXPECT_EQ(failed, 1500);
  EXPECT_FALSE(lastError.empty());
}

// The user's Cancel comes from another thread at any moment of a slow scan,
// even while it starts: the scan ends cancelled, at once, every time.
TEST(Scanner, ACancelAtAnyMomentEndsTheScanAtOnce) {
  ConfigureScanner("resolution 150\nbr_x 200\nbr_y 200\nread-limit true\nread-limit-size 256\n"
                   "read-delay true\nread-delay-duration 20000\n");
  std::mt19937 random(7);
  int cancelled = 0;
  long long longestMs = 0;
  WithinOrStop(std::chrono::seconds(60), [&] {
    for (int i = 0; i < 200; ++i) {
      scanning::ScanControl control;
      const int afterUs = static_cast<int>(random() % 30000);
      std::thread user([&control, afterUs] {
        std::this_thread::sleep_for(std::chrono::microseconds(afterUs));
        control.Cancel();
      });
      RasterImage image;
      std::string error;
      const auto start = std::chrono::steady_clock::now();
      if (scanning::Acquire("test:0", image, &error, 120, &control) == scanning::ScanError::Cancelled) ++cancelled;
      user.join();
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      longestMs = std::max<long long>(longestMs, ms);
    }
  }, "cancelled scans");
  EXPECT_EQ(cancelled, 200);
  EXPECT_LT(longestMs, 2000) << "a cancelled scan went on";
}

}  // namespace scanner_test
