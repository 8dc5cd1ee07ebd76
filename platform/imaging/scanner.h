// Scanners through SANE: the local devices and the acquisition of one frame
// into a raster image with the resolution the device scanned at.  Each call
// opens and closes the SANE library, so a device plugged in between two
// calls is seen; acquisitions are bounded in size, and end when the scanner
// stops sending or the user cancels.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/raster_image.h"

namespace scanning {

struct Device {
  std::string name;    // SANE's device name ("test:0", "epson2:libusb:001:004")
  std::string label;   // vendor and model, for the user
};

// The local scanners; empty (with a reason in *error) when there are none or
// SANE cannot start.
std::vector<Device> LocalDevices(std::string* error = nullptr);

// What a scan under way shares with the thread that waits for it: how much
// of the picture has come, and the user's Cancel.
class ScanControl {
 public:
  // Stops the scan: the scanner is told at once, from any thread (SANE
  // allows its cancel while another thread reads), and the scan ends
  // cancelled.
  void Cancel();
  bool Cancelled() const { return cancelled_; }
  // The share of the picture received, 0 to 100; -1 while its size is not
  // known.
  int Percent() const;

  // For the scanning side: the device being read (null when none), the
  // size of the picture and what has come of it.
  void Attach(void (*cancel)(void*), void* handle);
  void Detach() { Attach(nullptr, nullptr); }
  void SetExpected(long long bytes) { expected_ = bytes; }
  void SetReceived(long long bytes) { received_ = bytes; }

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<long long> expected_{0}, received_{0};
  std::mutex mutex_;
  void (*cancel_)(void*) = nullptr;
  void* handle_ = nullptr;
};

// Scans one frame from the device (empty name: the first local device) into
// image (8-bit grey or 24-bit colour, 1-bit line art widened to grey),
// with the device's resolution.  Failed with a reason when there is no such
// scanner, the scan fails, the scanner sends nothing for stallSeconds, or
// the scan is cancelled through control (which, when given, also follows
// the scan's progress).  A scan that keeps sending may take as long as it
// needs.
enum class ScanError { None, NoScanner, Failed, Cancelled };
ScanError Acquire(const std::string& device, RasterImage& image, std::string* error = nullptr,
                  int stallSeconds = 120, ScanControl* control = nullptr);

}  // namespace scanning
