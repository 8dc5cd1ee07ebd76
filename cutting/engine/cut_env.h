// Program-wide values that the cut engine reads and writes: the profile, the
// message service, the cut resolution, the program folder, the display unit
// and the router values shared with the cutting panel.
//
// The engine talks to these through this one object so that it builds and is
// tested without a window; the application replaces the hooks with the real
// profile and message box at start-up.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cutting {

struct CutEnvironment {
  // Profile. The default store is in memory; the application installs hooks
  // that read and write the program profile instead.
  std::function<int(const std::string& section, const std::string& key, int def)> getInt;
  std::function<std::string(const std::string& section, const std::string& key,
                            const std::string& def)>
      getString;
  std::function<void(const std::string& section, const std::string& key, int value)> writeInt;
  std::function<void(const std::string& section, const std::string& key,
                     const std::string& value)>
      writeString;

  // OK message box. Every message shown is also kept in shownMessages.
  std::function<void(const std::string& text)> showMessage;
  std::vector<std::string> shownMessages;

  // Pause of the given length; tests replace it to run without waiting.
  std::function<void(int milliseconds)> sleep;

  int cutResolution = 5;        // "Resolution" / "Cut Resolution"
  std::string programFolder;    // read-only data of the program (model records, tables)
  int unitMode = 1;             // display unit: 0 cm, 1 inch, 2 point, 3 pica, 4 pixel, 5 mm
  bool cutStationMode = false;  // the program was started as a cutting station

  // Router values copied from the cutting panel.
  double routerLift = 0.0;
  double routerDepth = 0.0;
  int currentPass = 1;

  // Language of the fixed texts of the string table: "en" or "fr".
  std::string language = "en";

  // Map of serial and parallel port names ("COM1", "LPT1") to device paths.
  // Missing names follow the usual rule: COMn -> /dev/ttySn-1, LPTn -> /dev/lpn-1.
  std::map<std::string, std::string> portDevices;

  // Longest wait on a device, milliseconds.
  int deviceTimeoutMs = 10000;

  CutEnvironment();
  void ResetToDefaults();

  // Convenience wrappers around the hooks.
  int ProfileInt(const std::string& section, const std::string& key, int def) const;
  std::string ProfileString(const std::string& section, const std::string& key,
                            const std::string& def) const;
  void WriteProfileInt(const std::string& section, const std::string& key, int value) const;
  void WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value) const;
  void Message(const std::string& text);
  void Sleep(int ms) const;

  // The in-memory profile used when no hooks are installed.
  std::map<std::string, std::string> memoryProfile;
};

// The one environment of the program.
CutEnvironment& CutEnv();

// Texts of the cut engine's string-table ids (2483, 2484, 2485) in the
// environment's language.
std::string CutString(int id);

}  // namespace cutting
