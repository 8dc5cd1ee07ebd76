// File > "Numériser l'image" and "Sélection du numérisateur" from the main
// window. SANE's test backend stands in for a scanner, through a
// configuration of our own; with no backend at all there is no scanner.
// The first scan of a run asks which scanner; a scan is one picture added
// with one undo step; without a scanner the user is told once and the
// drawing stays as it was; a choice cancelled scans nothing. The scanner
// works away from the window: a slow scan keeps the window answering under
// a progress window whose Cancel stops it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "app/file/file_commands_qt.h"
#include "app/shell/progress_dialog.h"
#include "app/testing/editing_window.h"
#include "view/tests/view_test_support.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "view/file_commands.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kScanSelect = filecmd::kScanSelect;
constexpr CommandId kScanAcquire = filecmd::kScanAcquire;

// SANE reads its backends from one folder while the scope lasts (SANE
// takes the folder once per process, so every test writes the same one);
// with scanner false it knows none.
struct SaneScanners {
  // readFails: the scanner fails while it sends the picture. slow: lines
  // of the test backend's configuration that make it slow (a larger area,
  // small reads with a pause before each).
  explicit SaneScanners(bool scanner, bool readFails = false, const std::string& slow = "") {
    const std::filesystem::path folder = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "app_gui" / "scan_sane";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "dll.conf") << (scanner ? "test\n" : "\n");
    std::ofstream(folder / "test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 75\n"
                                            "test-picture \"Color pattern\"\ntl_x 0\ntl_y 0\n"
                                         << (slow.empty() ? "br_x 20\nbr_y 10\n" : slow)
                                         << (readFails ? "read-status-code \"SANE_STATUS_IO_ERROR\"\n" : "");
    setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
    // Each test starts as the program does: no scanner chosen yet.
    QtFileCommandUi::ChosenScanner().clear();
  }
  ~SaneScanners() {
    unsetenv("SANE_CONFIG_DIR");
    QtFileCommandUi::ChosenScanner().clear();
  }
};

struct ChooserSeen {
  int times = 0;
  QString title, label;
  QStringList items;
};

// Answers the scanner chooser: OK on the first scanner, or Cancel.
void AnswerChooser(ChooserSeen* seen, bool ok) {
  WhenModal<QInputDialog>([seen, ok](QInputDialog* dlg) {
    ++seen->times;
    seen->title = dlg->windowTitle();
    seen->label = dlg->labelText();
    seen->items = dlg->comboBoxItems();
    if (ok)
      dlg->accept();
    else
      dlg->reject();
  });
}

// Messages answered OK, each kept with whether the wait cursor was over it.
class MessagesSeen : public MessageService {
 public:
  MessagesSeen() : previous_(SetMessageService(this)) {}
  ~MessagesSeen() override { SetMessageService(previous_); }
  MessagesSeen(const MessagesSeen&) = delete;
  MessagesSeen& operator=(const MessagesSeen&) = delete;
  int Show(const CString& text, const CString&, UINT type) override {
    const QCursor* c = QApplication::overrideCursor();
    shown.push_back({text.str(), c && c->shape() == Qt::WaitCursor});
    return DefaultMessageAnswer(type);
  }
  struct Shown {
    std::string text;
    bool underWait;
  };
  std::vector<Shown> shown;

 private:
  MessageService* previous_;
};

std::vector<EBitmap*> Pictures(const EditingWindow& d) {
  std::vector<EBitmap*> out;
  for (SElem* e : d.Live())
    if (auto* b = dynamic_cast<EBitmap*>(e)) out.push_back(b);
  return out;
}

}  // namespace

TEST(ScanInTheWindow, AScanAsksForTheScannerOnceAndAddsOnePictureWithOneUndoStep) {
  EditingWindow d("scan_one_picture");
  SaneScanners sane(true);
  d.doc->AddElement(MakeSquare(0, 0, 10000), false);
  d.doc->SetModified(FALSE);
  const auto before = d.doc->StoreToBytes();

  ChooserSeen seen;
  ScopedMessageRecorder messages;
  AnswerChooser(&seen, true);
  d.Choose(kScanAcquire);
  EXPECT_EQ(seen.times, 1) << "the first scan asks which scanner";
  EXPECT_EQ(seen.title, "Sélection du numérisateur");
  EXPECT_EQ(seen.label, "Numérisateur :");
  ASSERT_EQ(seen.items.size(), 1);
  EXPECT_EQ(messages.Count(), 0u);
  std::vector<EBitmap*> pictures = Pictures(d);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_FALSE(pictures[0]->IsSelected());
  EXPECT_EQ(pictures[0]->m_pImage->m_bitmap.XResolution(), 75);
  EXPECT_TRUE(d.doc->IsModified());
  d.UndoRedoUndo(before, "scan");

  // The scanner is kept: the next scan does not ask again.
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  AnswerChooser(&seen, true);
  d.Choose(kScanAcquire);
  EXPECT_EQ(seen.times, 1);
  EXPECT_EQ(Pictures(d).size(), 2u);
  EXPECT_EQ(messages.Count(), 0u);
  QApplication::processEvents();  // the chooser's watch ends unused
}

// No scanner: said once, in the program's language, whichever command, with
// the ordinary cursor over it; nothing added, the drawing not marked changed.
TEST(ScanInTheWindow, WithoutAScannerTheUserIsToldOnceAndTheDrawingStays) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    EditingWindow d((std::string("scan_no_scanner_") + language).c_str());
    SaneScanners sane(false);
    d.doc->AddElement(MakeSquare(0, 0, 10000), false);
    d.doc->SetModified(FALSE);
    const auto before = d.doc->StoreToBytes();
    for (CommandId id : {kScanAcquire, kScanSelect, kScanAcquire}) {
      SCOPED_TRACE(id);
      MessagesSeen messages;
      d.Choose(id);
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text, LoadStringIdIn(filecmd::kStrNoScanner, language).str());
      EXPECT_FALSE(messages.shown[0].underWait) << "the message under the wait cursor";
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(d.doc->StoreToBytes(), before);
      EXPECT_FALSE(d.doc->IsModified());
    }
  }
  EXPECT_NE(LoadStringIdIn(filecmd::kStrNoScanner, "fr"), LoadStringIdIn(filecmd::kStrNoScanner, "en"));
}

// A scan that fails on the way: said in the program's language with the
// ordinary cursor, nothing added, the drawing not marked changed.
TEST(ScanInTheWindow, AScanThatFailsSaysSoAndAddsNothing) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    EditingWindow d((std::string("scan_fails_") + language).c_str());
    SaneScanners sane(true, true);
    d.doc->AddElement(MakeSquare(0, 0, 10000), false);
    d.doc->SetModified(FALSE);
    const auto before = d.doc->StoreToBytes();
    ChooserSeen seen;
    AnswerChooser(&seen, true);
    MessagesSeen messages;
    d.Choose(kScanAcquire);
    EXPECT_EQ(seen.times, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, LoadStringIdIn(filecmd::kStrScannerError, language).str());
    EXPECT_FALSE(messages.shown[0].underWait);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Pictures(d).empty());
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_FALSE(d.doc->IsModified());
  }
  EXPECT_NE(LoadStringIdIn(filecmd::kStrScannerError, "fr"), LoadStringIdIn(filecmd::kStrScannerError, "en"));
}

// Cancel (or Escape) in the chooser of the first scan ends the command: no
// scan starts behind the user's back; the next scan asks again.
TEST(ScanInTheWindow, CancellingTheChooserScansNothing) {
  EditingWindow d("scan_cancelled");
  SaneScanners sane(true);
  d.doc->SetModified(FALSE);
  const auto before = d.doc->StoreToBytes();
  ChooserSeen seen;
  ScopedMessageRecorder messages;
  AnswerChooser(&seen, false);
  d.Choose(kScanAcquire);
  EXPECT_EQ(seen.times, 1);
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_TRUE(Pictures(d).empty());
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());

  AnswerChooser(&seen, true);
  d.Choose(kScanAcquire);
  EXPECT_EQ(seen.times, 2);
  EXPECT_EQ(Pictures(d).size(), 1u);
}

// The chooser in English.
TEST(ScanInTheWindow, TheChooserSpeaksEnglishInEnglish) {
  EditingWindow d("scan_english");
  SaneScanners sane(true);
  LanguageForScope english("en");
  ChooserSeen seen;
  AnswerChooser(&seen, false);
  d.Choose(kScanSelect);
  EXPECT_EQ(seen.times, 1);
  EXPECT_EQ(seen.title, "Scanner selection");
  EXPECT_EQ(seen.label, "Scanner:");
  EXPECT_TRUE(Pictures(d).empty());
}

namespace {

// A 100 x 100 mm colour scan at 75 dpi (about 260 kB) read 256 bytes at a
// time, the scanner pausing 200 ms before each of its own blocks: about two
// seconds, never a second without data.
const char* const kSlowScan =
    "br_x 100\nbr_y 100\nread-limit true\nread-limit-size 256\nread-delay true\nread-delay-duration 200000\n";
// A 200 x 200 mm scan at 150 dpi (over 4 MB) in the same small steps: a
// quarter of a minute.
const char* const kEndlessScan =
    "resolution 150\nbr_x 200\nbr_y 200\nread-limit true\nread-limit-size 256\nread-delay true\nread-delay-duration 200000\n";

// The progress window that is up, if any.
CProgressDlg* ProgressUp() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<CProgressDlg*>(w); p && p->isVisible()) return p;
  return nullptr;
}

// Counts the repaints of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// While a slow scanner sends its picture the window keeps answering: the
// program's timers run and the drawing repaints, under a progress window
// titled with the command's name and holding Cancel, in the program's
// language, its bar following the picture as it comes. The scan then ends as a fast one does: one picture, one undo
// step, no message, the progress window gone.
TEST(ScanInTheWindow, ASlowScanKeepsTheWindowAnsweringUnderAProgressWindow) {
  struct Case {
    const char* language;
    const char* title;
    const char* cancel;
  };
  const Case cases[] = {{"fr", "Numériser", "Annuler"}, {"en", "Scan", "Cancel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EditingWindow d((std::string("scan_slow_") + c.language).c_str());
    SaneScanners sane(true, false, kSlowScan);
    LanguageForScope language(c.language);
    QtFileCommandUi::ChosenScanner() = "test:0";
    d.doc->SetModified(FALSE);
    const auto before = d.doc->StoreToBytes();

    PaintCounter painted;
    d.view->installEventFilter(&painted);
    struct Seen {
      int ticks = 0, paintsBefore = -1, percent = 0;
      QString title, cancel;
    } seen;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      CProgressDlg* p = ProgressUp();
      if (!p) return;
      if (++seen.ticks == 1) {
        seen.title = p->windowTitle();
        seen.cancel = p->CancelButton()->text();
        seen.paintsBefore = painted.paints;
      }
      seen.percent = std::max(seen.percent, p->PercentLabel().remove('%').trimmed().toInt());
      d.view->update();
    });
    tick.start(20);
    ScopedMessageRecorder messages;
    QElapsedTimer clock;
    clock.start();
    d.Choose(kScanAcquire);
    const qint64 took = clock.elapsed();
    tick.stop();
    d.view->removeEventFilter(&painted);

    EXPECT_GE(took, 500) << "the scanner was not slow";
    EXPECT_GE(seen.ticks, 10) << "the window froze while the scanner worked (" << took << " ms)";
    EXPECT_GT(painted.paints, seen.paintsBefore + 3) << "the drawing did not repaint while scanning";
    EXPECT_GE(seen.percent, 30) << "the progress window does not follow the scan";
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.cancel, c.cancel);
    EXPECT_EQ(ProgressUp(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(Pictures(d).size(), 1u);
    EXPECT_TRUE(d.doc->IsModified());
    d.UndoRedoUndo(before, "slow scan");
  }
}

// Cancel in the progress window stops the scanner at once: "Scanner Error "
// as for a scan stopped by the scanner's own window, with the ordinary
// cursor; nothing added, the drawing not marked changed; the window takes
// input again.
TEST(ScanInTheWindow, CancelInTheProgressWindowStopsTheScanAndAddsNothing) {
  EditingWindow d("scan_cancel_progress");
  SaneScanners sane(true, false, kEndlessScan);
  QtFileCommandUi::ChosenScanner() = "test:0";
  d.doc->AddElement(MakeSquare(0, 0, 10000), false);
  d.doc->SetModified(FALSE);
  const auto before = d.doc->StoreToBytes();

  bool pressed = false;
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    CProgressDlg* p = ProgressUp();
    if (!p || pressed) return;
    pressed = true;
    QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
  });
  press.start(200);
  MessagesSeen messages;
  QElapsedTimer clock;
  clock.start();
  d.Choose(kScanAcquire);
  const qint64 took = clock.elapsed();
  press.stop();

  EXPECT_TRUE(pressed) << "no progress window to cancel in";
  EXPECT_LT(took, 4000) << "Cancel did not stop the scanner";
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, LoadStringId(filecmd::kStrScannerError).str());
  EXPECT_FALSE(messages.shown[0].underWait);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ProgressUp(), nullptr);
  EXPECT_TRUE(d.child->window()->isEnabled());
  EXPECT_TRUE(Pictures(d).empty());
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
}

// A scan that keeps sending is not cut off however long it takes: only a
// scanner that sends nothing for the limit is given up. Here the limit is
// one second and the scan takes more.
TEST(ScanInTheWindow, AScanStillSendingGoesOnPastTheLimit) {
  EditingWindow d("scan_past_limit");
  SaneScanners sane(true, false, kSlowScan);
  QElapsedTimer clock;
  clock.start();
  ScopedMessageRecorder messages;
  QtFileCommandUi ui(d.child);
  EXPECT_TRUE(filecmd::Scan(nullptr, *d.doc, "test:0", 1, &ui));
  EXPECT_GT(clock.elapsed(), 1000);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  EXPECT_EQ(Pictures(d).size(), 1u);
}
