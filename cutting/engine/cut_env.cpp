#include "cutting/engine/cut_env.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace cutting {

namespace {
std::string ProfileKey(const std::string& section, const std::string& key) {
  return section + "\\" + key;
}
}  // namespace

CutEnvironment::CutEnvironment() { ResetToDefaults(); }

void CutEnvironment::ResetToDefaults() {
  memoryProfile.clear();
  shownMessages.clear();
  getInt = [this](const std::string& s, const std::string& k, int def) {
    auto it = memoryProfile.find(ProfileKey(s, k));
    if (it == memoryProfile.end()) return def;
    return std::atoi(it->second.c_str());
  };
  getString = [this](const std::string& s, const std::string& k, const std::string& def) {
    auto it = memoryProfile.find(ProfileKey(s, k));
    return it == memoryProfile.end() ? def : it->second;
  };
  writeInt = [this](const std::string& s, const std::string& k, int v) {
    memoryProfile[ProfileKey(s, k)] = std::to_string(v);
  };
  writeString = [this](const std::string& s, const std::string& k, const std::string& v) {
    memoryProfile[ProfileKey(s, k)] = v;
  };
  showMessage = nullptr;
  sleep = [](int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  cutResolution = 5;
  programFolder.clear();
  unitMode = 1;
  cutStationMode = false;
  routerLift = 0.0;
  routerDepth = 0.0;
  currentPass = 1;
  language = "en";
  portDevices.clear();
  deviceTimeoutMs = 10000;
}

int CutEnvironment::ProfileInt(const std::string& s, const std::string& k, int def) const {
  return getInt ? getInt(s, k, def) : def;
}
std::string CutEnvironment::ProfileString(const std::string& s, const std::string& k,
                                          const std::string& def) const {
  return getString ? getString(s, k, def) : def;
}
void CutEnvironment::WriteProfileInt(const std::string& s, const std::string& k, int v) const {
  if (writeInt) writeInt(s, k, v);
}
void CutEnvironment::WriteProfileString(const std::string& s, const std::string& k,
                                        const std::string& v) const {
  if (writeString) writeString(s, k, v);
}
void CutEnvironment::Message(const std::string& text) {
  shownMessages.push_back(text);
  if (showMessage) showMessage(text);
}
void CutEnvironment::Sleep(int ms) const {
  if (sleep) sleep(ms);
}

CutEnvironment& CutEnv() {
  static CutEnvironment env;
  return env;
}

std::string CutString(int id) {
  const bool fr = CutEnv().language == "fr";
  switch (id) {
    case 2483:
      return fr ? "Impossible d'initialiser votre d\xE9" "coupeur. V\xE9rifiez votre configuration"
                : "Can't initialize the cutting device, please check your configuration.";
    case 2484:
      return fr ? " de d\xE9" "coupe (Port, Vitesse etc ... )" : "Bad plotter file";
    case 2485:
      return fr ? "Mauvais fichier de d\xE9" "coupe. V\xE9rifiez votre configuration."
                : "Bad plotter file";
    default:
      return std::string();
  }
}

}  // namespace cutting
