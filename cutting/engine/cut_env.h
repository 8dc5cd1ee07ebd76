// Program-wide values that the cut engine reads and writes: the profile, the
// message service, the program folder, the display unit and the router values
// shared with the cutting panel. The curve resolution is the path code's
// CutResolution (path/path_settings.h), which the application loads at start-up.
//
// The engine talks to these through this one object so that it builds and is
// tested without a window. The profile calls go to the program profile
// (platform/profile.h) and messages to AfxMessageBox, so the application
// installs nothing; tests point the profile at a scratch folder and record
// messages with ScopedMessageRecorder.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace cutting {

struct CutEnvironment {
  // Pause of the given length; tests replace it to run without waiting.
  std::function<void(int milliseconds)> sleep;

  std::string programFolder;    // read-only data of the program (model records, tables)
  int unitMode = 1;             // display unit: 0 cm, 1 inch, 2 point, 3 pica, 4 pixel, 5 mm
  bool cutStationMode = false;  // the program was started as a cutting station

  // Router values copied from the cutting panel.
  double routerLift = 0.0;
  double routerDepth = 0.0;
  int currentPass = 1;

  // Language of the fixed texts of the string table: "en" or "fr" to hold
  // the engine to one; empty, the program's language at the moment the
  // text is taken, so the messages follow a change of language made while
  // the cutting panel is open.
  std::string language;

  // Map of serial and parallel port names ("COM1", "LPT1") to device paths.
  // Missing names go to the devices present of their kind (ResolvePortDevice).
  std::map<std::string, std::string> portDevices;

  // The folder of the computer's devices, where the serial and printer ports
  // are looked for (tests point it at a folder of their own).
  std::string deviceFolder = "/dev";

  // Longest wait on a device, milliseconds.
  int deviceTimeoutMs = 10000;

  CutEnvironment();
  void ResetToDefaults();

  // The program profile and the message box.
  int ProfileInt(const std::string& section, const std::string& key, int def) const;
  std::string ProfileString(const std::string& section, const std::string& key,
                            const std::string& def) const;
  void WriteProfileInt(const std::string& section, const std::string& key, int value) const;
  void WriteProfileString(const std::string& section, const std::string& key,
                          const std::string& value) const;
  // An OK message box with the text.
  void Message(const std::string& text) const;
  void Sleep(int ms) const;
};

// The one environment of the program.
CutEnvironment& CutEnv();

// Texts of the cutting string tables (2483, 2484, 2485, the reasons a port
// did not open or failed in use, 98750 to 98759 and 98900 to 98914) in the
// environment's language (the program's when it is given none), in
// Windows-1252; empty for an id the table lacks.
std::string CutString(int id);

// UTF-8 text (a literal of the sources, a file or device name) as the
// Windows-1252 text that Message and the engine's other texts hold.
std::string Windows1252(std::string_view utf8);

}  // namespace cutting
