// Vendor USB roads of the cutters, as small layers of our own:
// - FTDI serial converters (Redsail and driver cutters) through libftdi1;
// - the two pipes of SUMMA cutters and the write/read handles of Graphtec
//   cutters through libusb bulk endpoints, the devices being listed in the
//   data file cutting/usb_devices.cfg;
// - the Brontel cutter (cutport.h, over the libusb calls of usb_link.h).
// The backend can be replaced (tests use a scripted one).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cutting/engine/cutport.h"
#include "cutting/engine/output_device.h"

namespace cutting {

class UsbBackend {
 public:
  virtual ~UsbBackend();

  // FTDI. Failure steps of FtdiOpen: 1 open, 2 baud rate, 3 data
  // characteristics, 4 flow control, 5 time-outs.
  virtual std::vector<std::string> FtdiDescriptions();
  virtual std::unique_ptr<OutputDevice> FtdiOpen(const std::string& description, int baud,
                                                 int* failedStep, std::string* error);

  // SUMMA pipes: "PIPE01" writes commands, "PIPE02" reads the replies.
  virtual bool SummaLibraryPresent(const std::string& programFolder);
  virtual std::unique_ptr<OutputDevice> SummaOpenPipe(const std::string& programFolder,
                                                      const std::string& pipe);

  // Graphtec: OpenUsb(0, 0, 0) gives the write handle, OpenUsb(0, 1, 0) the read handle.
  virtual bool GraphtecLibraryPresent(const std::string& libraryPath);
  virtual std::unique_ptr<OutputDevice> GraphtecOpenUsb(const std::string& libraryPath, int a,
                                                        int b, int c);
};

UsbBackend& Usb();
// Installs a backend (nullptr restores the real one).
void SetUsbBackend(std::unique_ptr<UsbBackend> backend);

// Vendor/product pairs of a family from <folder>/cutting/usb_devices.cfg
// (lines "FAMILY vendor product" in hexadecimal).
struct UsbId {
  int vendor = 0;
  int product = 0;
};
std::vector<UsbId> UsbIdsFor(const std::string& programFolder, const std::string& family);

// Puts the device list shipped with the program (<shippedFolder>/cutting/
// usb_devices.cfg) into the program folder when that folder has none yet; a
// list already there (perhaps edited for the connected cutter) is kept. True
// when the program folder holds a list afterwards.
bool InstallUsbDeviceList(const std::string& programFolder, const std::string& shippedFolder);

}  // namespace cutting
