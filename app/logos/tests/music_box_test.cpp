// The sound chooser: wave headers and lengths, and the chooser opened from a
// drawing window (command 33262) choosing, playing and recording sounds.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <csignal>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/logos/music_box.h"
#include "app/testing/drawing_window.h"
#include "app/testing/logo_edit_support.h"
#include "platform/file.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace music_box_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "music_box" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

QString Text(CMusicBox& box, int id) { return static_cast<QLabel*>(box.ControlById(id))->text(); }
void Click(CMusicBox& box, int id) { static_cast<QPushButton*>(box.ControlById(id))->click(); }

// Puts stand-ins for the player and the recorder in place for one test.
struct StandInPrograms {
  StandInPrograms(const QString& player, const QString& recorder) {
    SoundPlayer::Instance().SetPrograms(player, recorder);
  }
  ~StandInPrograms() {
    SoundPlayer::Instance().Stop();
    SoundPlayer::Instance().SetPrograms({}, {});
  }
};

// Waits until the stand-in recorder has copied the whole take into a
// recording file of the folder: a stop before that finds no recording, and
// on a loaded machine the recorder's shell may take a while to start.
bool WaitForRecording(const fs::path& folder, const fs::path& take) {
  const auto complete = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().filename().string().rfind(".recording-", 0) == 0 && e.is_regular_file(ec) &&
          e.file_size(ec) == fs::file_size(take))
        return true;
    return false;
  };
  (void)QTest::qWaitFor([&] { return complete(); }, 20000);
  return complete();
}

}  // namespace

TEST(WaveHeader, FormatTextsAndLengthFollowTheHeader) {
  App();
  const fs::path dir = Scratch("header");
  struct Case {
    int channels, rate, bits;
    std::uint32_t data;
    const char *channel, *bitsText, *rateText, *duration;
    double seconds;
  } cases[] = {
      {2, 44100, 16, 176400, "Stéréo", "16 ", "44100 ", "1.000 ", 1.0},
      {1, 8000, 8, 12000, "Mono", "8 ", "8000 ", "1.500 ", 1.5},
      {1, 22050, 16, 273420, "Mono", "16 ", "22050 ", "6.200 ", 6.2},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path f = dir / ("w" + std::to_string(n++) + ".wav");
    MakeWave(f, c.channels, c.rate, c.bits, c.data);
    CMusicBox box;
    EXPECT_EQ(box.ReadWaveInfo(CStringFromPath(f), true), static_cast<long long>(c.data));
    EXPECT_EQ(box.m_channelText.ToUtf8(), c.channel);
    EXPECT_EQ(box.m_bitsText.ToUtf8(), c.bitsText);
    EXPECT_EQ(box.m_rateText.ToUtf8(), c.rateText);
    EXPECT_EQ(box.m_durationText.ToUtf8(), c.duration);
    EXPECT_NEAR(box.GetWaveSeconds(CStringFromPath(f)), c.seconds, 1e-9);
    // An empty name means the chooser's own sound path.
    EXPECT_EQ(box.GetWaveSeconds(CString()), 0.0);
    box.m_soundPath = CStringFromPath(f);
    EXPECT_NEAR(box.GetWaveSeconds(CString()), c.seconds, 1e-9);
  }
}

TEST(WaveHeader, AFileThatIsNoWaveShowsZerosAndLastsNothing) {
  App();
  const fs::path dir = Scratch("not_wave");
  const fs::path f = dir / "song.wav";
  std::ofstream(f, std::ios::binary) << "ID3 this is not a wave file at all, not at all....";
  CMusicBox box;
  box.m_channelText = "Mono";
  EXPECT_EQ(box.ReadWaveInfo(CStringFromPath(f), true), 0);
  EXPECT_TRUE(box.m_channelText.IsEmpty());
  EXPECT_EQ(box.m_bitsText.ToUtf8(), "0");
  EXPECT_EQ(box.m_rateText.ToUtf8(), "0");
  EXPECT_EQ(box.m_durationText.ToUtf8(), "0");
  EXPECT_EQ(box.GetWaveSeconds(CStringFromPath(f)), 0.0);
  // A missing file leaves the texts alone and lasts nothing.
  box.m_bitsText = "16 ";
  EXPECT_EQ(box.ReadWaveInfo(CStringFromPath(dir / "missing.wav"), true), 0);
  EXPECT_EQ(box.m_bitsText.ToUtf8(), "16 ");
  EXPECT_EQ(WaveSeconds(dir / "missing.wav"), 0.0);
  // A header with a zero byte rate lasts nothing instead of dividing by zero.
  const fs::path zero = dir / "zero.wav";
  MakeWave(zero, 1, 0, 16, 100);
  EXPECT_EQ(WaveSeconds(zero), 0.0);
  // FileExists wants a name and a file.
  EXPECT_FALSE(box.FileExists());
  box.m_soundPath = CStringFromPath(f);
  EXPECT_TRUE(box.FileExists());
  box.m_soundPath = CStringFromPath(dir / "missing.wav");
  EXPECT_FALSE(box.FileExists());
}

TEST(MusicBoxWindow, TheWaveCommandChoosesAFileAndShowsItsFormat) {
  DrawingWindow d("music_box_choose");
  const fs::path stereo = d.box.dir / "CHIME.WAV";  // capital extension is accepted
  MakeWave(stereo, 2, 44100, 16, 176400);
  const fs::path mp3 = d.box.dir / "tune.mp3";
  std::ofstream(mp3) << "ID3";
  QString channel, bits, rate, duration, path, afterMp3;
  bool stopEnabled = true;
  WhenModal<CMusicBox>([&](CMusicBox* box) {
    stopEnabled = box->ControlById(CMusicBox::kStopButton)->isEnabled();
    WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileNameInto(f, stereo); });
    Click(*box, CMusicBox::kSearchButton);
    channel = Text(*box, CMusicBox::kChannelText);
    bits = Text(*box, CMusicBox::kBitsText);
    rate = Text(*box, CMusicBox::kRateText);
    duration = Text(*box, CMusicBox::kDurationText);
    path = static_cast<QLineEdit*>(box->ControlById(CMusicBox::kPathEdit))->text();
    // Another kind of file empties the path.
    WhenModal<QFileDialog>([&](QFileDialog* f) {
      f->setNameFilter("*");
      TypeFileNameInto(f, mp3);
    });
    Click(*box, CMusicBox::kSearchButton);
    afterMp3 = static_cast<QLineEdit*>(box->ControlById(CMusicBox::kPathEdit))->text();
    Click(*box, 1);
  });
  CommandEntry(d.frame, kWaveFilesCommand)->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(stopEnabled);
  EXPECT_EQ(channel, "Stéréo");
  EXPECT_EQ(bits, "16 ");
  EXPECT_EQ(rate, "44100 ");
  EXPECT_EQ(duration, "1.000 ");
  EXPECT_EQ(path, QString::fromStdString(stereo.string()));
  EXPECT_TRUE(afterMp3.isEmpty());
}

TEST(MusicBoxWindow, PlayStartsThePlayerOnTheFileAndAMissingFileIsRefused) {
  DrawingWindow d("music_box_play");
  const fs::path log = d.box.dir / "played.txt";
  const fs::path player = MakeScript(d.box.dir / "player.sh", "echo \"$@\" >> '" + log.string() + "'");
  StandInPrograms programs(QString::fromStdString(player.string()), {});
  const fs::path wave = d.box.dir / "bell.wav";
  MakeWave(wave, 1, 8000, 8, 8000);
  ScopedMessageRecorder messages;
  CMusicBox box(d.frame);
  box.m_soundPath = CStringFromPath(wave);
  box.show();
  Click(box, CMusicBox::kPlayButton);
  // The player's whole line written.
  (void)QTest::qWaitFor([&] { return ReadText(log).find('\n') != std::string::npos; }, 10000);
  EXPECT_EQ(ReadText(log), "-q -- " + wave.string() + "\n");
  EXPECT_EQ(messages.Count(), 0u);
  // A sound path whose file is gone: the message, and the player is not run.
  box.m_soundPath = CStringFromPath(d.box.dir / "gone.wav");
  Click(box, CMusicBox::kPlayButton);
  (void)QTest::qWaitFor([&] { return messages.Count() > 0; }, 10000);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "Le fichier de son n'est pas valide.");
  EXPECT_EQ(messages.Last().type & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(ReadText(log), "-q -- " + wave.string() + "\n");
  box.reject();
}

TEST(MusicBoxWindow, StopNamesTheRecordingOrReplacesTheFileOfThePath) {
  DrawingWindow d("music_box_record");
  const fs::path take = d.box.dir / "take.wav";
  MakeWave(take, 1, 11025, 16, 22050);  // one second
  const fs::path recorder = MakeScript(d.box.dir / "recorder.sh",
                                       "for a; do last=\"$a\"; done\ncp '" + take.string() + "' \"$last\"\nexec sleep 30");
  StandInPrograms programs({}, QString::fromStdString(recorder.string()));
  ScopedMessageRecorder messages;

  // No path yet: stop asks where the recording goes.
  const fs::path named = d.box.dir / "Media" / "voice.wav";
  fs::create_directories(named.parent_path());
  bool stopWhileRecording = false, recordWhileRecording = true;
  QString duration;
  WhenModal<CMusicBox>([&](CMusicBox* box) {
    box->m_browseFolder = CStringFromPath(named.parent_path());
    Click(*box, CMusicBox::kRecordButton);
    stopWhileRecording = box->ControlById(CMusicBox::kStopButton)->isEnabled();
    recordWhileRecording = box->ControlById(CMusicBox::kRecordButton)->isEnabled();
    EXPECT_TRUE(WaitForRecording(named.parent_path(), take));
    WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileNameInto(f, named); });
    Click(*box, CMusicBox::kStopButton);
    duration = Text(*box, CMusicBox::kDurationText);
    Click(*box, 1);
  });
  CommandEntry(d.frame, kWaveFilesCommand)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(stopWhileRecording);
  EXPECT_FALSE(recordWhileRecording);
  ASSERT_GE(messages.Count(), 1u);
  EXPECT_EQ(messages.Messages().front().text.ToUtf8(), "OK pour démarrer l'enregistrement...");
  ASSERT_TRUE(fs::exists(named));
  EXPECT_EQ(ReadText(named), ReadText(take));
  EXPECT_EQ(duration, "1.000 ");
  // No recording file is left beside the sounds.
  int files = 0;
  for (const auto& e : fs::directory_iterator(named.parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // With a path set, the recording replaces that file without a question.
  const fs::path old = d.box.dir / "old.wav";
  MakeWave(old, 2, 44100, 16, 44);
  CMusicBox box(d.frame);
  box.m_soundPath = CStringFromPath(old);
  box.m_browseFolder = CStringFromPath(named.parent_path());
  box.show();
  Click(box, CMusicBox::kRecordButton);
  ASSERT_TRUE(WaitForRecording(named.parent_path(), take));
  Click(box, CMusicBox::kStopButton);
  EXPECT_EQ(ReadText(old), ReadText(take));
  EXPECT_EQ(Text(box, CMusicBox::kChannelText), "Mono");
  EXPECT_TRUE(box.ControlById(CMusicBox::kRecordButton)->isEnabled());
  EXPECT_FALSE(box.ControlById(CMusicBox::kStopButton)->isEnabled());
  box.reject();
}

// The recording is made beside the sounds and may lie on another disk than
// the file it replaces: when neither the rename nor the copy can put it in
// place (here the copy is refused by a limit on file sizes), the old sound
// stays whole and the user is told.
TEST(MusicBoxWindow, ARecordingThatCannotBePutInPlaceLeavesTheOldSound) {
  DrawingWindow d("music_box_replace_fails");
  struct stat here {}, there {};
  if (::stat(d.box.dir.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm for the recording";
  const fs::path recordings = fs::path("/dev/shm") / ("pavrino-music-box-" + std::to_string(::getpid()));
  fs::remove_all(recordings);
  fs::create_directories(recordings);
  struct Cleanup {
    fs::path dir;
    ~Cleanup() { fs::remove_all(dir); }
  } cleanup{recordings};
  const fs::path take = d.box.dir / "take.wav";
  MakeWave(take, 1, 11025, 16, 22050);
  const fs::path recorder = MakeScript(d.box.dir / "recorder.sh",
                                       "for a; do last=\"$a\"; done\ncp '" + take.string() + "' \"$last\"\nexec sleep 30");
  StandInPrograms programs({}, QString::fromStdString(recorder.string()));
  const fs::path old = d.box.dir / "old.wav";
  MakeWave(old, 2, 44100, 16, 44);
  const std::string oldBytes = ReadText(old);
  ScopedMessageRecorder messages;

  CMusicBox box(d.frame);
  box.m_soundPath = CStringFromPath(old);
  box.m_browseFolder = CStringFromPath(recordings);
  box.show();
  Click(box, CMusicBox::kRecordButton);
  ASSERT_TRUE(WaitForRecording(recordings, take)) << "the stand-in recorder wrote nothing";
  {
    // Files of this process may grow to 4 KB only while the recording stops.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Click(box, CMusicBox::kStopButton);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  const std::string kept = ReadText(old);
  EXPECT_EQ(kept.size(), oldBytes.size());
  EXPECT_TRUE(kept == oldBytes) << "the old sound was lost";
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_NE(messages.Last().text.ToUtf8().find(old.string()), std::string::npos) << messages.Last().text.ToUtf8();
  EXPECT_EQ(messages.Last().type & MB_ICONMASK, MB_ICONEXCLAMATION);
  // The old sound's format is shown, the recording is gone, and the next
  // recording may start.
  EXPECT_EQ(Text(box, CMusicBox::kChannelText), "Stéréo");
  EXPECT_TRUE(fs::is_empty(recordings));
  EXPECT_TRUE(box.ControlById(CMusicBox::kRecordButton)->isEnabled());
  // Without the limit the same stop puts the recording in place.
  Click(box, CMusicBox::kRecordButton);
  ASSERT_TRUE(WaitForRecording(recordings, take));
  Click(box, CMusicBox::kStopButton);
  EXPECT_EQ(ReadText(old), ReadText(take));
  EXPECT_EQ(Text(box, CMusicBox::kChannelText), "Mono");
  EXPECT_EQ(messages.Count(), 3u);
  box.reject();
}

// A sound still playing when the program ends (a logo sound on a loop, say)
// ends with it.
TEST(MusicBoxWindow, NoSoundPlaysOnAfterTheProgramEnds) {
  Sandbox box("music_box_exit");
  const fs::path log = box.dir / "pid.txt";
  const fs::path player = MakeScript(box.dir / "player.sh", "echo $$ >> '" + log.string() + "'\nexec sleep 30");
  StandInPrograms programs(QString::fromStdString(player.string()), {});
  const fs::path wave = box.dir / "loop.wav";
  MakeWave(wave, 1, 8000, 8, 800);
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  ASSERT_TRUE(SoundPlayer::Instance().Play(QString::fromStdString(wave.string()), true));
  (void)QTest::qWaitFor([&] { return ReadText(log).find('\n') != std::string::npos; }, 10000);
  const std::string pid = ReadText(log);
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(SoundPlayer::Instance().Playing());
  app.MainFrame()->close();
  app.ExitInstance();
  EXPECT_FALSE(SoundPlayer::Instance().Playing());
  EXPECT_FALSE(fs::exists("/proc/" + pid.substr(0, pid.find('\n')))) << "the player still runs";
}

}  // namespace music_box_test
