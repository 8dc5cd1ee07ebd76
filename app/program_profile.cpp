/*
 * Gives the program one settings store: the platform's profile when its header exists at build
 * time, otherwise one in memory. A store set through SetProgramProfile takes precedence from the
 * next ProgramProfile call.
 */
#include "app/profile_port.h"

#if __has_include("platform/profile.h")
#include "platform/profile.h"
#define PAVRINO_HAVE_PLATFORM_PROFILE 1
#endif

namespace pavrino::app {

namespace {

#ifdef PAVRINO_HAVE_PLATFORM_PROFILE
class PlatformProfile : public ProfileStore {
 public:
  int GetInt(const std::string& s, const std::string& k, int def) override {
    return static_cast<int>(GetProfileInt(s.c_str(), k.c_str(), def));
  }
  std::string GetString(const std::string& s, const std::string& k, const std::string& def) override {
    return std::string(GetProfileString(s.c_str(), k.c_str(), def.c_str()).GetString());
  }
  void WriteInt(const std::string& s, const std::string& k, int v) override {
    WriteProfileInt(s.c_str(), k.c_str(), v);
  }
  void WriteString(const std::string& s, const std::string& k, const std::string& v) override {
    WriteProfileString(s.c_str(), k.c_str(), v.c_str());
  }
  bool Has(const std::string& s, const std::string& k) override {
    // The marker is passed as the default, so getting it back means the key has no value.
    const char* marker = "\x01<none>\x01";
    return std::string(GetProfileString(s.c_str(), k.c_str(), marker).GetString()) != marker;
  }
};
#else
// Until the settings file of the platform layer is there, settings last for one run.
using PlatformProfile = MemoryProfile;
#endif

ProfileStore* g_override = nullptr;

}  // namespace

ProfileStore& ProgramProfile() {
  static PlatformProfile profile;
  return g_override ? *g_override : profile;
}

// The store is not owned and must outlive its use here; null brings back the built-in one.
// References obtained earlier still point to the previous store.
void SetProgramProfile(ProfileStore* store) { g_override = store; }

}  // namespace pavrino::app
