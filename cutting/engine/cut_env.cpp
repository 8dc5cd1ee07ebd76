#include "cutting/engine/cut_env.h"

#include <chrono>
#include <thread>

#include "platform/cstring.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace cutting {

CutEnvironment::CutEnvironment() { ResetToDefaults(); }

void CutEnvironment::ResetToDefaults() {
  sleep = [](int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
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
  return static_cast<int>(GetProfileInt(s.c_str(), k.c_str(), def));
}
std::string CutEnvironment::ProfileString(const std::string& s, const std::string& k,
                                          const std::string& def) const {
  const CString v = GetProfileString(s.c_str(), k.c_str(), def.c_str());
  return std::string(v.GetString(), static_cast<size_t>(v.GetLength()));
}
void CutEnvironment::WriteProfileInt(const std::string& s, const std::string& k, int v) const {
  ::WriteProfileInt(s.c_str(), k.c_str(), v);
}
void CutEnvironment::WriteProfileString(const std::string& s, const std::string& k,
                                        const std::string& v) const {
  ::WriteProfileString(s.c_str(), k.c_str(), v.c_str());
}
void CutEnvironment::Message(const std::string& text) const { AfxMessageBox(CString(text), MB_OK); }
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
