// Undo, Redo, Cut, Copy and Paste as the main window offers them: through the
// Edit menu and its keys, with the system clipboard in between.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <cstring>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/error_log.h"
#include "app/shell/main_frame.h"
#include "app/shell/progress_dialog.h"
#include "app/edit/program_clipboard.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "document/doc.h"
#include "document/doc_clipboard.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace edit_commands_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

QByteArray FixtureBytes() {
  std::ifstream in(fs::path(PAVRINO_SOURCE_DIR) / "document/tests/data/three_paths.clip", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void OfferOnClipboard(const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(kClipboardMime, bytes);
  QApplication::clipboard()->setMimeData(data);
}

std::int32_t IntAt(const QByteArray& b, int at) {
  std::int32_t v;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}

// A drawing window and its document, with the window active.
struct Drawing : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  // The Edit menu's entry of a command, triggered as a user would.
  void Choose(CommandId id) {
    frame->Commands().UpdateAll();
    for (QAction* top : frame->menuBar()->actions()) {
      if (!top->menu()) continue;
      emit top->menu()->aboutToShow();
      for (QAction* a : top->menu()->actions())
        if (a->data().toUInt() == id) {
          ASSERT_TRUE(a->isEnabled()) << id;
          a->trigger();
          return;
        }
    }
    ADD_FAILURE() << id << " is in no menu";
  }
};

TEST(EditCommands, ThreePathsGoThroughTheClipboardAndBack) {
  Drawing d("edit_three");
  OfferOnClipboard(FixtureBytes());
  d.Choose(cmd::kEditPaste);
  std::vector<SElem*> pasted = d.Live();
  ASSERT_EQ(pasted.size(), 3u);
  CRect all;
  for (SElem* e : pasted) {
    ASSERT_TRUE(e->IsPath());
    EXPECT_TRUE(e->IsSelected());
    CRect b;
    e->GetBounds(&b, FALSE);
    all = all.IsRectNull() ? b : CRect(std::min(all.left, b.left), std::min(all.top, b.top), 0, 0);
  }
  EXPECT_EQ(all.left, 0);  // lower-left corner of the three on the origin
  EXPECT_EQ(all.top, 0);
  EXPECT_EQ(d.doc->m_undoStep, 1);

  // Ctrl+C: the three as the record, bottom first.
  QApplication::clipboard()->clear();
  QTest::keyClick(d.view, Qt::Key_C, Qt::ControlModifier);
  QApplication::processEvents();  // the window gets the keyboard back from the progress window
  const auto record = ProgramClipboard::Get().Record();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(IntAt(*record, 0), 3);
  EXPECT_EQ(IntAt(*record, 4), kClipPath);
  // Ctrl+V: three more, on top of the first ones, in one step.
  QTest::keyClick(d.view, Qt::Key_V, Qt::ControlModifier);
  std::vector<SElem*> six = d.Live();
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(d.doc->m_undoStep, 2);
  for (int i = 0; i < 3; ++i) {
    CRect a, b;
    six[static_cast<std::size_t>(i)]->GetBounds(&a, TRUE);
    six[static_cast<std::size_t>(i) + 3]->GetBounds(&b, TRUE);
    EXPECT_EQ(a, b) << i;
    EXPECT_EQ(static_cast<EPath*>(six[static_cast<std::size_t>(i)])->m_points,
              static_cast<EPath*>(six[static_cast<std::size_t>(i) + 3])->m_points);
  }
  // Undo, Redo, Undo of the second paste, through the menu.
  const auto withSix = d.doc->StoreToBytes();
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.Live().size(), 3u);
  const auto withThree = d.doc->StoreToBytes();
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.Live().size(), 6u);
  EXPECT_EQ(d.doc->StoreToBytes(), withSix);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), withThree);

  // Cut of the selection (the three of the first paste after the undo).
  d.doc->SelectAll();
  ASSERT_TRUE(d.doc->HasSelection());
  d.Choose(cmd::kEditCut);
  EXPECT_TRUE(d.Live().empty());
  ASSERT_TRUE(ProgramClipboard::Get().Record().has_value());
  EXPECT_EQ(IntAt(*ProgramClipboard::Get().Record(), 0), 3);
  EXPECT_EQ(d.doc->m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_CUT));
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.Live().size(), 3u);
  EXPECT_EQ(d.doc->StoreToBytes(), withThree);

  // The pasted paths are saved with the drawing and come back.
  const fs::path file = d.box.dir / "three.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  std::vector<SElem*> again;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased) again.push_back(e);
  const std::vector<SElem*> live = d.Live();
  ASSERT_EQ(again.size(), live.size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    EXPECT_EQ(static_cast<EPath*>(again[i])->m_kinds, static_cast<EPath*>(live[i])->m_kinds) << i;
    EXPECT_EQ(static_cast<EPath*>(again[i])->m_points, static_cast<EPath*>(live[i])->m_points) << i;
  }
  EXPECT_EQ(reopened.StoreToBytes(), [&] {
    SDoc copy;
    copy.LoadFromBytes(reopened.StoreToBytes());
    return copy.StoreToBytes();
  }());
}

TEST(EditCommands, DamagedClipboardDataPastesNothing) {
  Drawing d("edit_damaged");
  auto* p = new EPath();
  p->SetGeometry({0, 1}, {CPoint(50000, 50000), CPoint(60000, 60000)});
  p->Select(TRUE);
  d.doc->AddElement(p, true);
  const auto before = d.doc->StoreToBytes();
  const QByteArray good = FixtureBytes();
  const QByteArray cases[] = {
      good.left(good.size() - 5),                 // cut short
      QByteArray("\xff\xff\xff\x7f", 4) + good.mid(4),  // a count the data cannot hold
      good.left(4) + QByteArray("\x0c\0\0\0", 4) + good.mid(8),  // unknown kind code
      QByteArray(),                               // empty
  };
  for (const QByteArray& bytes : cases) {
    OfferOnClipboard(bytes);
    d.frame->Commands().UpdateAll();
    ASSERT_TRUE(d.frame->Commands().Action(cmd::kEditPaste)->isEnabled());
    d.Choose(cmd::kEditPaste);
    EXPECT_EQ(d.doc->m_elements.size(), 1u);
    EXPECT_EQ(d.doc->m_undoStep, 1);
    EXPECT_TRUE(p->IsSelected()) << "the elements held go back as they were";
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
  std::ifstream log(ErrorLog::File(), std::ios::binary);
  EXPECT_TRUE(log.good());
}

// The error log's entry of a damaged paste in the program's language, as its
// table writes it ("Clipboard: <why>", "Presse-papiers : <why>").
TEST(EditCommands, ADamagedPasteIsLoggedInTheProgramsLanguage) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    Drawing d((std::string("edit_damaged_log_") + language).c_str());
    const QByteArray good = FixtureBytes();
    OfferOnClipboard(good.left(good.size() - 5));
    d.Choose(cmd::kEditPaste);
    std::ifstream in(ErrorLog::File(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::string line; DecodeLogLine(bytes, at, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    const std::string entry = lines[lines.size() - 2];  // date, version, message, separator
    std::string prefix = LoadStringIdIn(93303, language).str();
    prefix.resize(prefix.find("%s"));
    EXPECT_EQ(entry.rfind(prefix, 0), 0u) << entry;
    EXPECT_GT(entry.size(), prefix.size()) << "the entry says why";
  }
}

// A path that cannot write itself: Copy falls back on the internal clipboard.
class Unwritable : public EPath {
 public:
  void WriteAttributeBlock(CFile*, int) override { throw CFileException(CFileException::diskFull); }
  SElem* Clone() override {
    auto* c = new Unwritable;
    c->CopyFrom(this);
    return c;
  }
};

TEST(EditCommands, TheInternalClipboardTakesWhatTheRecordCannotCarry) {
  Drawing d("edit_internal");
  auto* p = new Unwritable;
  p->SetGeometry({0, 1}, {CPoint(20000, 20000), CPoint(30000, 30000)});
  p->RecalcBounds(1);
  p->Select(TRUE);
  d.doc->AddElement(p, true);
  d.doc->RebuildSelectionKindMask(d.doc->m_elements);
  QApplication::clipboard()->clear();
  d.Choose(cmd::kEditCopy);
  EXPECT_FALSE(ProgramClipboard::Get().OffersRecord()) << "nothing half-written on the system clipboard";
  ASSERT_NE(ProgramClipboard::Get().Internal(), nullptr);
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(d.frame->Commands().Action(cmd::kEditPaste)->isEnabled());
  d.Choose(cmd::kEditPaste);
  ASSERT_EQ(d.Live().size(), 2u);
  SElem* copy = d.Live().back();
  EXPECT_NE(copy, p);
  EXPECT_TRUE(copy->IsSelected());
  CRect b;
  copy->GetBounds(&b, FALSE);
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(d.doc->m_undoStep, 2);
  // Cut still erases: the internal clipboard holds the element.
  d.doc->DeselectAll(nullptr);
  p->Select(TRUE);
  d.doc->RebuildSelectionKindMask(d.doc->m_elements);
  d.Choose(cmd::kEditCut);
  EXPECT_TRUE(p->m_erased);
  EXPECT_NE(ProgramClipboard::Get().Internal(), nullptr);
  // A later Copy that writes drops the internal clipboard.
  copy->Select(TRUE);
  auto* plain = new EPath();
  plain->SetGeometry({0, 1}, {CPoint(0, 0), CPoint(1000, 1000)});
  d.doc->DeselectAll(nullptr);
  plain->Select(TRUE);
  d.doc->AddElement(plain, true);
  d.Choose(cmd::kEditCopy);
  EXPECT_EQ(ProgramClipboard::Get().Internal(), nullptr);
  EXPECT_TRUE(ProgramClipboard::Get().OffersRecord());
}

// A path whose writing takes long enough for the user to press Cancel in the
// progress window.
class CancelledWhileWritten : public EPath {
 public:
  void WriteAttributeBlock(CFile* file, int flag) override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible())
        progress->CancelButton()->click();
    EPath::WriteAttributeBlock(file, flag);
  }
};

// The log says why in the program's language.
TEST(EditCommands, CancelledCutErasesNothingAndLeavesTheClipboardEmpty) {
  for (const auto& [language, why] : {std::pair{"fr", "Clipboard annuler par l'usager"},
                                      std::pair{"en", "Clipboard cancelled by the user"}}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    Drawing d(language[0] == 'f' ? "edit_cancel_fr" : "edit_cancel_en");
    auto* p = new CancelledWhileWritten;
    p->SetGeometry({0, 1}, {CPoint(20000, 20000), CPoint(30000, 30000)});
    p->RecalcBounds(1);
    p->Select(TRUE);
    d.doc->AddElement(p, true);
    d.doc->RebuildSelectionKindMask(d.doc->m_elements);
    OfferOnClipboard(FixtureBytes());  // emptied by the Cut
    const int steps = d.doc->m_undoStep;
    d.Choose(cmd::kEditCut);
    EXPECT_FALSE(p->m_erased);
    EXPECT_TRUE(p->IsSelected());
    EXPECT_EQ(d.doc->m_undoStep, steps);
    EXPECT_FALSE(ProgramClipboard::Get().OffersRecord());
    EXPECT_EQ(ProgramClipboard::Get().Internal(), nullptr);
    // The log says why.
    std::ifstream in(ErrorLog::File(), std::ios::binary);
    std::string line, all;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::size_t at = 0;
    while (DecodeLogLine(bytes, at, line)) all += line + "\n";
    EXPECT_NE(all.find(why), std::string::npos) << all;
  }
}

TEST(EditCommands, PasteIsGreyedWithNothingToPaste) {
  Drawing d("edit_grey");
  QApplication::clipboard()->clear();
  ProgramClipboard::Get().Reset();
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(d.frame->Commands().Action(cmd::kEditPaste)->isEnabled());
  QApplication::clipboard()->setText("   \r\n");
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(d.frame->Commands().Action(cmd::kEditPaste)->isEnabled()) << "blanks are nothing to paste";
  // Plain text of another program is pasted as lettering.
  QApplication::clipboard()->setText("plain text from another program");
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(d.frame->Commands().Action(cmd::kEditPaste)->isEnabled());
  OfferOnClipboard(FixtureBytes());
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(d.frame->Commands().Action(cmd::kEditPaste)->isEnabled());
}

}  // namespace

}  // namespace edit_commands_test
