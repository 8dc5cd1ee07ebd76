/*
 * Puts libusb's device calls behind the virtual methods of one replaceable link object. The usual
 * path is Init, ListDevices, Open with one of the listed places, ClaimInterface, BulkEndpoints to
 * learn the two addresses and then BulkTransfer; ReleaseInterface, Close and Exit undo it in
 * reverse. Init and Exit share a counted libusb context, without which listing and opening are
 * refused. In a build without PAVRINO_HAVE_LIBUSB the same methods exist but report that USB is
 * not supported, so callers need no conditional code.
 */
#include "cutting/engine/usb_link.h"

#ifdef PAVRINO_HAVE_LIBUSB
#include <libusb.h>
#endif

namespace cutting {

// Ends a context whose Init calls were not all balanced. After a balanced Exit m_context is null,
// so libusb_exit does not run twice on it.
UsbLink::~UsbLink() {
#ifdef PAVRINO_HAVE_LIBUSB
  if (m_context) libusb_exit(static_cast<libusb_context*>(m_context));
#endif
}

std::string UsbLink::Describe(int code) {
  switch (code) {
    case kUsbOk: return "success";
    case kUsbErrorIo: return "input/output error";
    case kUsbErrorInvalidParam: return "invalid parameter";
    case kUsbErrorAccess: return "access denied";
    case kUsbErrorNoDevice: return "the device is gone (disconnected)";
    case kUsbErrorNotFound: return "not found";
    case kUsbErrorBusy: return "in use by another program";
    case kUsbErrorTimeout: return "no answer in time";
    case kUsbErrorOverflow: return "the device sent more than was asked";
    case kUsbErrorPipe: return "the device stalled the transfer";
    case kUsbErrorInterrupted: return "interrupted";
    case kUsbErrorNoMemory: return "out of memory";
    case kUsbErrorNotSupported: return "USB is not supported here";
    // Codes without a text of their own, kUsbErrorOther among them, show their number: -99 gives
    // "USB error -99".
    default: return "USB error " + std::to_string(code);
  }
}

#ifdef PAVRINO_HAVE_LIBUSB

namespace {
libusb_context* Context(void* c) { return static_cast<libusb_context*>(c); }
libusb_device_handle* Handle(UsbDeviceHandle h) { return static_cast<libusb_device_handle*>(h); }
}  // namespace

// The count rises after libusb_init has succeeded, so a failed Init must not be paired with an
// Exit. Two Inits and one Exit leave m_users at 1 and the context alive.
int UsbLink::Init() {
  if (m_users == 0) {
    libusb_context* context = nullptr;
    const int r = libusb_init(&context);
    if (r != 0) return r;
    m_context = context;
  }
  ++m_users;
  return kUsbOk;
}

void UsbLink::Exit() {
  // A surplus Exit does nothing; otherwise the count would go below zero and the next Init would
  // skip creating a context.
  if (m_users == 0) return;
  if (--m_users == 0) {
    libusb_exit(Context(m_context));
    m_context = nullptr;
  }
}

int UsbLink::ListDevices(std::vector<UsbDevice>* devices) {
  devices->clear();
  // libusb reads a null context as its default one, so a call made before Init is refused here
  // instead of passing the null on.
  if (!m_context) return kUsbErrorInvalidParam;
  libusb_device** list = nullptr;
  const ssize_t n = libusb_get_device_list(Context(m_context), &list);
  // A negative count is itself the libusb error code, and there is no list to free.
  if (n < 0) return static_cast<int>(n);
  for (ssize_t i = 0; i < n; ++i) {
    libusb_device_descriptor d{};
    // A device whose descriptor cannot be read is left out; the others are still listed and the
    // call succeeds.
    if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
    devices->push_back({d.idVendor, d.idProduct, libusb_get_bus_number(list[i]),
                        libusb_get_device_address(list[i])});
  }
  // The 1 also drops the list's reference to each device. The caller's entries are plain numbers,
  // so they outlive the list.
  libusb_free_device_list(list, 1);
  return kUsbOk;
}

// Finds the device again in a fresh list, since UsbDevice holds no libusb pointer. Vendor,
// product, bus and address must all match, which tells two identical cutters apart; one replugged
// at another address gives kUsbErrorNoDevice.
int UsbLink::Open(const UsbDevice& device, UsbDeviceHandle* handle) {
  *handle = nullptr;
  if (!m_context) return kUsbErrorInvalidParam;
  libusb_device** list = nullptr;
  const ssize_t n = libusb_get_device_list(Context(m_context), &list);
  if (n < 0) return static_cast<int>(n);
  int result = kUsbErrorNoDevice;
  for (ssize_t i = 0; i < n; ++i) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
    if (d.idVendor != device.vendor || d.idProduct != device.product ||
        libusb_get_bus_number(list[i]) != device.bus ||
        libusb_get_device_address(list[i]) != device.address)
      continue;
    libusb_device_handle* h = nullptr;
    result = libusb_open(list[i], &h);
    if (result == 0) *handle = h;
    // The first match ends the search even if opening failed, so the caller gets libusb_open's own
    // code, such as kUsbErrorAccess.
    break;
  }
  // An opened handle keeps its own reference to the device, so it stays valid after the list is
  // freed.
  libusb_free_device_list(list, 1);
  return result;
}

void UsbLink::Close(UsbDeviceHandle handle) {
  if (handle) libusb_close(Handle(handle));
}

int UsbLink::ClaimInterface(UsbDeviceHandle handle, int number) {
  // The result is not looked at: where libusb cannot detach a kernel driver, the claim below
  // decides alone.
  libusb_set_auto_detach_kernel_driver(Handle(handle), 1);
  return libusb_claim_interface(Handle(handle), number);
}

int UsbLink::ReleaseInterface(UsbDeviceHandle handle, int number) {
  return libusb_release_interface(Handle(handle), number);
}

int UsbLink::BulkEndpoints(UsbDeviceHandle handle, UsbBulkEndpoints* endpoints) {
  *endpoints = {};
  libusb_config_descriptor* cfg = nullptr;
  const int r = libusb_get_active_config_descriptor(libusb_get_device(Handle(handle)), &cfg);
  if (r != 0) return r;
  if (cfg->bNumInterfaces > 0 && cfg->interface[0].num_altsetting > 0) {
    const libusb_interface_descriptor& alt = cfg->interface[0].altsetting[0];
    for (int i = 0; i < alt.bNumEndpoints; ++i) {
      const libusb_endpoint_descriptor& ep = alt.endpoint[i];
      // The low two bits of bmAttributes hold the transfer type.
      if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) continue;
      // The top bit of the address gives the direction: 0x81 is an input, 0x02 an output. The
      // first of each direction is kept, and one that is not found stays 0 although the call
      // returns kUsbOk.
      if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
        if (!endpoints->in) endpoints->in = ep.bEndpointAddress;
      } else if (!endpoints->out) {
        endpoints->out = ep.bEndpointAddress;
      }
    }
  }
  libusb_free_config_descriptor(cfg);
  return kUsbOk;
}

int UsbLink::BulkTransfer(UsbDeviceHandle handle, unsigned char endpoint, unsigned char* data,
                          int length, int* transferred, unsigned int timeoutMs) {
  return libusb_bulk_transfer(Handle(handle), endpoint, data, length, transferred, timeoutMs);
}

#else  // no libusb: there is no bus to talk to

int UsbLink::Init() { return kUsbErrorNotSupported; }
void UsbLink::Exit() {}
int UsbLink::ListDevices(std::vector<UsbDevice>* devices) {
  devices->clear();
  return kUsbErrorNotSupported;
}
int UsbLink::Open(const UsbDevice&, UsbDeviceHandle* handle) {
  *handle = nullptr;
  return kUsbErrorNotSupported;
}
void UsbLink::Close(UsbDeviceHandle) {}
int UsbLink::ClaimInterface(UsbDeviceHandle, int) { return kUsbErrorNotSupported; }
int UsbLink::ReleaseInterface(UsbDeviceHandle, int) { return kUsbErrorNotSupported; }
int UsbLink::BulkEndpoints(UsbDeviceHandle, UsbBulkEndpoints* endpoints) {
  *endpoints = {};
  return kUsbErrorNotSupported;
}
int UsbLink::BulkTransfer(UsbDeviceHandle, unsigned char, unsigned char*, int, int* transferred,
                          unsigned int) {
  *transferred = 0;
  return kUsbErrorNotSupported;
}

#endif

namespace {
// The link is built on first use, so code running during static initialisation can already call
// UsbBus.
std::unique_ptr<UsbLink>& LinkSlot() {
  static std::unique_ptr<UsbLink> link = std::make_unique<UsbLink>();
  return link;
}
}  // namespace

UsbLink& UsbBus() { return *LinkSlot(); }

void SetUsbLink(std::unique_ptr<UsbLink> link) {
  // The old link is destroyed here, and a real one ends its context with it. Close its handles
  // first and do not keep a reference from UsbBus across this call.
  LinkSlot() = link ? std::move(link) : std::make_unique<UsbLink>();
}

}  // namespace cutting
