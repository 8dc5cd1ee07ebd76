// File > "Numériser l'image" and "Sélection du numérisateur" from the main
// window. SANE's test backend stands in for a scanner, through a
// configuration of our own; with no backend at all there is no scanner.
// The first scan of a run asks which scanner; a scan is one picture added
// with one undo step; without a scanner the user is told once and the
// drawing stays as it was; a choice cancelled scans nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <fstream>

#include "app/file/file_commands_qt.h"
#include "app/testing/editing_window.h"
#include "view/tests/view_test_support.h"
#include "platform/message.h"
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
  // readFails: the scanner fails while it sends the picture.
  explicit SaneScanners(bool scanner, bool readFails = false) {
    const std::filesystem::path folder = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "app_gui" / "scan_sane";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "dll.conf") << (scanner ? "test\n" : "\n");
    std::ofstream(folder / "test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 75\n"
                                            "test-picture \"Color pattern\"\ntl_x 0\ntl_y 0\nbr_x 20\nbr_y 10\n"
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

// No scanner: "Can't find scanner  " once, whichever command, with the
// ordinary cursor over it; nothing added, the drawing not marked changed.
TEST(ScanInTheWindow, WithoutAScannerTheUserIsToldOnceAndTheDrawingStays) {
  EditingWindow d("scan_no_scanner");
  SaneScanners sane(false);
  d.doc->AddElement(MakeSquare(0, 0, 10000), false);
  d.doc->SetModified(FALSE);
  const auto before = d.doc->StoreToBytes();
  for (CommandId id : {kScanAcquire, kScanSelect, kScanAcquire}) {
    SCOPED_TRACE(id);
    MessagesSeen messages;
    d.Choose(id);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Can't find scanner  ");
    EXPECT_FALSE(messages.shown[0].underWait) << "the message under the wait cursor";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_FALSE(d.doc->IsModified());
  }
}

// A scan that fails on the way: "Scanner Error " with the ordinary cursor,
// nothing added, the drawing not marked changed.
TEST(ScanInTheWindow, AScanThatFailsSaysSoAndAddsNothing) {
  EditingWindow d("scan_fails");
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
  EXPECT_EQ(messages.shown[0].text, "Scanner Error ");
  EXPECT_FALSE(messages.shown[0].underWait);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Pictures(d).empty());
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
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
