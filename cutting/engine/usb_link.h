// The handful of libusb calls the cutter libraries make, one virtual member
// per call, so that a test can stand a recording device in for the bus and
// everything above these calls runs as it does with a cutter plugged in.
//
// The results are libusb's own codes (0 for success, a negative UsbCode for
// a failure); the real link hands them on unchanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cutting {

enum UsbCode : int {
  kUsbOk = 0,
  kUsbErrorIo = -1,
  kUsbErrorInvalidParam = -2,
  kUsbErrorAccess = -3,
  kUsbErrorNoDevice = -4,
  kUsbErrorNotFound = -5,
  kUsbErrorBusy = -6,
  kUsbErrorTimeout = -7,
  kUsbErrorOverflow = -8,
  kUsbErrorPipe = -9,
  kUsbErrorInterrupted = -10,
  kUsbErrorNoMemory = -11,
  kUsbErrorNotSupported = -12,
  kUsbErrorOther = -99,
};

// A device on the bus: its ids and where it sits.
struct UsbDevice {
  int vendor = 0;
  int product = 0;
  int bus = 0;
  int address = 0;
};

// The first bulk endpoints of a device's interface 0 (0: none).
struct UsbBulkEndpoints {
  unsigned char out = 0;
  unsigned char in = 0;
};

using UsbDeviceHandle = void*;

class UsbLink {
 public:
  UsbLink() = default;
  UsbLink(const UsbLink&) = delete;
  UsbLink& operator=(const UsbLink&) = delete;
  virtual ~UsbLink();

  // libusb_init / libusb_exit, counted: the context lives from the first
  // Init to the Exit that balances it.
  virtual int Init();
  virtual void Exit();
  // libusb_get_device_list and each device's descriptor.
  virtual int ListDevices(std::vector<UsbDevice>* devices);
  // libusb_open of the device listed at that place.
  virtual int Open(const UsbDevice& device, UsbDeviceHandle* handle);
  // libusb_close.
  virtual void Close(UsbDeviceHandle handle);
  // libusb_claim_interface, the kernel's own driver set aside first.
  virtual int ClaimInterface(UsbDeviceHandle handle, int number);
  // libusb_release_interface.
  virtual int ReleaseInterface(UsbDeviceHandle handle, int number);
  // libusb_get_active_config_descriptor: the bulk endpoints of interface 0.
  virtual int BulkEndpoints(UsbDeviceHandle handle, UsbBulkEndpoints* endpoints);
  // libusb_bulk_transfer.
  virtual int BulkTransfer(UsbDeviceHandle handle, unsigned char endpoint, unsigned char* data,
                           int length, int* transferred, unsigned int timeoutMs);

  // What a code means, in a few English words.
  static std::string Describe(int code);

 private:
  void* m_context = nullptr;
  int m_users = 0;
};

// The bus the cutter libraries talk to.
UsbLink& UsbBus();
// Puts another link in the bus's place (nullptr: the real bus again).
void SetUsbLink(std::unique_ptr<UsbLink> link);

}  // namespace cutting
