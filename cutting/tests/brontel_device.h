// A Brontel cutter on a USB bus of its own, for tests: it stands in at the
// libusb calls (UsbLink), so that the cutter library and everything above
// it run as they do with a cutter plugged in. It keeps every byte it is
// sent, reads them as the wire format of cutting/engine/brontel_wire.md
// says, and answers each packet with a status report.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cutting/engine/cutport.h"
#include "cutting/engine/usb_link.h"

namespace cutting::test {

class BrontelDevice : public UsbLink {
 public:
  // ---- what the cutter is like (set before it is used) ----
  bool present = true;
  int vendor = 0x1209, product = 0xb7e1;
  int openResult = kUsbOk;   // what libusb_open answers
  int claimResult = kUsbOk;  // what claiming interface 0 answers
  bool answers = true;       // false: no report ever comes back
  bool garbled = false;      // true: its reports do not begin with 0xB5
  int takesPackets = -1;     // packets taken before the cable is pulled (-1: never)
  int busyAnswers = 0;       // the next packets are answered "busy"
  int pollsToCut = 2;        // status polls still answered "cutting" after the end of a job
  int pollsPerStroke = 0;    // >0: after the end of a job, one waiting stroke is cut every that many polls
  std::set<int> refused;     // codes it refuses
  std::int32_t headSpeed = 300;
  std::int32_t pressure = 100;

  // ---- what it was sent ----
  struct Packet {
    int code = 0, a = 0, b = 0, reserved = 0;
    std::int32_t value = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;  // strokes only
  };
  std::string bytes;             // every byte of the bulk OUT endpoint, in order
  std::vector<Packet> packets;   // the packets taken, in order
  int busyGiven = 0;             // "busy" answers sent
  int inits = 0, exits = 0, opens = 0, closes = 0, claims = 0, releases = 0;
  int state = 0;                 // 0 idle, 1 cutting, 2 paused
  bool unplugged = false;

  // The packets taken with that code.
  std::vector<Packet> Taken(int code) const {
    std::vector<Packet> out;
    for (const Packet& p : packets)
      if (p.code == code) out.push_back(p);
    return out;
  }
  // The codes of the packets taken, in order, status polls left out.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Packet& p : packets)
      if (p.code != 0x43) out.push_back(p.code);
    return out;
  }

  // ---- the libusb calls ----
  int Init() override {
    ++inits;
    return kUsbOk;
  }
  void Exit() override { ++exits; }
  int ListDevices(std::vector<UsbDevice>* devices) override {
    devices->clear();
    devices->push_back({0x1d6b, 0x0002, 1, 1});  // the root hub
    if (present && !unplugged) devices->push_back({vendor, product, 1, 7});
    return kUsbOk;
  }
  int Open(const UsbDevice& device, UsbDeviceHandle* handle) override {
    *handle = nullptr;
    if (!present || unplugged || device.vendor != vendor || device.product != product) return kUsbErrorNoDevice;
    if (openResult != kUsbOk) return openResult;
    ++opens;
    *handle = this;
    return kUsbOk;
  }
  void Close(UsbDeviceHandle handle) override {
    if (handle == this) ++closes;
  }
  int ClaimInterface(UsbDeviceHandle, int number) override {
    if (number != 0) return kUsbErrorNotFound;
    if (claimResult != kUsbOk) return claimResult;
    ++claims;
    return kUsbOk;
  }
  int ReleaseInterface(UsbDeviceHandle, int) override {
    ++releases;
    return kUsbOk;
  }
  int BulkEndpoints(UsbDeviceHandle, UsbBulkEndpoints* endpoints) override {
    endpoints->out = kOut;
    endpoints->in = kIn;
    return kUsbOk;
  }
  int BulkTransfer(UsbDeviceHandle handle, unsigned char endpoint, unsigned char* data, int length,
                   int* transferred, unsigned int) override {
    *transferred = 0;
    if (handle != this || unplugged) return kUsbErrorNoDevice;
    if (endpoint == kOut) {
      if (takesPackets == 0) {
        unplugged = true;
        return kUsbErrorNoDevice;
      }
      // Taken in pieces of at most 64 bytes, as the bus carries them.
      const int n = length < 64 ? length : 64;
      bytes.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
      pending_.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
      *transferred = n;
      ReadPackets();
      return kUsbOk;
    }
    if (endpoint != kIn) return kUsbErrorPipe;
    if (!answers || reports_.empty()) return kUsbErrorTimeout;
    const std::string report = reports_.front();
    reports_.pop_front();
    if (static_cast<int>(report.size()) > length) return kUsbErrorOverflow;
    std::memcpy(data, report.data(), report.size());
    *transferred = static_cast<int>(report.size());
    return kUsbOk;
  }

 private:
  static constexpr unsigned char kOut = 0x02, kIn = 0x81;

  static std::int32_t Int32(const std::string& s, size_t at) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return static_cast<std::int32_t>(u);
  }

  // Whole packets out of the bytes received so far.
  void ReadPackets() {
    while (pending_.size() >= 8) {
      Packet p;
      p.code = static_cast<unsigned char>(pending_[0]);
      p.a = static_cast<unsigned char>(pending_[1]);
      p.b = static_cast<unsigned char>(pending_[2]);
      p.reserved = static_cast<unsigned char>(pending_[3]);
      p.value = Int32(pending_, 4);
      size_t size = 8;
      const bool goodStroke = p.code == 0x41 && p.value >= 1 && p.value <= 256;
      if (goodStroke) size += 8 * static_cast<size_t>(p.value);
      if (pending_.size() < size) return;
      for (size_t i = 8; i < size; i += 8) p.points.emplace_back(Int32(pending_, i), Int32(pending_, i + 4));
      pending_.erase(0, size);
      Answer(p, p.code == 0x41 && !goodStroke);
    }
  }

  void Answer(const Packet& p, bool bad) {
    int result = 0;
    if (bad || refused.count(p.code) || p.reserved != 0) {
      result = 2;
    } else if (busyAnswers > 0) {
      --busyAnswers;
      ++busyGiven;
      result = 1;
    } else {
      Take(p);
    }
    std::string r(16, '\0');
    r[0] = static_cast<char>(garbled ? 0x00 : 0xB5);
    r[1] = static_cast<char>(p.code);
    r[2] = static_cast<char>(result);
    r[3] = static_cast<char>(state);
    auto put = [&r](size_t at, std::int32_t v) {
      for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i));
    };
    put(4, headSpeed);
    put(8, pressure);
    put(12, waiting_);
    reports_.push_back(r);
  }

  void Take(const Packet& p) {
    packets.push_back(p);
    if (takesPackets > 0) --takesPackets;
    switch (p.code) {
      case 0x01: pressure = p.value; break;
      case 0x41:
        if (p.a == 0) ++waiting_;
        if (state == 0) state = 1;
        polls_ = 0;
        break;
      case 0x42:
        ended_ = true;
        polls_ = 0;
        if (state == 0 && waiting_ > 0) state = 1;
        break;
      case 0x43:
        // Cutting goes on between two polls; a paused cutter waits.
        if (state == 1 && ended_ && pollsPerStroke > 0) {
          // A slow cutter: its waiting strokes go one by one.
          if (++polls_ % pollsPerStroke == 0 && waiting_ > 0) --waiting_;
          if (waiting_ == 0) {
            state = 0;
            ended_ = false;
          }
        } else if (state == 1 && ended_ && polls_++ >= pollsToCut) {
          state = 0;
          waiting_ = 0;
          ended_ = false;
        }
        break;
      case 0x44: if (state == 1) state = 2; break;
      case 0x45: if (state == 2) state = 1; break;
      default: break;
    }
  }

  std::string pending_;
  std::deque<std::string> reports_;
  std::int32_t waiting_ = 0;
  int polls_ = 0;
  bool ended_ = false;
};

// The cut strokes a cutter received, in the drawing's axes: the wire's
// points exchanged back (first number Y, second X) and added up from the
// head's place at the start. Each segment is cut with the knife down.
struct CutSegment {
  long long x1, y1, x2, y2;
};

inline std::vector<CutSegment> DecodeCuts(const BrontelDevice& cutter) {
  std::vector<CutSegment> cuts;
  long long x = 0, y = 0;
  for (const auto& p : cutter.packets) {
    if (p.code != 0x41) continue;
    for (size_t i = 0; i < p.points.size(); ++i) {
      const long long nx = x + p.points[i].second, ny = y + p.points[i].first;
      if (p.a == 1 || i > 0) cuts.push_back({x, y, nx, ny});
      x = nx;
      y = ny;
    }
  }
  return cuts;
}

// The head's place after every stroke was run (drawing axes).
inline std::pair<long long, long long> EndPlace(const BrontelDevice& cutter) {
  long long x = 0, y = 0;
  for (const auto& p : cutter.packets)
    if (p.code == 0x41)
      for (const auto& q : p.points) {
        x += q.second;
        y += q.first;
      }
  return {x, y};
}

// The USB device list of a program folder.
inline void WriteUsbList(const std::filesystem::path& programFolder, const std::string& text) {
  std::filesystem::create_directories(programFolder / "cutting");
  std::ofstream(programFolder / "cutting" / "usb_devices.cfg", std::ios::binary) << text;
}

// Puts a Brontel cutter on the bus for one test; the real bus, and a
// library that knows nothing, come back afterwards.
struct ScopedBrontel {
  ScopedBrontel() {
    ResetBrontelLibrary();
    auto owned = std::make_unique<BrontelDevice>();
    cutter = owned.get();
    SetUsbLink(std::move(owned));
  }
  ~ScopedBrontel() {
    ResetBrontelLibrary();
    SetUsbLink(nullptr);
  }
  ScopedBrontel(const ScopedBrontel&) = delete;
  ScopedBrontel& operator=(const ScopedBrontel&) = delete;
  BrontelDevice* cutter;
};

}  // namespace cutting::test
