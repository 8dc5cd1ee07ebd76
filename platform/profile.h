// The user's settings. They stand in for the registry key
// "VELMORA\PRO\2007E" and live in an INI-style file, profile.ini, in the
// user's configuration folder ($XDG_CONFIG_HOME/pavrino, fallback
// ~/.config/pavrino); $PAVRINO_PROFILE_DIR or SetProfileFolder point it
// elsewhere (tests). Every write replaces the file atomically.
//
// Semantics follow the framework's registry-backed profile: section and
// entry names ignore case; an integer entry and a string entry are different
// kinds, and reading one kind from an entry of the other gives the default;
// WriteProfileString with a null value deletes the entry, with a null entry
// the whole section.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

inline constexpr const char* kProfileRegistryKey = "VELMORA\\PRO\\2007E";

UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
BOOL WriteProfileInt(const char* section, const char* entry, int value);
BOOL WriteProfileString(const char* section, const char* entry, const char* value);
// Whether the entry exists, whatever kind of value it holds.
BOOL HasProfileEntry(const char* section, const char* entry);
BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data);
BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT size);

// Settings written together: while one lives, the writes are read back at
// once but kept in memory, and the file is replaced once, when the last one
// ends (instead of once per value written). A write then reports success
// before the file is written: End says whether the file was written.
class ProfileWriteBatch {
 public:
  ProfileWriteBatch();
  ~ProfileWriteBatch();  // ends the batch unless End did
  ProfileWriteBatch(const ProfileWriteBatch&) = delete;
  ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

  // Ends the batch (the last one to end writes the file); false when a
  // write of the batch failed, the values then not in the file. A batch
  // inside another reports what failed so far. Called again, the same answer.
  bool End();

 private:
  bool m_ended = false;
  bool m_ok = true;
};

// Who is told that a setting written outside a batch did not reach the
// settings file (the file's path given), so that the user hears of it; null
// tells nobody. Told once for a run of failed writes (a dialog writing its
// many values; a batch that failed, its owner telling it, begins one), again
// after a write has reached the file; called with the
// profile free to read and write. A value that did not reach the file is
// still what this run reads, and goes into the file with the next write
// that reaches it.
void SetProfileWriteFailureHandler(std::function<void(const std::filesystem::path&)> handler);

// Where the profile lives; an empty folder restores the default.
void SetProfileFolder(const std::filesystem::path& folder);
std::filesystem::path ProfileFilePath();

// A plain INI file (section and key names without case, values as bytes),
// written atomically. Also serves the private profile files of the program.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::filesystem::path path) : m_path(std::move(path)) {}

  // Reads the file; a missing file is an empty profile (true), an unreadable one false.
  bool Load();
  void Parse(std::string_view text);
  std::string Text() const;
  // Writes through a temporary file; false when that fails.
  bool Save() const;

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool Remove(std::string_view section, std::string_view key);
  bool RemoveSection(std::string_view section);
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(std::string_view section) const;
  const std::filesystem::path& Path() const { return m_path; }
  // A comment line written at the top of the file.
  void SetHeader(std::string header) { m_header = std::move(header); }

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* Find(std::string_view section);
  const Section* Find(std::string_view section) const;

  std::filesystem::path m_path;
  std::string m_header;
  std::vector<Section> m_sections;
};

// The framework's private-profile calls over an INI file named by path
// (Windows-1252 bytes in and out, as the program's own files hold them).
CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const std::filesystem::path& file);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const std::filesystem::path& file);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::filesystem::path& file);
