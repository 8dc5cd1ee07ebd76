/*
 * Carries a job's bytes to a serial or printer device, a regular file, a print queue or memory. A
 * port name is first resolved to a device path; an opening function then checks the target and
 * returns an OutputDevice, or nullptr with an error text. Device openers also fill an OpenError,
 * which DescribeOpenFailure turns into a message. FdDevice bounds its waits by a time limit,
 * BufferedFileDevice gathers writes on top of it, and CupsJob applies a limit to its exchanges
 * with the print service. Callers must check Close as well as Write, because files and print jobs
 * are completed there.
 */
#include "cutting/engine/output_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cutting/engine/cut_env.h"

#ifdef PAVRINO_HAVE_CUPS
#include <cups/cups.h>

#include "cutting/engine/cups_on_demand.h"
#endif

namespace cutting {

OutputDevice::~OutputDevice() = default;

// This is the answer of devices that do not override reading: zero bytes and a failure.
bool OutputDevice::Read(void*, size_t, size_t* got, std::string* error) {
  if (got) *got = 0;
  if (error) *error = "the device cannot be read";
  return false;
}

bool OutputDevice::Close(std::string*) { return true; }

bool MemoryDevice::Write(const void* data, size_t size, std::string* error) {
  // The refusal comes before the append, so a failed write leaves the bytes gathered so far
  // unchanged.
  if (failWrites) {
    if (error) *error = "write refused";
    return false;
  }
  bytes.append(static_cast<const char*>(data), size);
  return true;
}

namespace {

// A port text of the string table with its port (%1) and number (%2).
std::string PortText(int id, const std::string& port, long number) {
  std::string text = CutString(id);
  // A text without one of the marks is simply left alone, so callers can pass a number that the
  // message does not show.
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, Windows1252(port));
  if (const auto at = text.find("%2"); at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

std::string SystemError(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

// What went wrong while a port or an output file was in use, with its name
// and, where no plainer reason fits, the system's error number.
enum class DeviceStep { write, read, close };

// The error number is looked at before the step: a vanished device or EIO gives the same text
// whether writing, reading or closing failed. Files ignore the step; a full disk and an exhausted
// quota share one text.
std::string DeviceFailure(const std::string& name, bool file, DeviceStep step, int err) {
  int id = 0;
  if (file) {
    id = (err == ENOSPC || err == EDQUOT) ? 98755 : 98756;
  } else if (err == ENXIO || err == ENODEV || err == EPIPE || err == ESHUTDOWN || err == ENOENT) {
    id = 98750;
  } else if (err == EIO) {
    id = 98751;
  } else {
    id = step == DeviceStep::write ? 98752 : step == DeviceStep::read ? 98753 : 98754;
  }
  return PortText(id, name, err);
}

// Only the text is raised to capitals, so the prefix must be given in capitals to match.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// A file descriptor written with poll() waits bounded by the time limit.
class FdDevice : public OutputDevice {
 public:
  // The device takes over the descriptor and closes it, so the caller must not.
  FdDevice(int fd, std::string path, int timeoutMs, bool file = false)
      : m_fd(fd), m_path(std::move(path)), m_timeoutMs(timeoutMs), m_file(file) {}
  ~FdDevice() override {
    if (m_fd >= 0) ::close(m_fd);
  }

  // The limit covers the whole call, however many partial writes it takes. A descriptor opened
  // with O_NONBLOCK returns EAGAIN when its queue is full, and the loop then waits for room
  // instead of hanging in write().
  bool Write(const void* data, size_t size, std::string* error) override {
    const char* p = static_cast<const char*>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    while (size > 0) {
      const ssize_t n = ::write(m_fd, p, size);
      if (n > 0) {
        p += n;
        size -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // EAGAIN, or a write that took nothing, is no failure: it falls through to the wait below.
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        if (error) *error = DeviceFailure(m_path, m_file, DeviceStep::write, errno);
        return false;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      // The wait goes in short slices with the waiting hook between them;
      // the time limit counts the whole wait.
      const int slice = static_cast<int>(whileWaiting ? std::min<long long>(left, 20) : left);
      // The test of left comes first because poll() takes a negative time as "wait forever".
      if (left > 0 && WaitFor(POLLOUT, slice)) continue;
      // Without a hook the slice was all the time left, so an unsuccessful wait ends the call.
      // With one, a 1000 ms limit is spent in slices of up to 20 ms, and the write is tried again
      // after each call of the hook.
      if (left <= 0 || !whileWaiting) {
        if (error) *error = PortText(98907, m_path, m_timeoutMs);
        return false;
      }
      whileWaiting();
    }
    return true;
  }

  // Waits up to the time limit for input, then returns what one read() delivers, which can be less
  // than max. Unlike in the base class, got must not be null.
  bool Read(void* buffer, size_t max, size_t* got, std::string* error) override {
    *got = 0;
    if (max == 0) return true;
    if (!WaitFor(POLLIN, m_timeoutMs)) {
      if (error) *error = PortText(98908, m_path, m_timeoutMs);
      return false;
    }
    const ssize_t n = ::read(m_fd, buffer, max);
    if (n < 0) {
      if (error) *error = DeviceFailure(m_path, m_file, DeviceStep::read, errno);
      return false;
    }
    *got = static_cast<size_t>(n);
    return true;
  }

  bool Close(std::string* error) override {
    if (m_fd < 0) return true;
    const bool ok = ::close(m_fd) == 0;
    if (!ok && error) *error = DeviceFailure(m_path, m_file, DeviceStep::close, errno);
    // The descriptor is given up even when close() reports an error, since Linux has released it
    // by then; a second close could hit a descriptor opened elsewhere meanwhile.
    m_fd = -1;
    return ok;
  }

  std::string Describe() const override { return m_path; }

  // Drains the output queue of a terminal, bounded by the time limit.
  bool DrainTerminal(std::string* error) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    while (true) {
      int pending = 0;
      // A descriptor that cannot report its queue counts as drained. The queue is polled every 2
      // ms because tcdrain() would wait without a limit.
      if (::ioctl(m_fd, TIOCOUTQ, &pending) != 0 || pending == 0) return true;
      if (std::chrono::steady_clock::now() > deadline) {
        if (error) *error = PortText(98907, m_path, m_timeoutMs);
        return false;
      }
      ::usleep(2000);
    }
  }

 private:
  bool WaitFor(short events, int ms) {
    pollfd pfd{m_fd, events, 0};
    while (true) {
      const int r = ::poll(&pfd, 1, ms);
      // After a signal the wait starts again with the full time; Write is still bounded, as it
      // works out the time left anew on each round.
      if (r < 0 && errno == EINTR) continue;
      // A wake-up for an error or hang-up alone is not readiness and gives false.
      return r > 0 && (pfd.revents & events);
    }
  }

  int m_fd;
  std::string m_path;
  int m_timeoutMs;
  bool m_file;  // an output file, not a port
};

speed_t BaudConstant(int baud, bool* ok) {
  *ok = true;
  switch (baud) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    // The speed returned here only fills the return value; callers must look at ok first.
    default: *ok = false; return B9600;
  }
}

void Note(OpenError* why, OpenFailure kind, int code = 0) {
  if (why) *why = OpenError{kind, code};
}

// The kind of failure a system error number stands for when opening a device.
OpenFailure FailureOf(int err) {
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    // ENOTDIR means that a part of the path is not a folder, so no device can exist there.
    case ENOTDIR: return OpenFailure::missing;
    case EACCES:
    case EPERM:
    case EROFS: return OpenFailure::refused;
    case EBUSY:
    case ETXTBSY: return OpenFailure::busy;
    case ENOTTY:
    case EISDIR: return OpenFailure::notADevice;
    default: return OpenFailure::other;
  }
}

int OpenDevice(const std::string& path, int flags, std::string* error, OpenError* why) {
  if (path.empty()) {
    if (error) *error = "no device for this port";
    Note(why, OpenFailure::noDevice);
    return -1;
  }
  // O_NONBLOCK lets FdDevice bound its writes and keeps the open from waiting for a carrier
  // signal. O_NOCTTY keeps a serial line from becoming the program's controlling terminal.
  const int fd = ::open(path.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // errno is copied first, because building the message can change it.
    const int err = errno;
    if (error) *error = SystemError(path, err);
    Note(why, FailureOf(err), err);
    return -1;
  }
  struct stat st {};
  // The check is made on the open descriptor, not on the path, so it concerns the very thing that
  // will be written to.
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + ": not a device";
    Note(why, OpenFailure::notADevice);
    return -1;
  }
  return fd;
}

}  // namespace

std::string DescribeOpenFailure(const std::string& port, const std::string& device, const OpenError& why) {
  int id = 98906;
  switch (why.kind) {
    case OpenFailure::missing: id = 98900; break;
    case OpenFailure::refused: id = 98901; break;
    case OpenFailure::busy: id = 98902; break;
    case OpenFailure::notADevice: id = 98903; break;
    case OpenFailure::noDevice: id = 98904; break;
    case OpenFailure::badSettings: id = 98905; break;
    case OpenFailure::none:
    case OpenFailure::other: break;
  }
  // "COM1" on "/dev/ttyS0" is shown as "COM1 (/dev/ttyS0)"; a port that is its own device path is
  // named once.
  const std::string name = device.empty() || device == port ? port : port + " (" + device + ")";
  return PortText(id, name, why.code);
}

namespace {

bool IsCharacterDevice(const std::string& path) {
  struct stat st {};
  // stat() follows symbolic links, so a link to a device counts as one.
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The character devices <folder>/<stem><number>, in the order of their numbers.
std::vector<std::string> NumberedDevices(const std::string& folder, const std::string& stem) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  // The error code forms are used so that a missing or unreadable folder ends the loop with what
  // was found, instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) continue;
    const std::string digits = name.substr(stem.size());
    // What follows the stem must be digits alone, which keeps other driver names out, and six
    // digits at most, so that stol cannot overflow.
    if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (IsCharacterDevice(path)) found.emplace_back(std::stol(digits), path);
  }
  // Sorting by number puts ttyS2 before ttyS10, which sorting by name would not.
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> lists) {
  std::vector<std::string> out;
  for (const auto& l : lists) out.insert(out.end(), l.begin(), l.end());
  return out;
}

}  // namespace

// The order of the three groups decides the COM numbers: with ttyS0, ttyS1 and ttyUSB0 present,
// COM3 is ttyUSB0.
std::vector<std::string> SerialDevices() {
  const std::string dev = CutEnv().deviceFolder;
  return Join({NumberedDevices(dev, "ttyS"), NumberedDevices(dev, "ttyUSB"), NumberedDevices(dev, "ttyACM")});
}

std::vector<std::string> PrinterPortDevices() {
  const std::string dev = CutEnv().deviceFolder;
  return Join({NumberedDevices(dev, "lp"), NumberedDevices((std::filesystem::path(dev) / "usb").string(), "lp")});
}

std::string QueueOfPort(const std::string& portName) {
  const std::string prefix = kQueuePortPrefix;
  // The bare prefix without a queue name is no queue port either, and gives an empty string.
  if (portName.size() <= prefix.size() || !StartsWithNoCase(portName, kQueuePortPrefix)) return std::string();
  return portName.substr(prefix.size());
}

bool IsFilePort(const std::string& portName) {
  return portName.size() == std::strlen(kFilePort) && StartsWithNoCase(portName, kFilePort);
}

bool IsTerminalDevice(const std::string& path) {
  if (path.empty() || !IsCharacterDevice(path)) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Not opened (busy, refused): its name tells; the serial road says why.
    const std::string name = std::filesystem::path(path).filename().string();
    // Pseudo-terminals have plain numbers as names, so they are recognised by their folder.
    return name.rfind("tty", 0) == 0 || path.find("/pts/") != std::string::npos;
  }
  const bool tty = ::isatty(fd) == 1;
  ::close(fd);
  return tty;
}

bool IsDevicePath(const std::string& path) {
  // A path with ".." could begin with the device folder and still lead out of it, so the prefix
  // tests below would prove nothing.
  if (path.empty() || path[0] != '/' || path.find("..") != std::string::npos) return false;
  // The closing slash keeps a folder whose name merely begins the same, such as "dev2" beside
  // "dev", from matching.
  const std::string dev = CutEnv().deviceFolder + "/";
  return path.rfind("/dev/", 0) == 0 || path.rfind(dev, 0) == 0 || IsCharacterDevice(path);
}

// A configured device wins over everything else, then a device path given as the port, then the
// COM and LPT numbers. An empty result means no device is known, which OpenDevice reports as such.
std::string ResolvePortDevice(const std::string& portName) {
  const auto& map = CutEnv().portDevices;
  if (auto it = map.find(portName); it != map.end()) return it->second;
  if (IsDevicePath(portName)) return portName;
  // One to three digits up to the end of the name are accepted, otherwise -1: "COM12" gives 12 and
  // "LPT1:" gives -1.
  auto number = [&](size_t from) -> int {
    if (portName.size() <= from || portName.size() > from + 3) return -1;
    for (size_t i = from; i < portName.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(portName[i]))) return -1;
    return std::atoi(portName.c_str() + from);
  };
  const std::filesystem::path dev = CutEnv().deviceFolder;
  if (StartsWithNoCase(portName, "COM")) {
    const int n = number(3);
    // Ports count from 1, so COM0 is refused together with names that have no valid number.
    if (n < 1) return std::string();
    // The n-th serial port present, as the system numbers its own ports
    // first and the adapters after them; else the port's usual name.
    const std::vector<std::string> present = SerialDevices();
    if (static_cast<size_t>(n) <= present.size()) return present[static_cast<size_t>(n - 1)];
    // With two ports present COM3 falls back to ttyS2; a missing device then shows up when that
    // path is opened.
    return (dev / ("ttyS" + std::to_string(n - 1))).string();
  }
  if (StartsWithNoCase(portName, "LPT")) {
    const int n = number(3);
    if (n < 1) return std::string();
    const std::vector<std::string> present = PrinterPortDevices();
    if (static_cast<size_t>(n) <= present.size()) return present[static_cast<size_t>(n - 1)];
    return (dev / ("lp" + std::to_string(n - 1))).string();
  }
  return std::string();
}

#ifdef PAVRINO_HAVE_CUPS
std::vector<std::string> PrintQueueNames() {
  std::vector<std::string> names;
  if (!CupsAvailable()) return names;
  cups_dest_t* dests = nullptr;
  const int n = PAVRINO_CUPS(cupsGetDests2)(CUPS_HTTP_DEFAULT, &dests);
  // Instances are saved option sets of the same queue, so listing them would repeat its name. The
  // names are copied before the list is freed.
  for (int i = 0; i < n; ++i)
    if (dests[i].instance == nullptr && dests[i].name) names.emplace_back(dests[i].name);
  PAVRINO_CUPS(cupsFreeDests)(n, dests);
  return names;
}
#else
std::vector<std::string> PrintQueueNames() { return {}; }
#endif

// The raw mode has to come first, since it sets character size and parity itself and would undo
// what follows. On false the settings are already partly changed and must not be applied.
bool ApplySerialFrame(const SerialFrame& frame, ::termios* t, std::string* error) {
  termios& tio = *t;
  ::cfmakeraw(&tio);
  bool baudOk = false;
  const speed_t speed = BaudConstant(frame.baud, &baudOk);
  if (!baudOk) {
    if (error) *error = "unsupported baud rate " + std::to_string(frame.baud);
    return false;
  }
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  // The size is a field of several bits, so the old value has to be cleared before a new one is
  // or-ed in.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR);
  switch (frame.dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  // 1 is odd, 2 even, 3 mark and 4 space. CMSPAR makes the parity bit constant, and PARODD then
  // chooses between mark and space.
  switch (frame.parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // Any value but 0 gives two stop bits.
  if (frame.stopBits != 0) tio.c_cflag |= CSTOPB;
  // CLOCAL ignores the carrier line, and CRTSCTS lets the far end pause the output through the
  // hardware lines.
  tio.c_cflag |= CREAD | CLOCAL | CRTSCTS;
  // Software flow control is switched off in both directions, so the bytes XON and XOFF are
  // ordinary data.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (frame.parity != 0) tio.c_iflag |= INPCK;
  // With both at zero a read returns at once with what is there; the waiting is left to poll() in
  // FdDevice.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return true;
}

std::unique_ptr<OutputDevice> OpenSerialPort(const std::string& path, const SerialFrame& frame,
                                             int timeoutMs, std::string* error, OpenError* why) {
  const int fd = OpenDevice(path, O_RDWR, error, why);
  if (fd < 0) return nullptr;
  termios tio{};
  // The present settings are the starting point, so what ApplySerialFrame does not touch stays as
  // the system had it.
  if (::tcgetattr(fd, &tio) != 0) {
    const int err = errno;
    if (error) *error = SystemError(path, err);
    // A character device that is no terminal is not a serial port.
    Note(why, err == ENOTTY || err == EINVAL ? OpenFailure::notADevice : FailureOf(err), err);
    ::close(fd);
    return nullptr;
  }
  std::string frameError;
  if (!ApplySerialFrame(frame, &tio, &frameError)) {
    if (error) *error = path + ": " + frameError;
    Note(why, OpenFailure::badSettings);
    ::close(fd);
    return nullptr;
  }
  // What came in before the job is dropped; what a job before this one
  // wrote may still be on its way to the cutter (a line whose far end
  // reads slowly, a pseudo-terminal) and is left to go.
  ::tcflush(fd, TCIFLUSH);
  // TCSANOW applies the settings without waiting for earlier output, a wait that would have no
  // time limit.
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int err = errno;
    if (error) *error = SystemError(path, err);
    Note(why, err == EINVAL ? OpenFailure::badSettings : FailureOf(err), err);
    ::close(fd);
    return nullptr;
  }
  // From here on the device owns the descriptor; each failure above had to close it by hand.
  return std::make_unique<FdDevice>(fd, path, timeoutMs);
}

// No terminal settings are touched, so this also opens devices that are not terminals. The
// descriptor is for writing only.
std::unique_ptr<OutputDevice> OpenCharacterDevice(const std::string& path, int timeoutMs,
                                                  std::string* error, OpenError* why) {
  const int fd = OpenDevice(path, O_WRONLY, error, why);
  if (fd < 0) return nullptr;
  return std::make_unique<FdDevice>(fd, path, timeoutMs);
}

namespace {
// A regular output file: writes are gathered in memory and flushed in large
// blocks, and on Close.
class BufferedFileDevice : public FdDevice {
 public:
  BufferedFileDevice(int fd, std::string path, int timeoutMs) : FdDevice(fd, std::move(path), timeoutMs, true) {}
  // Flushing has to happen here, before the base destructor closes the descriptor. An error is
  // lost at this point, so callers must use Close to learn whether the last block was written.
  // After Close nothing is pending.
  ~BufferedFileDevice() override {
    std::string ignored;
    Flush(&ignored);
  }
  // A true result can mean no more than that the bytes were gathered: below 262144 pending bytes
  // nothing reaches the file, and a full disk shows up in a later Write or in Close.
  bool Write(const void* data, size_t size, std::string* error) override {
    m_pending.append(static_cast<const char*>(data), size);
    if (m_pending.size() >= kBlock) return Flush(error);
    return true;
  }
  bool Close(std::string* error) override {
    const bool flushed = Flush(error);
    // The file is closed even when the flush failed, hence the call before the test of flushed.
    return FdDevice::Close(error) && flushed;
  }

 private:
  static constexpr size_t kBlock = 1 << 18;
  bool Flush(std::string* error) {
    if (m_pending.empty()) return true;
    const bool ok = FdDevice::Write(m_pending.data(), m_pending.size(), error);
    // The block is dropped on failure too, so that Close or the destructor does not write its
    // beginning a second time.
    m_pending.clear();
    return ok;
  }
  std::string m_pending;
};
}  // namespace

std::unique_ptr<OutputDevice> CreateOutputFile(const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name";
    return nullptr;
  }
  // An existing file is emptied. O_NOFOLLOW refuses a path whose last part is a symbolic link, so
  // the link's target is not overwritten.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    const int err = errno;
    if (error) *error = PortText(err == EACCES || err == EPERM || err == EROFS ? 98758 : 98757, path, err);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + ": not a regular file";
    return nullptr;
  }
  return std::make_unique<BufferedFileDevice>(fd, path, 60000);
}

#ifdef PAVRINO_HAVE_CUPS
namespace {

// Every exchange with the print service is bounded by the device time limit:
// a service that stops answering (paused, hung, unreachable) fails the job
// instead of holding the cut forever.
struct CupsWait {
  // Stays set once a time-out has occurred; from then on the connection is only closed, not used
  // for requests.
  bool expired = false;
};

int GiveUpOnTimeout(http_t*, void* data) {
  static_cast<CupsWait*>(data)->expired = true;
  // Zero tells CUPS to give up; any other value would make it wait again.
  return 0;
}

class CupsJob : public OutputDevice {
 public:
  // Takes over both the connection and the flag that the connection's time-out callback points to.
  CupsJob(http_t* http, std::unique_ptr<CupsWait> wait, std::string queue, int jobId, int timeoutMs)
      : m_http(http), m_wait(std::move(wait)), m_queue(std::move(queue)), m_job(jobId),
        m_timeoutMs(timeoutMs) {}
  ~CupsJob() override {
    if (m_open && !m_wait->expired) {
      // Never submitted: the half-sent job is withdrawn.
      PAVRINO_CUPS(cupsFinishDocument)(m_http, m_queue.c_str());
      // Finishing the document can itself time out, so the flag is tested again before the next
      // request.
      if (!m_wait->expired) PAVRINO_CUPS(cupsCancelJob2)(m_http, m_queue.c_str(), m_job, 0);
    }
    // The flag is a member and outlives this call, so a callback during the close still finds it.
    PAVRINO_CUPS(httpClose)(m_http);
  }
  // After a time-out the job must not come out later, when the service wakes
  // up: it is withdrawn on a fresh connection, within the same time limit.
  void Withdraw() {
    if (m_withdrawn) return;
    m_withdrawn = true;
    http_t* http = PAVRINO_CUPS(httpConnect2)(PAVRINO_CUPS(cupsServer)(), PAVRINO_CUPS(ippPort)(), nullptr, AF_UNSPEC,
                                              PAVRINO_CUPS(cupsEncryption)(), 1,
                                m_timeoutMs, nullptr);
    if (!http) return;
    // The new connection needs a flag of its own, because m_wait is already marked expired.
    CupsWait wait;
    PAVRINO_CUPS(httpSetTimeout)(http, m_timeoutMs / 1000.0, GiveUpOnTimeout, &wait);
    PAVRINO_CUPS(cupsCancelJob2)(http, m_queue.c_str(), m_job, 0);
    PAVRINO_CUPS(httpClose)(http);
  }
  bool Write(const void* data, size_t size, std::string* error) override {
    if (!m_open) {
      if (error) *error = "the print job is closed";
      return false;
    }
    const bool written = !m_wait->expired &&
                         PAVRINO_CUPS(cupsWriteRequestData)(m_http, static_cast<const char*>(data), size) ==
                             HTTP_STATUS_CONTINUE;
    // The flag is read again after the call, since the time-out can strike while the data is being
    // sent.
    if (!written || m_wait->expired) {
      if (error) *error = Failure();
      if (m_wait->expired) Withdraw();
      return false;
    }
    return true;
  }
  bool Close(std::string* error) override {
    if (!m_open) return true;
    // Cleared before submitting, so that the destructor does not cancel a job already handed over,
    // and a second Close does nothing.
    m_open = false;
    const bool submitted =
        !m_wait->expired && PAVRINO_CUPS(cupsFinishDocument)(m_http, m_queue.c_str()) == IPP_STATUS_OK;
    if (!submitted || m_wait->expired) {
      if (error) *error = Failure();
      if (m_wait->expired) Withdraw();
      return false;
    }
    return true;
  }
  std::string Describe() const override { return "print queue " + m_queue; }

 private:
  std::string Failure() const {
    if (m_wait->expired)
      return m_queue + ": the print service did not answer within " + std::to_string(m_timeoutMs) + " ms";
    return m_queue + ": " + PAVRINO_CUPS(cupsLastErrorString)();
  }

  http_t* m_http;
  std::unique_ptr<CupsWait> m_wait;
  std::string m_queue;
  int m_job;
  int m_timeoutMs;
  bool m_open = true;
  bool m_withdrawn = false;
};
}  // namespace

// Even a build with CUPS can answer false, because the library is loaded at run time.
bool RawPrintingAvailable() { return CupsAvailable(); }

std::unique_ptr<OutputDevice> OpenRawPrintJob(const std::string& queue, const std::string& title,
                                              int timeoutMs, std::string* error) {
  if (queue.empty()) {
    if (error) *error = "no print queue named";
    return nullptr;
  }
  if (!CupsAvailable()) {
    if (error) *error = queue + ": the print service's library cannot be loaded";
    return nullptr;
  }
  // A limit of zero or less becomes 1 ms.
  timeoutMs = std::max(timeoutMs, 1);
  const std::string limit = std::to_string(timeoutMs) + " ms";
  http_t* http = PAVRINO_CUPS(httpConnect2)(PAVRINO_CUPS(cupsServer)(), PAVRINO_CUPS(ippPort)(), nullptr, AF_UNSPEC,
                                            PAVRINO_CUPS(cupsEncryption)(), 1,
                              timeoutMs, nullptr);
  if (!http) {
    if (error) *error = queue + ": the print service cannot be reached (" + PAVRINO_CUPS(cupsServer)() + ")";
    return nullptr;
  }
  // The flag lives on the heap because the connection keeps its address: moving the pointer into
  // CupsJob leaves that address valid.
  auto wait = std::make_unique<CupsWait>();
  PAVRINO_CUPS(httpSetTimeout)(http, timeoutMs / 1000.0, GiveUpOnTimeout, wait.get());
  // Common way out once connected. The message is built first, because cancelling would replace
  // the library's last error, and a job already created is cancelled unless the service has
  // stopped answering.
  auto fail = [&](int job) {
    if (error)
      *error = queue + ": " +
               (wait->expired ? "the print service did not answer within " + limit
                              : std::string(PAVRINO_CUPS(cupsLastErrorString)()));
    if (job > 0 && !wait->expired) PAVRINO_CUPS(cupsCancelJob2)(http, queue.c_str(), job, 0);
    PAVRINO_CUPS(httpClose)(http);
    return nullptr;
  };
  // The job is created on this connection alone (the library's own call
  // looks the queue up again on a connection without the time limit).
  char uri[HTTP_MAX_URI];
  // The assembling function also encodes characters of the queue name that a URI cannot hold.
  PAVRINO_CUPS(httpAssembleURIf)(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                                 PAVRINO_CUPS(ippPort)(),
                   "/printers/%s", queue.c_str());
  ipp_t* request = PAVRINO_CUPS(ippNewRequest)(IPP_OP_CREATE_JOB);
  PAVRINO_CUPS(ippAddString)(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  PAVRINO_CUPS(ippAddString)(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                             PAVRINO_CUPS(cupsUser)());
  PAVRINO_CUPS(ippAddString)(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  const std::string resource = "/printers/" + queue;
  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = PAVRINO_CUPS(cupsDoRequest)(http, request, resource.c_str());
  int job = 0;
  if (ipp_attribute_t* id = PAVRINO_CUPS(ippFindAttribute)(response, "job-id", IPP_TAG_INTEGER))
    job = PAVRINO_CUPS(ippGetInteger)(id, 0);
  PAVRINO_CUPS(ippDelete)(response);
  // Job numbers start at 1, so 0 means that the service created none.
  if (job <= 0 || wait->expired) return fail(job);
  // The raw format asks the service to pass the bytes on unfiltered, and the final 1 marks this as
  // the job's last document.
  if (PAVRINO_CUPS(cupsStartDocument)(http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) !=
          HTTP_STATUS_CONTINUE ||
      wait->expired)
    return fail(job);
  return std::make_unique<CupsJob>(http, std::move(wait), queue, job, timeoutMs);
}
#else
bool RawPrintingAvailable() { return false; }
// Fails in the same way as the CUPS version, with nullptr and a text, so callers need no test of
// the build.
std::unique_ptr<OutputDevice> OpenRawPrintJob(const std::string& queue, const std::string&, int,
                                              std::string* error) {
  if (error) *error = queue + ": printing is not available in this build";
  return nullptr;
}
#endif

}  // namespace cutting
