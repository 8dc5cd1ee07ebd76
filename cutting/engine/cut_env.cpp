/*
 * Holds the cut engine's shared settings in one object and passes its profile and message calls on
 * to the program-wide functions. CutEnv() builds that object on first use with the defaults, and
 * later callers read and change the same instance. CutString looks up its language there on each
 * call, so a change takes effect with the next text.
 */
#include "cutting/engine/cut_env.h"

#include <chrono>
#include <thread>

#include "platform/cstring.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"

namespace cutting {

CutEnvironment::CutEnvironment() { ResetToDefaults(); }

// The constructor uses this too, so calling it again undoes what a test changed. The values repeat
// the member initialisers in the class and must be kept in step with them.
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
  language.clear();
  portDevices.clear();
  deviceFolder = "/dev";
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
// The leading :: in the body reaches the global function; without it the name would find this
// member and call itself without end.
void CutEnvironment::WriteProfileInt(const std::string& s, const std::string& k, int v) const {
  ::WriteProfileInt(s.c_str(), k.c_str(), v);
}
void CutEnvironment::WriteProfileString(const std::string& s, const std::string& k,
                                        const std::string& v) const {
  ::WriteProfileString(s.c_str(), k.c_str(), v.c_str());
}
void CutEnvironment::Message(const std::string& text) const { AfxMessageBox(CString(text), MB_OK); }
std::string Windows1252(std::string_view utf8) { return CString::FromUtf8(utf8).str(); }

void CutEnvironment::Sleep(int ms) const {
  if (sleep) sleep(ms);
}

CutEnvironment& CutEnv() {
  static CutEnvironment env;
  return env;
}

std::string CutString(int id) {
  // The port and device messages are in the cutting string tables, in the
  // language the cutting engine was given, else in the program's language
  // of the moment.
  if (id < 0) return std::string();
  const std::string& given = CutEnv().language;
  const std::string language = given.empty() ? std::string(GetStringLanguage().GetString()) : given;
  // Any language but "fr" reads the English table, so "de" gives English text.
  const CString text = LoadStringIdIn(static_cast<UINT>(id), language == "fr" ? "fr" : "en");
  return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

}  // namespace cutting
