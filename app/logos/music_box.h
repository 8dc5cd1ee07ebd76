// The sound chooser: picks a wave file, shows its format and length, plays
// it and records a new one from the sound card. The logo window uses it to
// give a logo (or a whole group) a sound and to learn how long a sound plays;
// a drawing window opens it on its own with command 33262.
//
// Sounds are played and recorded by the system's ALSA tools (aplay and
// arecord), started directly with their arguments as a list.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "platform/cstring.h"

class QLabel;
class QLineEdit;
class QProcess;
class QPushButton;
class QTimer;

namespace pavrino::app {

class CChildFrame;

// What the first 36 bytes of a RIFF WAVE file tell (little-endian).
struct WaveHeader {
  bool riff = false;
  int channels = 0;
  int sampleRate = 0;
  int bytesPerSecond = 0;
  int bitsPerSample = 0;
  long long dataLength = 0;  // the file's length less the 44 header bytes
};

// Reads the header of a wave file; false when the file cannot be opened.
// A file that does not begin with "RIFF" gives true with riff false.
bool ReadWaveHeader(const std::filesystem::path& file, WaveHeader* out);
// How many seconds a wave file plays: data length / average bytes per
// second; 0 for a missing file, a file that is no RIFF file or a zero rate.
double WaveSeconds(const std::filesystem::path& file);

// The one player and recorder of the program.
class SoundPlayer : public QObject {
 public:
  static SoundPlayer& Instance();

  // Plays a file in the background (stops what plays first); with loop it
  // starts again each time it ends. False when the file is missing or no
  // player program exists.
  bool Play(const QString& file, bool loop);
  // Stops any playing sound.
  void Stop();
  // Stops the sound when it is this file's.
  void StopFile(const QString& file);
  bool Playing() const;
  // The file started last while it plays (empty when nothing plays).
  QString PlayingFile() const;

  // Records from the sound card into a new wave file until StopRecording.
  bool StartRecording(const QString& file);
  // Ends the recording; true when the recorder wrote the file.
  bool StopRecording();
  bool Recording() const;

  // The programs used (tests put stand-ins here); empty = looked up on PATH.
  void SetPrograms(const QString& player, const QString& recorder);
  QString PlayerProgram() const;
  QString RecorderProgram() const;
  // The arguments the player and the recorder get for a file.
  static QStringList PlayerArguments(const QString& file);
  static QStringList RecorderArguments(const QString& file);

 private:
  SoundPlayer() = default;
  QProcess* player_ = nullptr;
  QProcess* recorder_ = nullptr;
  QString playing_, recordingFile_;
  bool loop_ = false;
  QString playerProgram_, recorderProgram_;
};

class CMusicBox : public FramedDialog {
 public:
  enum Control {
    kPathEdit = 3262,
    kSearchButton = 3263,
    kDurationText = 3264,
    kBitsText = 3265,
    kChannelText = 3266,
    kRateText = 3267,
    kPlayButton = 3268,
    kRecordButton = 3821,
    kStopButton = 3822,
    kRecordingLight = 3985,
  };

  explicit CMusicBox(QWidget* parent = nullptr);
  ~CMusicBox() override;

  // True when the sound path is not empty and names an existing file.
  bool FileExists() const;
  // Seconds of the named wave file, or of the sound path for an empty name.
  double GetWaveSeconds(const CString& name);
  // Reads a wave file's header; with fill, sets the four texts. Returns the
  // data length (0 for no RIFF file or a file that does not open).
  long long ReadWaveInfo(const CString& name, bool fill);

  QWidget* ControlById(int id) const;
  void OnSearch();
  void OnPlay();
  void OnRecord();
  void OnStop();
  // Copies the members to the widgets.
  void ShowValues();

  void accept() override;
  void reject() override;

  CString m_soundPath;
  CString m_browseFolder;
  CString m_channelText, m_bitsText, m_rateText, m_durationText;
  int m_blink = 1;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void SetRecordingState(bool recording);
  void OnBlink();
  void Close();

  std::map<int, QWidget*> controls_;
  QLineEdit* path_;
  QLabel *channel_, *bits_, *rate_, *duration_, *light_;
  QTimer* timer_;
  QString recordFile_;
  bool opened_ = false;
};

// Command 33262 of a drawing window: the sound chooser on its own.
inline constexpr CommandId kWaveFilesCommand = 33262;
void DeclareWaveCommands();
void InstallWaveCommands(CChildFrame* child);

// Makes images play their sound comments through the player (a click on an
// image's comment mark), and stop them when the image goes.
void InstallCommentSoundPlayer();

}  // namespace pavrino::app
