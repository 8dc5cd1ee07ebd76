/*
 * Shows a dialog for choosing, playing and recording wave files, and runs the sound programs
 * behind it as child processes. One SoundPlayer is shared by the dialog and the comment sounds, so
 * starting a sound ends the one already playing. In the dialog, m_soundPath is the state the rest
 * follows: ReadWaveInfo turns the file's header into texts, and ShowValues puts path and texts on
 * screen. A recording goes first to a file of its own, named in recordFile_. OnStop moves it to
 * the sound path, while closing the dialog first throws it away.
 */
#include "app/logos/music_box.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <fstream>
#include <utility>

#include "app/shell/child_frame.h"
#include "app/shell/command_pictures.h"
#include "app/logos/logo_edit_helpers.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "geometry/scalcul.h"
#include "platform/atomic_write.h"
#include "platform/file.h"
#include "platform/message.h"
#include "raster/comment_sound.h"
#include "raster/raster_settings.h"

namespace pavrino::app {

namespace {

constexpr unsigned kStrFileImport = 2489;
constexpr unsigned kStrInvalidSound = 2537;
constexpr unsigned kStrMono = 2539;
constexpr unsigned kStrStereo = 2540;
constexpr unsigned kStrStartRecording = 2729;
constexpr unsigned kStrMusicBoxTitle = 96740;
constexpr unsigned kStrDuration = 96741;
constexpr unsigned kStrSeconds = 96742;
constexpr unsigned kStrRecording = 96743;
constexpr unsigned kStrBits = 96744;
constexpr unsigned kStrSampleRate = 96745;
constexpr unsigned kStrHertz = 96746;
constexpr unsigned kStrSearch = 96747;
constexpr unsigned kStrPlay = 96748;
constexpr unsigned kStrRecord = 96749;
constexpr unsigned kStrStop = 96750;
constexpr unsigned kStrRecordFailed = 96751;
constexpr unsigned kStrRecordNotWritten = 96752;
constexpr unsigned kStrOk = 96753;

// A text of the string tables as a CString, for message boxes and for the texts kept in the
// dialog's members.
CString C(unsigned id) { return CString::FromUtf8(AppText(id)); }
using logo_edit::COf;
using logo_edit::QOf;

// Little-endian bytes to a number: 44 AC 00 00 (hex) gives 0xAC44 = 44100. The top byte is widened
// to unsigned before its shift, since shifting it as an int could run into the sign bit.
std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A program set explicitly wins and is not checked here. Otherwise the name is searched for on the
// PATH; the result is empty when it is not found, which callers must test.
QString FindProgram(const QString& set, const char* name) {
  if (!set.isEmpty()) return set;
  return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Looks only at what follows the last dot: "A.WAV" and "a.b.wav" pass, "a.wave" does not.
bool HasWaveExtension(const QString& file) { return QFileInfo(file).suffix().compare("wav", Qt::CaseInsensitive) == 0; }

CString FormatNumber(double x, int decimals) {
  CString out;
  SCalcul::FormatDecimals(out, x, decimals);
  return out;
}

}  // namespace

// False means only that the file could not be opened, and *out is then untouched. A file that
// opens but does not begin with RIFF returns true with riff left unset, so callers must test both.
// The fields are read at fixed offsets.
bool ReadWaveHeader(const std::filesystem::path& file, WaveHeader* out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  WaveHeader h;
  // Zeroed so that the fields a short file does not reach read as 0.
  unsigned char b[36] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  if (in.gcount() >= 4 && b[0] == 'R' && b[1] == 'I' && b[2] == 'F' && b[3] == 'F') {
    h.riff = true;
    h.channels = Le16(b + 22);
    h.sampleRate = static_cast<int>(Le32(b + 24));
    h.bytesPerSecond = static_cast<int>(Le32(b + 28));
    h.bitsPerSample = Le16(b + 34);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // The length comes from the file's size, not from a field of the header: a file of 176444
    // bytes holds 176400 bytes of sound after the 44 of the header.
    h.dataLength = ec ? 0 : static_cast<long long>(size) - 44;
  }
  *out = h;
  return true;
}

double WaveSeconds(const std::filesystem::path& file) {
  WaveHeader h;
  // Whatever cannot be measured lasts 0 seconds; the test on bytesPerSecond also keeps the
  // division below from a zero divisor. With 176400 bytes of sound at 176400 bytes per second the
  // result is 1.0.
  if (!ReadWaveHeader(file, &h) || !h.riff || h.bytesPerSecond <= 0) return 0.0;
  return static_cast<double>(h.dataLength) / h.bytesPerSecond;
}

// ---- the player ----

SoundPlayer& SoundPlayer::Instance() {
  static SoundPlayer* player = new SoundPlayer;  // lives as long as the program
  return *player;
}

// "-q" keeps the program quiet, and "--" ends the options, so a file name beginning with a dash is
// still taken as a file.
QStringList SoundPlayer::PlayerArguments(const QString& file) { return {"-q", "--", file}; }
QStringList SoundPlayer::RecorderArguments(const QString& file) {
  // "cd" asks for 16-bit stereo at 44100 Hz, which makes 44100 x 2 x 2 = 176400 bytes for each
  // second recorded.
  return {"-q", "-f", "cd", "-t", "wav", "--", file};
}

// Takes effect at the next Play or StartRecording, which look the program up again. An empty
// string returns to the search for the default program.
void SoundPlayer::SetPrograms(const QString& player, const QString& recorder) {
  playerProgram_ = player;
  recorderProgram_ = recorder;
}
QString SoundPlayer::PlayerProgram() const { return FindProgram(playerProgram_, "aplay"); }
QString SoundPlayer::RecorderProgram() const { return FindProgram(recorderProgram_, "arecord"); }

// The current sound is stopped even when the new one then proves unplayable. True means the start
// was requested, not that the program came up: nothing here waits for it.
bool SoundPlayer::Play(const QString& file, bool loop) {
  Stop();
  const QString program = PlayerProgram();
  if (file.isEmpty() || !QFileInfo(file).isFile() || program.isEmpty()) return false;
  playing_ = file;
  loop_ = loop;
  player_ = new QProcess(this);
  player_->setProgram(program);
  player_->setArguments(PlayerArguments(file));
  player_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The handler compares its own process with player_, so a late signal from a process already
  // replaced cannot restart or clear the current one.
  QProcess* p = player_;
  connect(player_, &QProcess::finished, this, [this, p](int code, QProcess::ExitStatus status) {
    if (p != player_) return;
    // Loop only over a sound that played through (not one the player refused).
    if (loop_ && status == QProcess::NormalExit && code == 0 && QFileInfo(playing_).isFile()) {
      // The same process object runs again, with the program and arguments it already has.
      player_->start();
      return;
    }
    // Deleted later, because this runs inside a signal of that very object.
    player_->deleteLater();
    player_ = nullptr;
  });
  player_->start();
  return true;
}

// The order matters: player_ is cleared and the signals are cut before the kill, otherwise the
// finished handler could run during the wait and touch a player being taken down. The wait is
// bounded to one second.
void SoundPlayer::Stop() {
  if (!player_) return;
  QProcess* p = player_;
  player_ = nullptr;
  loop_ = false;
  p->disconnect(this);
  if (p->state() != QProcess::NotRunning) {
    p->kill();
    p->waitForFinished(1000);
  }
  p->deleteLater();
}

// The state is tested as well as the pointer: a program that failed to start never reports
// finished, so player_ stays set until the next Stop.
bool SoundPlayer::Playing() const { return player_ && player_->state() != QProcess::NotRunning; }

QString SoundPlayer::PlayingFile() const { return Playing() ? playing_ : QString(); }

// Stops the sound only if it is this file; another one plays on. Absolute paths are compared so
// that a relative and a full spelling of one file match.
void SoundPlayer::StopFile(const QString& file) {
  if (!player_ || file.isEmpty()) return;
  if (QFileInfo(playing_).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) Stop();
}

// Unlike Play, this waits up to three seconds for the program to start, so a recorder that cannot
// run is reported at once. A recording already under way is ended first.
bool SoundPlayer::StartRecording(const QString& file) {
  if (recorder_) StopRecording();
  const QString program = RecorderProgram();
  if (program.isEmpty()) return false;
  recorder_ = new QProcess(this);
  recorder_->setProgram(program);
  recorder_->setArguments(RecorderArguments(file));
  recorder_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  recorder_->start();
  if (!recorder_->waitForStarted(3000)) {
    delete recorder_;
    recorder_ = nullptr;
    return false;
  }
  recordingFile_ = file;
  return true;
}

// Ends the recorder and tells whether it left a file with something in it. The file is examined
// only after the process has ended, since the recorder finishes writing as it closes. A recorder
// that ignores the request for three seconds is killed.
bool SoundPlayer::StopRecording() {
  if (!recorder_) return false;
  QProcess* r = recorder_;
  recorder_ = nullptr;
  if (r->state() != QProcess::NotRunning) {
    r->terminate();  // the recorder closes the file and writes its header
    if (!r->waitForFinished(3000)) {
      r->kill();
      r->waitForFinished(1000);
    }
  }
  delete r;
  return QFileInfo(recordingFile_).isFile() && QFileInfo(recordingFile_).size() > 0;
}

// Stays true until StopRecording, even if the recorder ended by itself, so OnStop still gets to
// deal with the file it left.
bool SoundPlayer::Recording() const { return recorder_ != nullptr; }

// ---- the dialog ----

CMusicBox::CMusicBox(QWidget* parent) : FramedDialog(parent) {
  setObjectName("musicBox");
  setWindowTitle(QText(kStrMusicBoxTitle));
  m_browseFolder = CStringFromPath(RasterMediaFolder());

  // Registers a control under its number, both as object name and in the map ControlById searches.
  // It returns a plain QWidget, so each cast below must name the type created in the same line.
  auto add = [this](int id, QWidget* w) {
    w->setObjectName(QString::number(id));
    controls_[id] = w;
    return w;
  };
  path_ = static_cast<QLineEdit*>(add(kPathEdit, new QLineEdit(this)));
  auto* search = static_cast<QPushButton*>(add(kSearchButton, new QPushButton(this)));
  search->setIcon(CommandPicture(kSearchButton));
  search->setToolTip(QText(kStrSearch));
  auto* play = static_cast<QPushButton*>(add(kPlayButton, new QPushButton(this)));
  play->setIcon(CommandPicture(kPlayButton));
  play->setToolTip(QText(kStrPlay));
  auto* record = static_cast<QPushButton*>(add(kRecordButton, new QPushButton(this)));
  record->setIcon(CommandPicture(kRecordButton));
  record->setToolTip(QText(kStrRecord));
  auto* stop = static_cast<QPushButton*>(add(kStopButton, new QPushButton(this)));
  stop->setIcon(CommandPicture(kStopButton));
  stop->setToolTip(QText(kStrStop));
  light_ = static_cast<QLabel*>(add(kRecordingLight, new QLabel(this)));
  light_->setPixmap(CommandPicture(kRecordingLight).pixmap(16, 16));
  duration_ = static_cast<QLabel*>(add(kDurationText, new QLabel(this)));
  bits_ = static_cast<QLabel*>(add(kBitsText, new QLabel(this)));
  channel_ = static_cast<QLabel*>(add(kChannelText, new QLabel(this)));
  rate_ = static_cast<QLabel*>(add(kRateText, new QLabel(this)));
  auto* ok = static_cast<QPushButton*>(add(1, new QPushButton(QText(kStrOk), this)));
  ok->setDefault(true);

  auto* row = new QHBoxLayout;
  row->addWidget(path_, 1);
  row->addWidget(search);
  row->addWidget(play);
  row->addWidget(record);
  row->addWidget(stop);
  row->addWidget(light_);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QText(kStrDuration), this), 0, 0);
  grid->addWidget(duration_, 0, 1);
  grid->addWidget(new QLabel(QText(kStrSeconds), this), 0, 2);
  grid->addWidget(new QLabel(QText(kStrRecording), this), 1, 0);
  grid->addWidget(bits_, 1, 1);
  grid->addWidget(new QLabel(QText(kStrBits), this), 1, 2);
  grid->addWidget(channel_, 1, 3);
  grid->addWidget(new QLabel(QText(kStrSampleRate), this), 2, 0);
  grid->addWidget(rate_, 2, 1);
  grid->addWidget(new QLabel(QText(kStrHertz), this), 2, 2);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(14, 8, 14, 14);
  col->addLayout(row);
  col->addLayout(grid);
  col->addWidget(ok, 0, Qt::AlignRight);

  timer_ = new QTimer(this);
  // OnBlink flips the light at each tick: 100 ms on and 100 ms off, five blinks a second.
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] { OnBlink(); });
  // textEdited comes from typing only, not from setText, so ShowValues does not feed back into
  // m_soundPath.
  connect(path_, &QLineEdit::textEdited, this, [this](const QString& t) { m_soundPath = COf(t); });
  connect(search, &QPushButton::clicked, this, [this] { OnSearch(); });
  connect(play, &QPushButton::clicked, this, [this] { OnPlay(); });
  connect(record, &QPushButton::clicked, this, [this] { OnRecord(); });
  connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CMusicBox::~CMusicBox() {
  // A recording still running when the dialog goes is discarded.
  if (SoundPlayer::Instance().Recording()) SoundPlayer::Instance().StopRecording();
  // The name is empty once OnStop or Close has dealt with the recording.
  if (!recordFile_.isEmpty()) QFile::remove(recordFile_);
}

QWidget* CMusicBox::ControlById(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

void CMusicBox::showEvent(QShowEvent* e) {
  FramedDialog::showEvent(e);
  // A dialog can be shown more than once; only the first time reads the header of a path set after
  // construction.
  if (opened_) return;
  opened_ = true;
  if (!m_soundPath.IsEmpty()) ReadWaveInfo(m_soundPath, true);
  SetRecordingState(false);
  light_->setVisible(true);
  ShowValues();
}

void CMusicBox::ShowValues() {
  // Setting the same text again would move the cursor to the end and drop the undo history.
  if (path_->text() != QOf(m_soundPath)) path_->setText(QOf(m_soundPath));
  channel_->setText(QOf(m_channelText));
  bits_->setText(QOf(m_bitsText));
  rate_->setText(QOf(m_rateText));
  duration_->setText(QOf(m_durationText));
}

bool CMusicBox::FileExists() const {
  return !m_soundPath.IsEmpty() && std::filesystem::is_regular_file(PathFromCString(m_soundPath));
}

// Returns the bytes of sound, 0 when the file cannot be opened or is not RIFF. With fill, a file
// that is not RIFF sets the numbers to "0", while one that cannot be opened leaves the previous
// texts standing. The texts reach the screen only through ShowValues.
long long CMusicBox::ReadWaveInfo(const CString& name, bool fill) {
  WaveHeader h;
  if (!ReadWaveHeader(PathFromCString(name), &h)) return 0;
  if (!h.riff) {
    if (fill) {
      m_channelText.Empty();
      m_bitsText = "0";
      m_rateText = "0";
      m_durationText = "0";
    }
    return 0;
  }
  if (fill) {
    m_channelText = h.channels == 1 ? C(kStrMono) : C(kStrStereo);
    m_bitsText = FormatNumber(h.bitsPerSample, 0);
    m_rateText = FormatNumber(h.sampleRate, 0);
    m_durationText =
        FormatNumber(h.bytesPerSecond > 0 ? static_cast<double>(h.dataLength) / h.bytesPerSecond : 0.0, 3);
  }
  return h.dataLength;
}

// An empty name stands for the dialog's own sound. The shown values are not touched.
double CMusicBox::GetWaveSeconds(const CString& name) {
  const CString& file = name.IsEmpty() ? m_soundPath : name;
  if (file.IsEmpty()) return 0.0;
  return WaveSeconds(PathFromCString(file));
}

void CMusicBox::OnSearch() {
  QString start = QFileInfo(QOf(m_soundPath)).path();
  // A bare name such as "a.wav" has the path ".", which says nothing about where to look, so the
  // last folder used serves instead.
  if (m_soundPath.IsEmpty() || QFileInfo(QOf(m_soundPath)).path() == ".") start = QOf(m_browseFolder);
  QDir().mkpath(start);
  const QString file = QFileDialog::getOpenFileName(this, QText(kStrFileImport), start, "Wave (*.wav)");
  if (!file.isEmpty()) {
    if (!HasWaveExtension(file)) {
      // The dialog lets a name be typed, so the extension is checked again; another kind of file
      // empties the path, whereas cancelling keeps it.
      m_soundPath.Empty();
    } else {
      m_soundPath = COf(file);
      ReadWaveInfo(m_soundPath, true);
      m_browseFolder = COf(QFileInfo(file).path());
    }
  }
  ShowValues();
}

void CMusicBox::OnPlay() {
  if (m_soundPath.IsEmpty()) return;
  if (FileExists()) {
    SoundPlayer::Instance().Play(QOf(m_soundPath), false);
  } else {
    AfxMessageBox(C(kStrInvalidSound), MB_OK | MB_ICONINFORMATION);
  }
}

// Locking the path box and the search button keeps m_soundPath fixed while recording, as OnStop
// uses it as the target. The controls are not tested for null, so these numbers must be registered
// in the constructor.
void CMusicBox::SetRecordingState(bool recording) {
  ControlById(kStopButton)->setEnabled(recording);
  for (int id : {kRecordButton, kSearchButton, kPlayButton, kPathEdit}) ControlById(id)->setEnabled(!recording);
}

void CMusicBox::OnBlink() {
  ++m_blink;
  // Odd counts show the light. Recording starts at 1 with the light on, so the first tick makes 2
  // and hides it.
  light_->setVisible(m_blink % 2 == 1);
}

void CMusicBox::OnRecord() {
  // Taken before anything else, since this path decides at stop where the recording goes. The
  // recorder itself starts only after the message below has been closed.
  m_soundPath = COf(path_->text());
  SetRecordingState(true);
  AfxMessageBox(C(kStrStartRecording), MB_OK | MB_ICONINFORMATION);
  // The recording goes to a file of its own beside the sounds until stop
  // gives it its name.
  QDir().mkpath(QOf(m_browseFolder));
  // The process number and the dialog's address keep two dialogs, or two running programs, from
  // sharing one file.
  recordFile_ = QDir(QOf(m_browseFolder)).filePath(
      QString(".recording-%1-%2.wav").arg(QCoreApplication::applicationPid()).arg(reinterpret_cast<quintptr>(this)));
  // An old file of that name must go, or StopRecording could take it for the new recording.
  QFile::remove(recordFile_);
  if (!SoundPlayer::Instance().StartRecording(recordFile_)) {
    recordFile_.clear();
    SetRecordingState(false);
    AfxMessageBox(C(kStrRecordFailed), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_blink = 1;
  light_->setVisible(true);
  timer_->start();
}

void CMusicBox::OnStop() {
  if (!SoundPlayer::Instance().Recording()) return;
  timer_->stop();
  m_blink = 1;
  light_->setVisible(true);
  const bool written = SoundPlayer::Instance().StopRecording();
  const QString recorded = recordFile_;
  // From here on Close and the destructor no longer know the file, so each way out below has to
  // remove it.
  recordFile_.clear();
  auto discard = [&] {
    QFile::remove(recorded);
    SetRecordingState(false);
    ShowValues();
  };
  if (!written) return discard();
  // Without a path the user is asked for a name now; with one, the recording goes there without a
  // question.
  if (m_soundPath.IsEmpty()) {
    QDir().mkpath(QOf(m_browseFolder));
    QFileDialog dlg(this, QString(), QDir(QOf(m_browseFolder)).filePath("default.wav"), "Wave (*.wav)");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("wav");
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return discard();
    const QString chosen = dlg.selectedFiles().front();
    if (!HasWaveExtension(chosen)) {
      m_soundPath.Empty();
      return discard();
    }
    m_soundPath = COf(chosen);
    m_browseFolder = COf(QFileInfo(chosen).path());
  }
  // The new recording replaces the file of the sound path: renamed over it,
  // or copied over it through a temporary file when it lies on another disk.
  // The old sound goes only once the new one is in its place; when neither
  // way works it stays, and the user is told.
  const std::filesystem::path from = PathFromCString(COf(recorded)), target = PathFromCString(m_soundPath);
  std::error_code renameError;
  std::filesystem::rename(from, target, renameError);
  const bool placed = !renameError || CopyFileAtomically(from, target);
  // After a rename there is nothing left to remove. After a copy this clears the source, and when
  // neither worked the recording is dropped.
  QFile::remove(recorded);
  if (!placed) {
    CString text;
    text.Format(C(kStrRecordNotWritten).GetString(), m_soundPath.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  // Reads whatever now lies at the path: the new sound, or the old one if it could not be
  // replaced.
  ReadWaveInfo(m_soundPath, true);
  SetRecordingState(false);
  ShowValues();
}

// Shared by both ways of closing. The recorder is stopped before its file is removed, so that it
// is no longer writing to it. Clearing the name leaves the destructor nothing to do.
void CMusicBox::Close() {
  timer_->stop();
  if (SoundPlayer::Instance().Recording()) SoundPlayer::Instance().StopRecording();
  if (!recordFile_.isEmpty()) {
    QFile::remove(recordFile_);
    recordFile_.clear();
  }
  SoundPlayer::Instance().Stop();
}

void CMusicBox::accept() {
  // The box has the last word on the path the caller reads after closing.
  m_soundPath = COf(path_->text());
  Close();
  FramedDialog::accept();
}

// m_soundPath is not put back to its earlier value, so a caller must go by the result of exec.
void CMusicBox::reject() {
  Close();
  FramedDialog::reject();
}

// ---- command 33262 ----

void DeclareWaveCommands() { Router().Declare(kWaveFilesCommand); }

// Here the dialog works on its own: the chosen path is dropped with the box when it closes.
void InstallWaveCommands(CChildFrame* child) {
  child->OnCommand(kWaveFilesCommand, [child] {
    CMusicBox box(child);
    box.exec();
  });
  child->OnUpdate(kWaveFilesCommand, [](CmdUI& ui) { ui.Enable(true); });
}

// Hands the comment sounds two functions that work on the shared player. Playing a comment
// therefore ends a sound started from the dialog, while closing one stops the player only if that
// file is the current sound.
void InstallCommentSoundPlayer() {
  CommentSoundPlayer player;
  player.play = [](const std::filesystem::path& file) {
    return SoundPlayer::Instance().Play(QString::fromStdString(file.string()), false);
  };
  player.close = [](const std::filesystem::path& file) {
    SoundPlayer::Instance().StopFile(QString::fromStdString(file.string()));
  };
  SetCommentSoundPlayer(std::move(player));
}

}  // namespace pavrino::app
