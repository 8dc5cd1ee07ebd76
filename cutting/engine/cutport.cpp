/*
 * Talks to a USB cutter by strict question and answer: every packet sent is followed by one
 * 16-byte report read back. Open finds, claims and greets the device; strokes, command records and
 * the simple packets then all pass through Exchange, which repeats a packet while the cutter is
 * busy and hands each report to Note. Note keeps the last known state and posts changes to the
 * window. A failed transfer ends in Fail, which closes the connection, so later packets are turned
 * away until Open succeeds again.
 */
#include "cutting/engine/cutport.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/usb_cutters.h"
#include "platform/strings.h"

namespace cutting {

namespace {

// Codes of the packets of our own (the panel's records stay below them).
enum : unsigned char {
  kHello = 0x40,
  kStroke = 0x41,
  kEndOfJob = 0x42,
  kStatus = 0x43,
  kPause = 0x44,
  kResume = 0x45,
  kGoodbye = 0x46,
};
constexpr unsigned char kReportMark = 0xB5;
constexpr int kReportSize = 16;
constexpr int kPointsPerPacket = 256;
constexpr int kBusyPauseMs = 50;
// Exchange tests only the first two values; any other result counts as a refusal.
enum : int { kTaken = 0, kBusy = 1, kRefused = 2 };

// Writes the low byte first whatever the host's own byte order: 1650 (0x672) becomes 72 06 00 00.
// The unsigned copy keeps the shifts well defined for negative values.
void PutInt32(unsigned char* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int32_t GetInt32(const unsigned char* at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// Fills exactly eight bytes, so the packet must have room for them. Only the low byte of code, a
// and b is kept.
void Header(unsigned char* packet, int code, int a, int b, std::int32_t value) {
  packet[0] = static_cast<unsigned char>(code);
  packet[1] = static_cast<unsigned char>(a);
  packet[2] = static_cast<unsigned char>(b);
  packet[3] = 0;
  PutInt32(packet + 4, value);
}

// libusb takes a timeout of 0 as no limit, so at least 1 ms is passed to keep a silent cutter from
// blocking the caller for good.
unsigned TimeLimitMs() { return static_cast<unsigned>(std::max(1, CutEnv().deviceTimeoutMs)); }

std::string Ids(int vendor, int product) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", vendor & 0xFFFF, product & 0xFFFF);
  return text;
}

}  // namespace

Cutport::~Cutport() { CloseDevice(); }

void Cutport::Post(unsigned message, int wParam, long lParam) {
  if (m_post) m_post(m_window, message, wParam, lParam);
}

// May be called at any time, also twice. The interface is released before the handle is closed,
// and the bus is left last. m_known is cleared first so that the next report counts as the first
// of a new connection; m_lastError stays readable.
void Cutport::CloseDevice() {
  m_known = false;
  if (!m_handle && !m_linkUp) return;
  UsbLink& bus = UsbBus();
  if (m_handle) {
    bus.ReleaseInterface(m_handle, 0);
    bus.Close(m_handle);
    m_handle = nullptr;
  }
  if (m_linkUp) {
    bus.Exit();
    m_linkUp = false;
  }
}

// Leaves m_handle null, which is how callers tell a lost connection from a packet that was merely
// refused.
void Cutport::Fail(const std::string& why) {
  m_lastError = why;
  CloseDevice();
}

bool Cutport::Send(const unsigned char* data, int size) {
  // libusb takes a writable buffer; the packet is copied so that callers
  // keep theirs const.
  std::vector<unsigned char> buffer(data, data + size);
  int done = 0;
  while (done < size) {
    int moved = 0;
    const int r = UsbBus().BulkTransfer(m_handle, m_endpoints.out, buffer.data() + done, size - done,
                                        &moved, TimeLimitMs());
    // Bytes moved are counted before the result is judged, and the next round sends only the rest.
    // A transfer that reports success but moved nothing is treated as an I/O error, or the loop
    // would never end.
    done += std::max(0, moved);
    if (r == kUsbOk && moved > 0) continue;
    Fail("the cutter did not take the data: " +
         UsbLink::Describe(r == kUsbOk ? kUsbErrorIo : r));
    return false;
  }
  return true;
}

bool Cutport::Receive(int code, Report* report) {
  unsigned char buffer[64] = {};
  int got = 0;
  const int r = UsbBus().BulkTransfer(m_handle, m_endpoints.in, buffer, sizeof buffer, &got, TimeLimitMs());
  if (r != kUsbOk) {
    Fail("the cutter did not answer: " + UsbLink::Describe(r));
    return false;
  }
  // The report repeats the code of the packet it answers, so an answer left over from another
  // command is rejected here instead of being taken for this one.
  if (got != kReportSize || buffer[0] != kReportMark || buffer[1] != code) {
    Fail("the cutter's answer is not a Brontel status report");
    return false;
  }
  report->code = buffer[1];
  report->result = buffer[2];
  report->state = buffer[3];
  report->headSpeed = GetInt32(buffer + 4);
  report->pressure = GetInt32(buffer + 8);
  report->waiting = GetInt32(buffer + 12);
  return true;
}

// Returns true only when the cutter took the packet. On false, m_handle is still set after a
// refusal, but null after a failed transfer or too long a busy spell.
bool Cutport::Exchange(const unsigned char* packet, int size, Report* report) {
  if (!m_handle) {
    m_lastError = "the Brontel cutter is not connected";
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (!Send(packet, size) || !Receive(packet[0], report)) return false;
    // Noted before the result is looked at, so busy and refused answers update the state too.
    Note(*report);
    if (report->result == kTaken) return true;
    if (report->result != kBusy) {
      // Refused: the cutter stays connected, the packet is lost.
      char text[64];
      std::snprintf(text, sizeof text, "the cutter refused command 0x%02X", packet[0]);
      m_lastError = text;
      return false;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // The limit covers the whole busy spell, counted from the first send, and not each attempt.
    if (waited >= std::chrono::milliseconds(TimeLimitMs())) {
      Fail("the cutter stayed busy for " + std::to_string(TimeLimitMs()) + " ms");
      return false;
    }
    CutEnv().Sleep(kBusyPauseMs);
  }
}

void Cutport::Note(const Report& r) {
  if (!m_known) {
    // The first report after opening: the head speed is told once; the
    // pressure is the one the panel sends next.
    m_known = true;
    m_state = r.state;
    m_headSpeed = r.headSpeed;
    m_pressure = r.pressure;
    m_waiting = r.waiting;
    Post(kCutportStatus, 12, r.headSpeed);
    return;
  }
  if (r.headSpeed != m_headSpeed) {
    m_headSpeed = r.headSpeed;
    Post(kCutportStatus, 12, r.headSpeed);
  }
  if (r.pressure != m_pressure) {
    m_pressure = r.pressure;
    Post(kCutportStatus, 14, r.pressure);
  }
  // Leaving idle posts the cutting message with the number of strokes waiting, and returning to 0
  // posts idle. A change between cutting and paused is only stored.
  if (r.state != m_state) {
    if (m_state == 0 && r.state != 0) Post(kCutportCutting, 0, r.waiting);
    if (r.state == 0) Post(kCutportIdle, 0, 0);
    m_state = r.state;
  }
  m_waiting = r.waiting;
}

int Cutport::Open(void* window) {
  if (m_handle) CloseDevice();
  m_lastError.clear();
  m_deviceName.clear();
  m_window = window;
  UsbLink& bus = UsbBus();
  const int init = bus.Init();
  if (init != kUsbOk) {
    m_lastError = "USB: " + UsbLink::Describe(init);
    return kCutportNoDevice;
  }
  m_linkUp = true;
  std::vector<UsbDevice> devices;
  bus.ListDevices(&devices);
  const UsbDevice* found = nullptr;
  // The id list is the outer loop, so with several cutters attached the order of the list decides,
  // not that of the bus. found points into devices, which must not change while it is in use.
  for (const UsbId& id : UsbIdsFor(CutEnv().programFolder, "BRONTEL")) {
    for (const UsbDevice& d : devices) {
      if (d.vendor == id.vendor && d.product == id.product) {
        found = &d;
        break;
      }
    }
    if (found) break;
  }
  if (!found) {
    Fail("no Brontel cutter on the USB bus");
    return kCutportNoDevice;
  }
  m_deviceName = Ids(found->vendor, found->product);
  // Closes everything opened so far, then turns the libusb error into the result the caller of
  // Open gets.
  auto refuse = [this](int code, const std::string& step) {
    Fail("USB " + m_deviceName + ": " + step + ": " + UsbLink::Describe(code));
    if (code == kUsbErrorAccess) return kCutportAccess;
    if (code == kUsbErrorBusy) return kCutportBusy;
    if (code == kUsbErrorNoDevice || code == kUsbErrorNotFound) return kCutportNoDevice;
    return kCutportNoAnswer;
  };
  int r = bus.Open(*found, &m_handle);
  if (r != kUsbOk || !m_handle) {
    m_handle = nullptr;
    return refuse(r == kUsbOk ? kUsbErrorNoDevice : r, "open");
  }
  r = bus.ClaimInterface(m_handle, 0);
  if (r != kUsbOk) {
    // Nothing to release: close without it.
    bus.Close(m_handle);
    m_handle = nullptr;
    return refuse(r, "claim");
  }
  r = bus.BulkEndpoints(m_handle, &m_endpoints);
  if (r != kUsbOk || !m_endpoints.in || !m_endpoints.out) {
    Fail("USB " + m_deviceName + ": no bulk endpoints on interface 0");
    return kCutportNoAnswer;
  }
  unsigned char hello[8];
  Header(hello, kHello, 0, 0, 1);
  Report report;
  if (!Exchange(hello, sizeof hello, &report)) {
    // A refused greeting leaves the device open, so it is closed here; after a failed transfer
    // that has already happened.
    if (m_handle) Fail(m_lastError);
    return kCutportNoAnswer;
  }
  Post(kCutportReady, 0, 0);
  return kCutportOpened;
}

// Splits a long stroke into packets of at most 256 points: 600 points go out as 256, 256 and 88.
// The first packet carries 0 in its second byte and the following ones 1, marking them as a
// continuation.
void Cutport::SendStroke(const int* pairs, int count) {
  if (!pairs || count <= 0) return;
  std::vector<unsigned char> packet;
  for (int first = 0; first < count; first += kPointsPerPacket) {
    const int n = std::min(kPointsPerPacket, count - first);
    packet.assign(8 + 8 * static_cast<size_t>(n), 0);
    Header(packet.data(), kStroke, first == 0 ? 0 : 1, 0, n);
    for (int i = 0; i < n; ++i) {
      PutInt32(packet.data() + 8 + 8 * i, pairs[2 * (first + i)]);
      PutInt32(packet.data() + 12 + 8 * i, pairs[2 * (first + i) + 1]);
    }
    Report report;
    // The rest of the stroke is dropped after a failure; the reason is left in m_lastError.
    if (!Exchange(packet.data(), static_cast<int>(packet.size()), &report)) return;
  }
}

bool Cutport::SendSimple(int code) {
  unsigned char packet[8];
  Header(packet, code, 0, 0, 0);
  Report report;
  return Exchange(packet, sizeof packet, &report);
}

void Cutport::EndStrokes() { SendSimple(kEndOfJob); }

bool Cutport::Poll() { return SendSimple(kStatus); }

int Cutport::Finished() {
  if (!Poll()) return 0;
  // Both conditions are needed, so a paused cutter or one still holding strokes is not finished.
  // No answer also gives 0.
  return m_state == 0 && m_waiting == 0 ? 1 : 0;
}

int Cutport::Connected() { return m_handle ? 1 : 0; }

void Cutport::Disconnect() {
  // Sent only while connected, since Exchange would otherwise replace m_lastError with its own
  // message.
  if (m_handle) SendSimple(kGoodbye);
  CloseDevice();
  m_window = nullptr;
}

void Cutport::Command(void*, const unsigned char record[8]) {
  if (!record) return;
  if (record[0] >= kHello) {
    m_lastError = "command records stop below code 0x40";
    return;
  }
  unsigned char packet[8];
  Header(packet, record[0], record[1], record[2], GetInt32(record + 4));
  // The pressure the program sets is not told back to it.
  const std::int32_t before = m_pressure;
  // Set before the exchange so that Note sees no difference and posts nothing. If the record is
  // refused the old value comes back below; after a lost connection the first report of the next
  // opening sets it anew.
  if (record[0] == 1) m_pressure = GetInt32(record + 4);
  Report report;
  if (!Exchange(packet, sizeof packet, &report) && record[0] == 1 && m_handle) m_pressure = before;
}

void Cutport::Pause(void*) { SendSimple(kPause); }

void Cutport::Resume(void*) { SendSimple(kResume); }

// With flag 1, 10 mm is 10 / 25.4 * 1650 = 649.6, rounded to 650 steps. Zero, negative and NaN
// lengths give 0, and huge ones stop at INT_MAX, because casting them would be undefined.
int Cutport::LengthValue(double length, int flag) {
  const double inches = flag == 1 ? length / 25.4 : length;
  const double steps = std::round(inches * kBrontelStepsPerInch);
  if (!(steps > 0)) return 0;
  return steps >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(steps);
}

// Pairs its own Init and Exit, leaving m_linkUp and an open connection's handle untouched.
bool Cutport::DevicePresent() {
  UsbLink& bus = UsbBus();
  if (bus.Init() != kUsbOk) return false;
  std::vector<UsbDevice> devices;
  bus.ListDevices(&devices);
  bus.Exit();
  for (const UsbId& id : UsbIdsFor(CutEnv().programFolder, "BRONTEL"))
    for (const UsbDevice& d : devices)
      if (d.vendor == id.vendor && d.product == id.product) return true;
  return false;
}

std::string CutportText(unsigned id, const Cutport& cutter) {
  std::string text = LoadStringId(id).GetString();
  for (const auto& [mark, value] : {std::pair<const char*, std::string>{"%1", cutter.DeviceName()},
                                    std::pair<const char*, std::string>{"%2", cutter.LastError()}}) {
    // Only the first occurrence of each mark is replaced.
    const auto at = text.find(mark);
    if (at != std::string::npos) text.replace(at, 2, value);
  }
  return text;
}

PInformation BrontelModelRecord() {
  PInformation r;
  r[0] = "POUCE";
  r[1] = "BRONTEL";
  r[10] = "40";
  r[11] = "40";
  r[16] = "BRONTEL";
  r[24] = "2000";
  r[25] = "USB";
  // The job reads these templates for every cutter, though a Brontel job
  // sends its strokes instead.
  r[40] = "PU%x,%y;";
  r[41] = "PD%x,%y;";
  return r;
}

namespace {
std::unique_ptr<Cutport>& LibrarySlot() {
  // The bus first, so that it outlives the library at the program's end.
  static UsbLink& bus = UsbBus();
  static std::unique_ptr<Cutport> library = ((void)bus, std::make_unique<Cutport>());
  return library;
}
}  // namespace

Cutport& BrontelLibrary() { return *LibrarySlot(); }

// The new library is built before the old one is destroyed, whose destructor closes the device.
// References taken earlier from BrontelLibrary are invalid afterwards.
void ResetBrontelLibrary() { LibrarySlot() = std::make_unique<Cutport>(); }

}  // namespace cutting
