// Settings access used by the application shell. The shell reads and writes
// its preferences through this small interface so that start-up, dialogs and
// commands can be exercised against an in-memory store in tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

class ProfileWriteBatch;

namespace pavrino::app {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  virtual int GetInt(const std::string& section, const std::string& key, int def) = 0;
  virtual std::string GetString(const std::string& section, const std::string& key,
                                const std::string& def) = 0;
  virtual void WriteInt(const std::string& section, const std::string& key, int value) = 0;
  virtual void WriteString(const std::string& section, const std::string& key,
                           const std::string& value) = 0;
  // True when the key exists (needed where a missing value has a computed default).
  virtual bool Has(const std::string& section, const std::string& key) = 0;
};

// Keeps everything in memory; counts writes so tests can tell "stored nothing".
class MemoryProfile : public ProfileStore {
 public:
  int GetInt(const std::string& section, const std::string& key, int def) override;
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& def) override;
  void WriteInt(const std::string& section, const std::string& key, int value) override;
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value) override;
  bool Has(const std::string& section, const std::string& key) override;

  int writes() const { return writes_; }
  const std::map<std::pair<std::string, std::string>, std::string>& values() const { return values_; }

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
  int writes_ = 0;
};

// The program's profile (the per-user settings file of the platform layer).
ProfileStore& ProgramProfile();
// Replaces the program's profile (tests; nullptr restores the platform one).
void SetProgramProfile(ProfileStore* store);

// Ends a batch of the user's settings written together and, when they did
// not reach the settings file, says so in a message box, as other files that
// cannot be written are reported; false then.
bool EndSettingsBatch(::ProfileWriteBatch& batch);

// The same on a thread of its own, which the caller joins before it ends
// another batch: the caller goes on while the settings file is written and
// waited for on the disk (the values are read from memory meanwhile). A file
// that cannot be written is said from the application's thread, through its
// event loop.
std::thread EndSettingsBatchAside(std::unique_ptr<::ProfileWriteBatch> batch);

// While on, a setting written outside a batch that does not reach the
// settings file is reported in the same message (once for a run of
// failures: a dialog writing its many values says it once).
void TellSettingsWritesThatFail(bool on);

}  // namespace pavrino::app
