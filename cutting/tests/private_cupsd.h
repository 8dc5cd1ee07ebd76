// A print service of the test's own: a cupsd with its own configuration,
// programs folder, spool and Unix socket in a scratch folder, started by the
// test and stopped (and its folder removed) when the object goes. The
// system's print service and its configuration are never used or touched.
//
// Queues:
//  - capture queues: a three-line backend (mode 0700, so cupsd runs it as
//    root) copies each job byte for byte into "<folder>/out-<job id>";
//  - a PDF queue through the cups-pdf backend and its PPD. The backend reads
//    its settings from a fixed system folder; it is started in a mount space
//    of its own where that folder is the fixture's, so its PDF files land in
//    the fixture's folder too.
//
// cupsd starts its backends as root only when it runs as root: without root
// Start() fails with the reason, and the tests skip saying it.
//
// The daemon runs in a session and process group of its own, so that no
// signal meant for the test program's group reaches it: when that group is
// orphaned (the shell or job that started the run ends) the kernel sends
// every member a hangup and a continue signal, which would wake a paused
// daemon in the middle of a test; and the test program and its sanitized
// twin, run side by side by CTest, share that group. It ends with the test
// program, so a killed run leaves no daemon behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#if __has_include(<cups/cups.h>)
#include <cups/cups.h>
#define PAVRINO_FIXTURE_HAS_CUPS 1
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace pavrino::cups_fixture {

class PrivateCupsd {
 public:
  PrivateCupsd() = default;
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;
  ~PrivateCupsd() {
    if (m_used) {
#ifdef PAVRINO_FIXTURE_HAS_CUPS
      cupsSetServer(nullptr);
#endif
      ::unsetenv("CUPS_SERVER");
    }
    Stop();
    if (!m_dir.empty() && !std::getenv("PAVRINO_KEEP_CUPSD")) {
      std::error_code ec;
      std::filesystem::remove_all(m_dir, ec);
    }
  }

  // Starts the daemon; false with the reason when it cannot run here.
  bool Start(std::string* reason) {
    if (::geteuid() != 0) return Fail(reason, "the print service runs its backends only under root");
    if (::access(kDaemon, X_OK) != 0) return Fail(reason, "cupsd is not installed (package cups-daemon)");
    if (::access(kAdmin, X_OK) != 0) return Fail(reason, "lpadmin is not installed (package cups-client)");
    char pattern[] = "/tmp/pavrino-cupsd.XXXXXX";
    if (!::mkdtemp(pattern)) return Fail(reason, "no scratch folder");
    m_dir = pattern;
    ::chmod(m_dir.c_str(), 0755);
    namespace fs = std::filesystem;
    for (const char* sub : {"conf", "conf/ppd", "bin", "bin/backend", "spool", "cache", "state", "log", "tmp", "pdf"})
      fs::create_directories(m_dir + "/" + sub);
    ::chmod((m_dir + "/pdf").c_str(), 0777);
    // Filters run as the service's own user and write their scratch files here.
    ::chmod((m_dir + "/tmp").c_str(), 01777);
    // The system's filters and drivers, our own backends.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/cups", ec))
      if (entry.path().filename() != "backend")
        fs::create_symlink(entry.path(), m_dir + "/bin/" + entry.path().filename().string(), ec);
    WriteFile("bin/backend/capture",
              "#!/bin/sh\n"
              "[ $# -eq 0 ] && { echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; }\n"
              "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"" + m_dir + "/part-$1\" && mv \"" + m_dir +
                  "/part-$1\" \"" + m_dir + "/out-$1\"\n",
              0700);
    WriteFile("conf/cupsd.conf",
              "Listen " + Socket() +
                  "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\nJobRetryLimit 0\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
              0644);
    WriteFile("conf/cups-files.conf",
              "ServerRoot " + m_dir + "/conf\nServerBin " + m_dir + "/bin\nDataDir /usr/share/cups\n" +
                  "RequestRoot " + m_dir + "/spool\nCacheDir " + m_dir + "/cache\nStateDir " + m_dir +
                  "/state\nTempDir " + m_dir + "/tmp\nErrorLog " + m_dir + "/log/error_log\nAccessLog " +
                  m_dir + "/log/access_log\nPageLog " + m_dir + "/log/page_log\nFileDevice No\n",
              0644);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return Fail(reason, "fork failed");
    if (pid == 0) {
      ::setsid();
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);  // the test program is already gone
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
      }
      const std::string conf = m_dir + "/conf/cupsd.conf", files = m_dir + "/conf/cups-files.conf";
      ::execl(kDaemon, kDaemon, "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    m_pid = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Answers()) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return Fail(reason, "cupsd ended at once: " + ReadFile("log/error_log"));
      }
      if (std::chrono::steady_clock::now() > deadline) return Fail(reason, "cupsd did not open its socket");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  std::string Socket() const { return m_dir + "/cups.sock"; }
  // This process's print calls (ours and the toolkit's) go to this daemon
  // until the object goes.
  void UseFromThisProcess() {
    ::setenv("CUPS_SERVER", Socket().c_str(), 1);
#ifdef PAVRINO_FIXTURE_HAS_CUPS
    cupsSetServer(Socket().c_str());
#endif
    m_used = true;
  }
  const std::string& Folder() const { return m_dir; }

  // A queue whose jobs are copied byte for byte to "out-<job id>".
  bool AddCaptureQueue(const std::string& name, std::string* reason) {
    return Admin("-p " + name + " -v capture:/" + name + " -E", reason);
  }

  // A PDF queue through cups-pdf; its files land in Folder() + "/pdf".
  bool AddPdfQueue(const std::string& name, std::string* reason) {
    const char* backend = "/usr/lib/cups/backend/cups-pdf";
    const char* ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
    if (::access(backend, F_OK) != 0 || ::access(ppd, F_OK) != 0)
      return Fail(reason, "cups-pdf is not installed (package printer-driver-cups-pdf)");
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
      return Fail(reason, "no mount space of its own can be made here for the cups-pdf settings");
    namespace fs = std::filesystem;
    fs::create_directories(m_dir + "/cups-pdf-etc");
    fs::create_directories(m_dir + "/pdf-spool");
    WriteFile("cups-pdf-etc/cups-pdf.conf",
              "Out " + m_dir + "/pdf\nAnonDirName " + m_dir + "/pdf\nSpool " + m_dir +
                  "/pdf-spool\nGrp root\nLabel 0\nLog " + m_dir + "/log\nLogType 1\n",
              0644);
    // The real backend, run where the fixed settings folder is ours.
    WriteFile("bin/backend/cups-pdf",
              "#!/bin/sh\n"
              "exec unshare -m sh -c 'mount --bind \"$0\" /etc/cups && exec " + std::string(backend) +
                  " \"$@\"' \"" + m_dir + "/cups-pdf-etc\" \"$@\"\n",
              0700);
    return Admin("-p " + name + " -v cups-pdf:/ -P " + ppd + " -E", reason);
  }

  // Job files written by capture queues so far, complete ones only, in the
  // order of their job numbers.
  std::vector<std::string> Captures() const {
    std::vector<std::pair<long, std::string>> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(m_dir, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("out-", 0) == 0) found.emplace_back(std::atol(name.c_str() + 4), e.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found) paths.push_back(f.second);
    return paths;
  }
  // Waits until one complete capture holds exactly these bytes.
  bool WaitForCapture(const std::string& bytes, int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (const auto& f : Captures())
        if (ReadPath(f) == bytes) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits until count captures are complete; their bytes in job order.
  bool WaitForCaptures(size_t count, int timeoutMs, std::vector<std::string>* bytes) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Captures().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (bytes) {
      bytes->clear();
      for (const auto& f : Captures()) bytes->push_back(ReadPath(f));
    }
    return true;
  }
  // PDF files the PDF queue made so far.
  std::vector<std::string> Pdfs() const {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m_dir + "/pdf", ec))
      if (e.path().extension() == ".pdf") found.push_back(e.path().string());
    return found;
  }

  // Jobs the service still holds (pending, held or printing).
  int ActiveJobs() const { return CountLines("lpstat -o"); }

  // Freezes and thaws the daemon (a service that stops answering). Each
  // returns once the daemon is stopped, or running again: a request sent
  // after Pause() can never be taken by a daemon the signal has not reached
  // yet. Its backends and filters, in process groups of their own, run on;
  // only the daemon answers requests.
  bool Pause() {
    if (m_pid <= 0) return false;
    ::kill(m_pid, SIGSTOP);
    return WaitForState(true);
  }
  bool Resume() {
    if (m_pid <= 0) return false;
    ::kill(m_pid, SIGCONT);
    return WaitForState(false);
  }
  // True while the daemon is stopped.
  bool Paused() const {
    if (m_pid <= 0) return false;
    const std::string stat = ReadPath("/proc/" + std::to_string(m_pid) + "/stat");
    // "pid (name) state ...": the name may hold spaces and brackets.
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
  }
  void Stop() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGCONT);
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
  }

 private:
  static constexpr const char* kDaemon = "/usr/sbin/cupsd";
  static constexpr const char* kAdmin = "/usr/sbin/lpadmin";

  bool WaitForState(bool paused) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Paused() != paused) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static bool Fail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
  }
  void WriteFile(const std::string& relative, const std::string& text, mode_t mode) const {
    const std::string path = m_dir + "/" + relative;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
  }
  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ReadFile(const std::string& relative) const { return ReadPath(m_dir + "/" + relative); }
  bool Answers() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = Socket();
    if (path.size() >= sizeof(addr.sun_path)) {
      ::close(fd);
      return false;
    }
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
  }
  std::string Env() const { return "CUPS_SERVER='" + Socket() + "' "; }
  bool Admin(const std::string& args, std::string* reason) const {
    const std::string log = m_dir + "/log/lpadmin";
    if (std::system((Env() + kAdmin + " " + args + " >'" + log + "' 2>&1").c_str()) != 0)
      return Fail(reason, "lpadmin " + args + ": " + ReadPath(log));
    return true;
  }
  int CountLines(const std::string& command) const {
    const std::string out = m_dir + "/log/count";
    if (std::system((Env() + command + " >'" + out + "' 2>/dev/null").c_str()) != 0) return -1;
    const std::string text = ReadPath(out);
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
  }

  std::string m_dir;
  pid_t m_pid = -1;
  bool m_used = false;
};

}  // namespace pavrino::cups_fixture
