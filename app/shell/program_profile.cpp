/*
 * Gives the shell its settings store and tells the user when settings could not be written.
 * Callers reach the store through ProgramProfile, which picks the platform's profile unless
 * another store was set. A failed batch and the platform's failure handler both end in the same
 * message box; from a worker thread it is queued to the application object's thread.
 */
#include "app/shell/profile_port.h"

#include <QCoreApplication>
#include <QThread>

#include "app/shell/texts.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace pavrino::app {

namespace {

// The user's settings file of the platform layer.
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
    return HasProfileEntry(s.c_str(), k.c_str()) != 0;
  }
};

ProfileStore* g_override = nullptr;

}  // namespace

ProfileStore& ProgramProfile() {
  static PlatformProfile profile;
  return g_override ? *g_override : profile;
}

// Not owned: the store must outlive its use here. Null brings the platform profile back, while
// references handed out earlier still point to the former store.
void SetProgramProfile(ProfileStore* store) { g_override = store; }

namespace {

void TellSettingsNotWritten(const std::filesystem::path& file) {
  std::string text = AppText(kStrSettingsNotWritten);
  // Replaces the first "%s" alone; a text without one is shown as it is, without the path.
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, file.string());
  AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

bool EndSettingsBatch(::ProfileWriteBatch& batch) {
  if (batch.End()) return true;
  TellSettingsNotWritten(ProfileFilePath());
  return false;
}

// The caller must join or detach the returned thread, since destroying a joinable std::thread ends
// the program. The batch lives in the thread's lambda.
std::thread EndSettingsBatchAside(std::unique_ptr<::ProfileWriteBatch> batch) {
  return std::thread([batch = std::move(batch)] {
    if (batch->End()) return;
    const std::filesystem::path file = ProfileFilePath();
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [file] { TellSettingsNotWritten(file); }, Qt::QueuedConnection);
  });
}

void TellSettingsWritesThatFail(bool on) {
  if (!on) {
    SetProfileWriteFailureHandler(nullptr);
    return;
  }
  SetProfileWriteFailureHandler([](const std::filesystem::path& file) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no queue to post to, so the box is shown directly.
    if (!app || QThread::currentThread() == app->thread()) {
      TellSettingsNotWritten(file);
      return;
    }
    // Written from a worker: the message box belongs to the window's thread.
    QMetaObject::invokeMethod(app, [file] { TellSettingsNotWritten(file); }, Qt::QueuedConnection);
  });
}

}  // namespace pavrino::app
