#include "platform/imaging/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

#include "platform/on_demand.h"

namespace scanning {

namespace {

// The SANE library, loaded the first time a scanner is looked for: linked
// with the program, it would be loaded and bound at every start for a command
// seldom used.
struct Sane {
  SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
  void (*exit)() = nullptr;
  SANE_Status (*getDevices)(const SANE_Device***, SANE_Bool) = nullptr;
  SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
  void (*close)(SANE_Handle) = nullptr;
  const SANE_Option_Descriptor* (*getOptionDescriptor)(SANE_Handle, SANE_Int) = nullptr;
  SANE_Status (*controlOption)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
  SANE_Status (*getParameters)(SANE_Handle, SANE_Parameters*) = nullptr;
  SANE_Status (*start)(SANE_Handle) = nullptr;
  SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
  void (*cancel)(SANE_Handle) = nullptr;
  SANE_String_Const (*strstatus)(SANE_Status) = nullptr;
  bool ok = false;

  Sane() {
    void* lib = platform::on_demand::Open("libsane.so.1");
    if (!lib) return;
    bool all = true;
    auto get = [&](auto& fn, const char* name) {
      fn = platform::on_demand::Function<std::remove_reference_t<decltype(fn)>>(lib, name);
      all = all && fn != nullptr;
    };
    get(init, "sane_init");
    get(exit, "sane_exit");
    get(getDevices, "sane_get_devices");
    get(open, "sane_open");
    get(close, "sane_close");
    get(getOptionDescriptor, "sane_get_option_descriptor");
    get(controlOption, "sane_control_option");
    get(getParameters, "sane_get_parameters");
    get(start, "sane_start");
    get(read, "sane_read");
    get(cancel, "sane_cancel");
    get(strstatus, "sane_strstatus");
    ok = all;
  }
};

// The loaded library, or null when it cannot be loaded.
const Sane* SaneLibrary() {
  static const Sane sane;
  return sane.ok ? &sane : nullptr;
}

// The threads of this process, by id.
std::set<long> ProcessThreads() {
  std::set<long> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') ids.insert(std::strtol(e->d_name, nullptr, 10));
    closedir(d);
  }
  return ids;
}

// Whether the thread is running on a processor now (not waiting in a call).
bool ThreadRunning(long id) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%ld/stat", id);
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[512];
  const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  const char* close = std::strrchr(line, ')');  // the state follows the thread's name
  return close && close[1] == ' ' && close[2] == 'R';
}

// Backends that read through a thread of their own write to a pipe that a
// cancel closes. They ignore the broken pipe signal while their thread lives
// and, once it is waited for, put the default back (which ends the process),
// process-wide, whoever had ignored it: a write of another thread at the
// wrong moment, or of a reader not yet gone, ended the program. A handler of
// our own, which they leave alone, is set once before the first scan: a write
// to a closed pipe then fails with EPIPE and the program goes on.
extern "C" void BrokenPipeHandled(int) {}

void HandleBrokenPipes() {
  static const bool done = [] {
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) == 0 && (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN)) {
      struct sigaction handled {};
      sigemptyset(&handled.sa_mask);
      handled.sa_flags = SA_RESTART;
      handled.sa_handler = BrokenPipeHandled;
      sigaction(SIGPIPE, &handled, nullptr);
    }
    return true;
  }();
  (void)done;
}

// SANE opened for the duration of one call.
class Session {
 public:
  Session() : api_(SaneLibrary()) {
    HandleBrokenPipes();
    ok_ = api_ && api_->init(nullptr, nullptr) == SANE_STATUS_GOOD;
  }
  ~Session() {
    if (handle_) api_->close(handle_);
    if (ok_) api_->exit();
  }

  // Starts the scan, noting the threads there were before it; a scan
  // already cancelled is not started. A cancel asked for while the scan
  // starts is sent once the start has returned: sent during it, it found no
  // reader to stop yet, the reader started after it was never waited for,
  // and the library unloaded at the session's end under its feet.
  SANE_Status Start() {
    {
      std::lock_guard<std::mutex> lock(cancelMutex_);
      if (cancelled_) return SANE_STATUS_CANCELLED;
      before_ = ProcessThreads();
      starting_ = true;
    }
    const SANE_Status st = api_->start(handle_);
    std::lock_guard<std::mutex> lock(cancelMutex_);
    starting_ = false;
    if (cancelled_) SendCancel();
    return st;
  }

  // Ends the scan under way, once, from whichever thread asks first.
  void Cancel() {
    std::lock_guard<std::mutex> lock(cancelMutex_);
    if (cancelled_ || !handle_) return;
    cancelled_ = true;
    if (!starting_) SendCancel();
  }

  const Sane* api_;
  bool ok_ = false;
  SANE_Handle handle_ = nullptr;

 private:
  // Backends that read through a thread of their own stop it with an
  // asynchronous cancel: one stopped while it allocates or frees memory
  // leaves the allocator locked, and the next allocation in its place waits
  // for ever. So the threads started with the scan are first let reach a
  // wait (a full pipe, a pause, their end), where stopping them is safe;
  // after a short bound the scan is ended anyway. Called with the lock held.
  void SendCancel() {
    if (sent_) return;
    sent_ = true;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < bound) {
      bool busy = false;
      for (const long id : ProcessThreads())
        if (!before_.count(id) && ThreadRunning(id)) busy = true;
      if (!busy) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    api_->cancel(handle_);
  }

  std::set<long> before_;
  std::mutex cancelMutex_;
  bool cancelled_ = false;
  bool starting_ = false;  // the library's start is under way
  bool sent_ = false;      // the library was told to cancel
};

std::vector<Device> List(std::string* error) {
  std::vector<Device> out;
  const SANE_Device** devices = nullptr;
  const SANE_Status st = SaneLibrary()->getDevices(&devices, SANE_TRUE);
  if (st != SANE_STATUS_GOOD || !devices) {
    if (error) *error = SaneLibrary()->strstatus(st);
    return out;
  }
  for (int i = 0; devices[i]; ++i) {
    Device d;
    d.name = devices[i]->name ? devices[i]->name : "";
    d.label = std::string(devices[i]->vendor ? devices[i]->vendor : "") + " " + (devices[i]->model ? devices[i]->model : "");
    out.push_back(d);
  }
  if (out.empty() && error) *error = "no scanner";
  return out;
}

// The resolution the device scans at, in dots per inch (0 when unknown).
int Resolution(SANE_Handle h) {
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = SaneLibrary()->getOptionDescriptor(h, i);
    if (!d) return 0;
    if (!d->name || std::strcmp(d->name, SANE_NAME_SCAN_RESOLUTION) != 0) continue;
    if (d->size < static_cast<SANE_Int>(sizeof(SANE_Word))) return 0;
    SANE_Word value = 0;
    if (SaneLibrary()->controlOption(h, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD) return 0;
    return d->type == SANE_TYPE_FIXED ? static_cast<int>(SANE_UNFIX(value) + 0.5) : static_cast<int>(value);
  }
}

}  // namespace

std::vector<Device> LocalDevices(std::string* error) {
  Session s;
  if (!s.ok_) {
    if (error) *error = "SANE could not start";
    return {};
  }
  return List(error);
}

void ScanControl::Attach(void (*cancel)(void*), void* handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  cancel_ = cancel;
  handle_ = handle;
}

void ScanControl::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  if (cancel_ && handle_) cancel_(handle_);
}

int ScanControl::Percent() const {
  const long long expected = expected_, received = received_;
  if (expected <= 0) return -1;
  return static_cast<int>(std::min<long long>(100, received * 100 / expected));
}

namespace {

// The device handed to a control for the time it is open; let go before
// the session closes it.
class Attached {
 public:
  Attached(ScanControl* control, Session& session) : control_(control) {
    if (control_) control_->Attach([](void* s) { static_cast<Session*>(s)->Cancel(); }, &session);
  }
  ~Attached() {
    if (control_) control_->Detach();
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

 private:
  ScanControl* control_;
};

}  // namespace

ScanError Acquire(const std::string& device, RasterImage& image, std::string* error, int stallSeconds,
                  ScanControl* control) {
  auto fail = [error](ScanError e, const std::string& why) {
    if (error) *error = why;
    return e;
  };
  auto cancelled = [control] { return control && control->Cancelled(); };
  Session s;
  if (!s.ok_) return fail(ScanError::NoScanner, "SANE could not start");
  std::string name = device;
  if (name.empty()) {
    const std::vector<Device> all = List(nullptr);
    if (all.empty()) return fail(ScanError::NoScanner, "no scanner");
    name = all.front().name;
  }
  SANE_Status st = s.api_->open(name.c_str(), &s.handle_);
  if (st != SANE_STATUS_GOOD) {
    s.handle_ = nullptr;
    return fail(ScanError::NoScanner, SaneLibrary()->strstatus(st));
  }
  const Attached attached(control, s);
  const int dpi = Resolution(s.handle_);
  if (cancelled()) return fail(ScanError::Cancelled, "cancelled");
  st = s.Start();
  if (cancelled()) {
    s.Cancel();
    return fail(ScanError::Cancelled, "cancelled");
  }
  if (st != SANE_STATUS_GOOD) return fail(ScanError::Failed, SaneLibrary()->strstatus(st));
  SANE_Parameters p{};
  st = s.api_->getParameters(s.handle_, &p);
  if (st != SANE_STATUS_GOOD) {
    s.Cancel();
    return fail(ScanError::Failed, SaneLibrary()->strstatus(st));
  }
  // One frame only: grey or colour; three-pass scanners are not read.
  const bool colour = p.format == SANE_FRAME_RGB;
  if ((!colour && p.format != SANE_FRAME_GRAY) || (p.depth != 1 && p.depth != 8 && p.depth != 16) ||
      p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || p.pixels_per_line > 60000 || p.lines > 60000) {
    s.Cancel();
    return fail(ScanError::Failed, "unsupported frame");
  }
  if (control && p.lines > 0) control->SetExpected(static_cast<long long>(p.bytes_per_line) * p.lines);
  // A slow scanner at a high resolution may take minutes: the scan goes on
  // as long as data keeps coming; only a scanner that sends nothing for
  // stallSeconds is given up.
  auto lastData = std::chrono::steady_clock::now();
  std::vector<SANE_Byte> data;
  const std::size_t limit = static_cast<std::size_t>(p.bytes_per_line) * 60000;
  std::vector<SANE_Byte> buffer(64 * 1024);
  for (;;) {
    SANE_Int got = 0;
    st = s.api_->read(s.handle_, buffer.data(), static_cast<SANE_Int>(buffer.size()), &got);
    if (cancelled()) {
      s.Cancel();
      return fail(ScanError::Cancelled, "cancelled");
    }
    if (st == SANE_STATUS_EOF) break;
    if (st != SANE_STATUS_GOOD) {
      s.Cancel();
      return fail(ScanError::Failed, SaneLibrary()->strstatus(st));
    }
    data.insert(data.end(), buffer.begin(), buffer.begin() + got);
    if (control) control->SetReceived(static_cast<long long>(data.size()));
    const auto now = std::chrono::steady_clock::now();
    if (got > 0)
      lastData = now;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // a scanner that answers "nothing yet"
    if (data.size() > limit) {
      s.Cancel();
      return fail(ScanError::Failed, "the picture is too large");
    }
    if (now - lastData > std::chrono::seconds(stallSeconds)) {
      s.Cancel();
      return fail(ScanError::Failed, "the scanner sends nothing");
    }
  }
  s.Cancel();
  const int w = p.pixels_per_line;
  const int h = p.lines > 0 ? p.lines : static_cast<int>(data.size() / static_cast<std::size_t>(p.bytes_per_line));
  if (h <= 0 || data.size() < static_cast<std::size_t>(p.bytes_per_line) * static_cast<std::size_t>(h))
    return fail(ScanError::Failed, "the scan ended early");
  RasterImage out;
  if (!out.Create(w, h, colour ? 24 : 8)) return fail(ScanError::Failed, "the picture is too large");
  for (int y = 0; y < h; ++y) {
    const SANE_Byte* row = data.data() + static_cast<std::size_t>(y) * p.bytes_per_line;
    BYTE* d = out.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (colour) {
        const int step = p.depth == 16 ? 2 : 1;  // 16-bit samples: the high byte (little-endian order)
        const SANE_Byte* px = row + static_cast<std::size_t>(x) * 3 * step;
        const int hi = p.depth == 16 ? 1 : 0;
        d[3 * x] = px[2 * step + hi];
        d[3 * x + 1] = px[step + hi];
        d[3 * x + 2] = px[hi];
      } else if (p.depth == 1) {
        // Line art: a set bit is black.
        d[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255;
      } else {
        d[x] = p.depth == 16 ? row[2 * x + 1] : row[x];
      }
    }
  }
  out.SetResolution(dpi, dpi);
  image = std::move(out);
  return ScanError::None;
}

}  // namespace scanning
