// Devices a cut job writes to: serial ports (termios), parallel and USB
// printer-class devices (/dev/lp*, /dev/usb/lp*), output files and raw print
// jobs. Every wait on a device is bounded by a time limit and every failure
// comes back as a readable error text.
#pragma once

#include <cstddef>
#include <memory>
#include <functional>
#include <string>
#include <vector>

struct termios;

namespace cutting {

class OutputDevice {
 public:
  virtual ~OutputDevice();
  // Writes all bytes or fails with an error text.
  virtual bool Write(const void* data, size_t size, std::string* error) = 0;
  // Reads what is available within the time limit, at most max bytes.
  virtual bool Read(void* buffer, size_t max, size_t* got, std::string* error);
  // Ends the output; a raw print job is submitted here.
  virtual bool Close(std::string* error);
  virtual std::string Describe() const = 0;
  // Run while a write waits for the device to take more (a line whose far
  // end reads slowly): the window's events, so that it never stands still.
  std::function<void()> whileWaiting;
};

struct SerialFrame {
  int baud = 9600;
  int dataBits = 8;  // 5..8
  int parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
  int stopBits = 0;  // 0 one, 1 one and a half (sent as two), 2 two
};

// Why a device did not open, so that the user can be told in the program's
// language; `code` is the system's error number when there is one.
enum class OpenFailure { none, missing, refused, busy, notADevice, noDevice, badSettings, other };
struct OpenError {
  OpenFailure kind = OpenFailure::none;
  int code = 0;
};

// One line telling the user, in the program's language, which port failed
// and why: the port's name, its device when it differs, and the reason.
std::string DescribeOpenFailure(const std::string& port, const std::string& device, const OpenError& why);

// The ports of this computer a cutter can be plugged into, each kind in the
// order of its numbers: the serial ports and USB-serial adapters
// (ttyS*, then ttyUSB*, then ttyACM*), and the printer ports (the parallel
// lp*, then the USB usb/lp*). Only the character devices present under the
// environment's device folder are listed, as full paths.
std::vector<std::string> SerialDevices();
std::vector<std::string> PrinterPortDevices();
// The queues of the print service that take raw jobs; empty without one.
std::vector<std::string> PrintQueueNames();

// Port names of a model record besides the old names ("COM1".."COM8",
// "LPT1".."LPT3", "USB") and device paths: a queue of the print service,
// "CUPS:" followed by the queue's name, and "FILE:", the cut written to a
// file named when the cut starts.
inline constexpr const char* kQueuePortPrefix = "CUPS:";
inline constexpr const char* kFilePort = "FILE:";
// The queue of a print-queue port name, empty for any other name.
std::string QueueOfPort(const std::string& portName);
bool IsFilePort(const std::string& portName);
// True when the path is a terminal (a serial port, a USB-serial adapter, a
// pseudo-terminal): such a port is set up with the serial frame.
bool IsTerminalDevice(const std::string& path);
// True when the path names a device a port can be: an absolute path without
// "..", under the device folder or leading to a character device.
bool IsDevicePath(const std::string& path);

// Maps a port name of the configuration to a device path: "COMn" and "LPTn"
// through the environment's port map, else the n-th device present of their
// kind (SerialDevices, PrinterPortDevices), else the usual name
// (/dev/ttySn-1, /dev/lpn-1); a device path (IsDevicePath) is kept. Any
// other name gives an empty text.
std::string ResolvePortDevice(const std::string& portName);

// Applies the frame to a terminal record: raw bytes, speed, data bits,
// parity, stop bits, RTS/CTS handshake, no XON/XOFF. False for an unsupported
// baud rate.
bool ApplySerialFrame(const SerialFrame& frame, ::termios* tio, std::string* error);

// Opens a serial port with the frame, hardware (RTS/CTS) handshake, no
// XON/XOFF, raw bytes. The path must be a character device.
// `why`, when given, says why it failed.
std::unique_ptr<OutputDevice> OpenSerialPort(const std::string& path, const SerialFrame& frame,
                                             int timeoutMs, std::string* error, OpenError* why = nullptr);
// Opens a character device (parallel port, USB printer class) for writing.
// Regular files are refused: a port name never overwrites a file.
std::unique_ptr<OutputDevice> OpenCharacterDevice(const std::string& path, int timeoutMs,
                                                  std::string* error, OpenError* why = nullptr);
// Creates (or replaces) a named output file.
std::unique_ptr<OutputDevice> CreateOutputFile(const std::string& path, std::string* error);
// Starts a raw print job on a print queue of the print service. Connecting,
// every write and the submission each wait at most timeoutMs; past it the job
// fails with a text that says so.
std::unique_ptr<OutputDevice> OpenRawPrintJob(const std::string& queue, const std::string& title,
                                              int timeoutMs, std::string* error);
// True when raw print queues are available in this build.
bool RawPrintingAvailable();

// An in-memory device for the whole-job buffer and for tests.
class MemoryDevice : public OutputDevice {
 public:
  bool Write(const void* data, size_t size, std::string* error) override;
  std::string Describe() const override { return "memory"; }
  std::string bytes;
  bool failWrites = false;
};

}  // namespace cutting
