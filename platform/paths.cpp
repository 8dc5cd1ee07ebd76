/*
 * Works out the program's folders afresh on each call from environment variables, with fixed
 * fallbacks, and creates none of them. The user data override is the only shared state, kept under
 * a lock.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <mutex>

#ifndef PAVRINO_DATA_DIR_DEFAULT
#define PAVRINO_DATA_DIR_DEFAULT "data"
#endif

namespace {
std::mutex g_lock;
std::filesystem::path g_userDataOverride;

std::filesystem::path Home() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, and the temporary folder takes its place.
  return home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
}

std::filesystem::path XdgDir(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // The XDG rules ignore relative paths.
  if (v && *v && std::filesystem::path(v).is_absolute()) return std::filesystem::path(v);
  return Home() / fallback;
}
}  // namespace

std::filesystem::path ProgramDataDir() {
  const char* v = std::getenv("PAVRINO_DATA_DIR");
  // Unlike the XDG variables, a relative path is accepted here and then depends on the working
  // directory.
  if (v && *v) return std::filesystem::path(v);
  return std::filesystem::path(PAVRINO_DATA_DIR_DEFAULT);
}

std::filesystem::path UserDataDir() {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    // The override is returned as given, with no pavrino folder added.
    if (!g_userDataOverride.empty()) return g_userDataOverride;
  }
  return XdgDir("XDG_DATA_HOME", ".local/share") / "pavrino";
}

void SetUserDataDir(const std::filesystem::path& dir) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_userDataOverride = dir;
}

std::filesystem::path UserConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config") / "pavrino"; }

std::filesystem::path UserCacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache") / "pavrino"; }
