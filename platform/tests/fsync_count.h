// For tests: counts the fsync calls the process makes on files and folders
// under one folder. It defines fsync for the whole test program (passing
// every call on to the C library's), so it is included by one source file of
// a test program only.
#pragma once

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace fsync_count {

struct State {
  std::mutex lock;
  std::string folder;  // watched; empty: none
  int count = 0;
  std::thread::id watcher;  // the thread that made the watch
  int watcherCount = 0;     // of the calls counted, those made on that thread
};

inline State& Watched() {
  static State state;
  return state;
}

// Counts the fsync calls on what lies under `folder` (the folder itself
// included) while it lives.
class Watch {
 public:
  explicit Watch(const std::filesystem::path& folder) {
    State& s = Watched();
    std::lock_guard<std::mutex> lock(s.lock);
    s.folder = std::filesystem::canonical(folder).string();
    s.count = 0;
    s.watcher = std::this_thread::get_id();
    s.watcherCount = 0;
  }
  ~Watch() {
    State& s = Watched();
    std::lock_guard<std::mutex> lock(s.lock);
    s.folder.clear();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  int Count() const {
    State& s = Watched();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.count;
  }
  // Those of them made on the thread that made the watch.
  int CountOnThisThread() const {
    State& s = Watched();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.watcherCount;
  }
};

}  // namespace fsync_count

extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
  fsync_count::State& s = fsync_count::Watched();
  {
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.folder.empty()) {
      char path[PATH_MAX];
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
      const std::string target = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
      if (target == s.folder || target.rfind(s.folder + "/", 0) == 0) {
        ++s.count;
        if (std::this_thread::get_id() == s.watcher) ++s.watcherCount;
      }
    }
  }
  return real(fd);
}
