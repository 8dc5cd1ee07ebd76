/*
 * Reaches USB cutters through libftdi or libusb, whichever the build has, and hands each opened
 * one out as an OutputDevice. Callers go through Usb(), one process-wide UsbBackend that
 * SetUsbBackend can exchange. FTDI devices are picked by their description text, while Summa and
 * Graphtec devices are picked by the vendor and product numbers UsbIdsFor reads from a
 * configuration file. The opened device owns its library context and releases it when closed or
 * destroyed. Without the matching library the open calls return null and the presence checks
 * return false.
 */
#include "cutting/engine/usb_cutters.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cutting/engine/cut_env.h"

#ifdef PAVRINO_HAVE_FTDI
#include <ftdi.h>
#endif
#ifdef PAVRINO_HAVE_LIBUSB
#include <libusb.h>
#endif

namespace cutting {

UsbBackend::~UsbBackend() = default;

// Gives the numbers in file order, which is also the order OpenUsb tries them in. A missing file
// gives an empty list.
std::vector<UsbId> UsbIdsFor(const std::string& folder, const std::string& family) {
  std::vector<UsbId> ids;
  std::ifstream in(std::filesystem::path(folder) / "cutting" / "usb_devices.cfg");
  std::string line;
  while (std::getline(in, line)) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string name, vendor, product;
    if (!(words >> name >> vendor >> product) || name != family) continue;
    UsbId id;
    // Both numbers are hexadecimal with or without "0x": "0x12" and "12" each give 18. Text that
    // is no number gives 0, which the range check refuses as a vendor.
    id.vendor = static_cast<int>(std::strtol(vendor.c_str(), nullptr, 16));
    id.product = static_cast<int>(std::strtol(product.c_str(), nullptr, 16));
    if (id.vendor > 0 && id.vendor <= 0xFFFF && id.product >= 0 && id.product <= 0xFFFF)
      ids.push_back(id);
  }
  return ids;
}

bool InstallUsbDeviceList(const std::string& programFolder, const std::string& shippedFolder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(programFolder) / "cutting" / "usb_devices.cfg";
  const fs::path shipped = fs::path(shippedFolder) / "cutting" / "usb_devices.cfg";
  std::error_code ec;
  // An existing list is never overwritten, so entries added by hand survive later starts.
  if (fs::exists(target, ec)) return true;
  if (!fs::is_regular_file(shipped, ec)) return false;
  fs::create_directories(target.parent_path(), ec);
  // Copied under a temporary name and renamed once whole: a start-up cut
  // short never leaves half a list behind.
  const fs::path partial = target.string() + ".tmp";
  fs::copy_file(shipped, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

// ------------------------------------------------------------------ FTDI

#ifdef PAVRINO_HAVE_FTDI
namespace {
// Owns the context from construction on. CloseNow sets the pointer to null, so the destructor
// after an explicit Close does nothing more.
class FtdiDevice : public OutputDevice {
 public:
  explicit FtdiDevice(ftdi_context* ctx) : m_ctx(ctx) {}
  ~FtdiDevice() override { CloseNow(); }
  bool Write(const void* data, size_t size, std::string* error) override {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
      // The library may take less than offered, so the loop advances by what it reports: 10000
      // bytes go out as 4096, 4096 and 1808 when each call takes all. A result of 0 counts as
      // failure, otherwise the loop could spin forever.
      const int chunk = static_cast<int>(std::min<size_t>(size, 4096));
      const int n = ftdi_write_data(m_ctx, p, chunk);
      if (n <= 0) {
        if (error) *error = std::string("FTDI: ") + ftdi_get_error_string(m_ctx);
        return false;
      }
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Close(std::string*) override {
    CloseNow();
    return true;
  }
  std::string Describe() const override { return "FTDI device"; }

 private:
  void CloseNow() {
    if (!m_ctx) return;
    ftdi_usb_close(m_ctx);
    ftdi_free(m_ctx);
    m_ctx = nullptr;
  }
  ftdi_context* m_ctx;
};

// Calls f for each device found until f returns true. The device pointers belong to the list freed
// at the end, so f has to open a device inside the call and must not keep the pointer. If the
// search fails, f is not called at all.
template <class F>
void ForEachFtdi(ftdi_context* ctx, F f) {
  ftdi_device_list* list = nullptr;
  if (ftdi_usb_find_all(ctx, &list, 0, 0) < 0) return;
  for (ftdi_device_list* d = list; d; d = d->next) {
    char manufacturer[128] = {}, description[128] = {}, serial[128] = {};
    ftdi_usb_get_strings(ctx, d->dev, manufacturer, sizeof manufacturer, description,
                         sizeof description, serial, sizeof serial);
    if (f(d->dev, std::string(description))) break;
  }
  ftdi_list_free(&list);
}
}  // namespace
#endif

std::vector<std::string> UsbBackend::FtdiDescriptions() {
  std::vector<std::string> names;
#ifdef PAVRINO_HAVE_FTDI
  ftdi_context* ctx = ftdi_new();
  if (!ctx) return names;
  ForEachFtdi(ctx, [&](libusb_device*, const std::string& d) {
    names.push_back(d);
    return false;
  });
  ftdi_free(ctx);
#endif
  return names;
}

// On failure failedStep tells the stage: 1 finding or opening, 2 baud rate, 3 line format, 4 flow
// control. It is set to 1 at the start and stays so on success, so the returned pointer decides,
// not the step. It must not be null.
std::unique_ptr<OutputDevice> UsbBackend::FtdiOpen(const std::string& description, int baud,
                                                   int* failedStep, std::string* error) {
  *failedStep = 1;
#ifdef PAVRINO_HAVE_FTDI
  ftdi_context* ctx = ftdi_new();
  if (!ctx) {
    if (error) *error = "FTDI: out of memory";
    return nullptr;
  }
  bool opened = false;
  // The first device with this description ends the search even if it does not open; a second one
  // of the same name is not tried.
  ForEachFtdi(ctx, [&](libusb_device* dev, const std::string& d) {
    if (d != description) return false;
    opened = ftdi_usb_open_dev(ctx, dev) == 0;
    return true;
  });
  // The error text is read before the context is freed, because it belongs to the context.
  auto fail = [&](int step) -> std::unique_ptr<OutputDevice> {
    *failedStep = step;
    if (error) *error = std::string("FTDI: ") + ftdi_get_error_string(ctx);
    if (opened) ftdi_usb_close(ctx);
    ftdi_free(ctx);
    return nullptr;
  };
  if (!opened) return fail(1);
  ftdi_usb_reset(ctx);
  if (ftdi_set_baudrate(ctx, baud) < 0) return fail(2);
  if (ftdi_set_line_property(ctx, BITS_8, STOP_BIT_1, NONE) < 0) return fail(3);
  // 17 and 19 are the XON and XOFF characters.
  if (ftdi_setflowctrl_xonxoff(ctx, 17, 19) < 0) return fail(4);
  ctx->usb_write_timeout = 5000;
  ctx->usb_read_timeout = 5000;
  // Ownership of the context passes to the device here, so this path does not free it.
  return std::make_unique<FtdiDevice>(ctx);
#else
  (void)description;
  (void)baud;
  if (error) *error = "FTDI support is not built in";
  return nullptr;
#endif
}

// ------------------------------------------------------------------ libusb pipes

#ifdef PAVRINO_HAVE_LIBUSB
namespace {

// Shared by the pipes built on it; the last one to go releases the interface, closes the device
// and ends the context, in that order, as the handle depends on the context.
struct UsbHandle {
  libusb_context* ctx = nullptr;
  libusb_device_handle* handle = nullptr;
  unsigned char outEp = 0, inEp = 0;
  ~UsbHandle() {
    if (handle) {
      libusb_release_interface(handle, 0);
      libusb_close(handle);
    }
    if (ctx) libusb_exit(ctx);
  }
};

std::shared_ptr<UsbHandle> OpenUsb(const std::vector<UsbId>& ids, std::string* error) {
  auto h = std::make_shared<UsbHandle>();
  if (libusb_init(&h->ctx) != 0) {
    // Null keeps the destructor from ending a context that was never set up.
    h->ctx = nullptr;
    if (error) *error = "USB is not available";
    return nullptr;
  }
  for (const UsbId& id : ids) {
    h->handle = libusb_open_device_with_vid_pid(h->ctx, static_cast<uint16_t>(id.vendor),
                                                static_cast<uint16_t>(id.product));
    if (h->handle) break;
  }
  if (!h->handle) {
    if (error) *error = "no such USB device connected";
    return nullptr;
  }
  // Set before the claim, so that a kernel driver bound to the interface is detached by the claim
  // and attached again on release.
  libusb_set_auto_detach_kernel_driver(h->handle, 1);
  if (libusb_claim_interface(h->handle, 0) != 0) {
    if (error) *error = "the USB device is busy";
    // Closed by hand and set to null, since the destructor would otherwise release an interface
    // that was never claimed.
    libusb_close(h->handle);
    h->handle = nullptr;
    return nullptr;
  }
  libusb_config_descriptor* cfg = nullptr;
  if (libusb_get_active_config_descriptor(libusb_get_device(h->handle), &cfg) == 0) {
    const libusb_interface_descriptor& alt = cfg->interface[0].altsetting[0];
    for (int i = 0; i < alt.bNumEndpoints; ++i) {
      const auto& ep = alt.endpoint[i];
      // The low two bits of the attributes hold the transfer type. The first bulk endpoint of each
      // direction wins: address 0x81 has the IN bit and goes to inEp, 0x02 goes to outEp. A
      // direction without one stays 0, and UsbPipe then refuses to use it.
      if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) continue;
      if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
        if (!h->inEp) h->inEp = ep.bEndpointAddress;
      } else if (!h->outEp) {
        h->outEp = ep.bEndpointAddress;
      }
    }
    libusb_free_config_descriptor(cfg);
  }
  return h;
}

// Works in one direction only, fixed at construction; the other direction fails with an error
// text.
class UsbPipe : public OutputDevice {
 public:
  UsbPipe(std::shared_ptr<UsbHandle> h, bool in) : m_h(std::move(h)), m_in(in) {}
  bool Write(const void* data, size_t size, std::string* error) override {
    if (m_in || !m_h->outEp) {
      if (error) *error = "this USB pipe cannot be written";
      return false;
    }
    // libusb takes a non-const buffer for both directions, but an OUT transfer only reads from it.
    auto* p = const_cast<unsigned char*>(static_cast<const unsigned char*>(data));
    while (size > 0) {
      int done = 0;
      const int chunk = static_cast<int>(std::min<size_t>(size, 16384));
      const int r = libusb_bulk_transfer(m_h->handle, m_h->outEp, p, chunk, &done,
                                         static_cast<unsigned>(CutEnv().deviceTimeoutMs));
      // A time-out after part of a chunk is not a failure: with 4096 of 16384 bytes sent, the loop
      // goes on from there. Only an error without any progress ends the write, so the time limit
      // applies to each transfer and not to the whole job.
      if (r != 0 && done == 0) {
        if (error) *error = std::string("USB: ") + libusb_strerror(r);
        return false;
      }
      p += done;
      size -= static_cast<size_t>(done);
    }
    return true;
  }
  bool Read(void* buffer, size_t max, size_t* got, std::string* error) override {
    *got = 0;
    if (!m_in || !m_h->inEp) {
      if (error) *error = "this USB pipe cannot be read";
      return false;
    }
    int done = 0;
    const int r = libusb_bulk_transfer(m_h->handle, m_h->inEp, static_cast<unsigned char*>(buffer),
                                       static_cast<int>(max), &done,
                                       static_cast<unsigned>(CutEnv().deviceTimeoutMs));
    // A time-out counts as an error here too, so a silent device gives false and not an empty
    // success.
    if (r != 0) {
      if (error) *error = std::string("USB: ") + libusb_strerror(r);
      return false;
    }
    *got = static_cast<size_t>(done);
    return true;
  }
  std::string Describe() const override { return m_in ? "USB read pipe" : "USB write pipe"; }

 private:
  std::shared_ptr<UsbHandle> m_h;
  bool m_in;
};

}  // namespace
#endif

// Checks only that the list names a SUMMA device; nothing is opened, so the cutter itself may
// still be unplugged.
bool UsbBackend::SummaLibraryPresent(const std::string& folder) {
#ifdef PAVRINO_HAVE_LIBUSB
  return !UsbIdsFor(folder, "SUMMA").empty();
#else
  (void)folder;
  return false;
#endif
}

// "PIPE02" gives the read pipe, any other name the write pipe. The reason for a failure is not
// passed on, just null.
std::unique_ptr<OutputDevice> UsbBackend::SummaOpenPipe(const std::string& folder,
                                                        const std::string& pipe) {
#ifdef PAVRINO_HAVE_LIBUSB
  std::string error;
  auto h = OpenUsb(UsbIdsFor(folder, "SUMMA"), &error);
  if (!h) return nullptr;
  return std::make_unique<UsbPipe>(h, pipe == "PIPE02");
#else
  (void)folder;
  (void)pipe;
  return nullptr;
#endif
}

bool UsbBackend::GraphtecLibraryPresent(const std::string&) {
#ifdef PAVRINO_HAVE_LIBUSB
  return !UsbIdsFor(CutEnv().programFolder, "GRAPHTEC").empty();
#else
  return false;
#endif
}

// The folder argument is ignored in favour of the environment's program folder. A b of 1 gives the
// read pipe, any other value the write pipe.
std::unique_ptr<OutputDevice> UsbBackend::GraphtecOpenUsb(const std::string&, int, int b, int) {
#ifdef PAVRINO_HAVE_LIBUSB
  std::string error;
  auto h = OpenUsb(UsbIdsFor(CutEnv().programFolder, "GRAPHTEC"), &error);
  if (!h) return nullptr;
  return std::make_unique<UsbPipe>(h, b == 1);
#else
  (void)b;
  return nullptr;
#endif
}

namespace {
// Created on first use, so it does not depend on the order in which static objects of the program
// are initialised.
std::unique_ptr<UsbBackend>& BackendSlot() {
  static std::unique_ptr<UsbBackend> backend = std::make_unique<UsbBackend>();
  return backend;
}
}  // namespace

UsbBackend& Usb() { return *BackendSlot(); }
// Null brings the standard backend back. The previous backend is destroyed, so a reference
// obtained from Usb() must not be kept across this call.
void SetUsbBackend(std::unique_ptr<UsbBackend> backend) {
  BackendSlot() = backend ? std::move(backend) : std::make_unique<UsbBackend>();
}

}  // namespace cutting
