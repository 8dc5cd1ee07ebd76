// Scanners through SANE: the local devices and the acquisition of one frame
// into a raster image with the resolution the device scanned at.  Each call
// opens and closes the SANE library, so a device plugged in between two
// calls is seen; acquisitions are bounded in time and size.
#pragma once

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

// Scans one frame from the device (empty name: the first local device) into
// image (8-bit grey or 24-bit colour, 1-bit line art widened to grey),
// with the device's resolution.  False with a reason when there is no such
// scanner, the scan fails or is cancelled, or it takes longer than
// timeoutSeconds.
enum class ScanError { None, NoScanner, Failed };
ScanError Acquire(const std::string& device, RasterImage& image, std::string* error = nullptr, int timeoutSeconds = 120);

}  // namespace scanning
