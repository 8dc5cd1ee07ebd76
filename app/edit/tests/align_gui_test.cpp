// Alignment of the selection from the main window: the justification bar's
// buttons, Tools > Manipulate and the selection context menu, on rectangles
// drawn with the mouse; Undo and Redo give back the drawing byte for byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "app/edit/align_commands.h"
#include "app/shell/bars.h"
#include "app/testing/editing_window.h"
#include "platform/strings.h"
#include "app/testing/text_in_language.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace align_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090, kDeselectAll = 33091, kJustificationBar = 33291;
constexpr unsigned kSelectionMenu = 2179;

struct AlignWindow : EditingWindow {
  using EditingWindow::EditingWindow;
  // Two rectangles, the second further right and higher, both selected.
  void DrawTwo() {
    first = DrawRectangle(QPoint(60, 200), QPoint(160, 260));
    second = DrawRectangle(QPoint(260, 80), QPoint(420, 120));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    Choose(kSelectAll);
  }
  QAction* OpenBarButton(CommandId id) {
    if (!BarButton(Bar::kJustification, id)) {
      QAction* open = BarButton(Bar::kToolsPalette, kJustificationBar);
      if (open) open->trigger();
      QApplication::processEvents();
    }
    return BarButton(Bar::kJustification, id);
  }
  void Press(CommandId id) {
    QAction* button = OpenBarButton(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    button->trigger();
    QApplication::processEvents();
  }
  EPath* first = nullptr;
  EPath* second = nullptr;
};

}  // namespace

TEST(AlignWindow, EveryJustificationButtonHasItsPictureAndTipsAndIsGreyWithoutASelection) {
  AlignWindow d("align_buttons");
  for (CommandId id : AlignCommands()) {
    QAction* button = d.OpenBarButton(id);
    ASSERT_NE(button, nullptr) << id << " is not on the justification bar";
    EXPECT_FALSE(button->icon().isNull()) << id;
    EXPECT_FALSE(button->toolTip().trimmed().isEmpty()) << id;
    EXPECT_FALSE(button->isEnabled()) << id << " without a selection";
    for (const char* language : {"fr", "en"}) {
      const std::string text = TextIn(language, id);
      const auto cut = text.find('\n');
      ASSERT_NE(cut, std::string::npos) << id << " " << language;
      EXPECT_GT(cut, 0u) << id << " " << language << ": no prompt";
      EXPECT_LT(cut + 1, text.size()) << id << " " << language << ": no tooltip";
      EXPECT_FALSE(TextIn(language, 100000 + id).empty()) << id << " " << language << ": no menu text";
    }
  }
  EXPECT_EQ(TextIn("fr", 33086), "Justification des objets à gauche\nGauche");
  EXPECT_EQ(TextIn("en", 33187), "Center the drawing on the page\nPage");
  EXPECT_EQ(TextIn("fr", 2508), "&Annule   Justification centrée\tCtrl+Z");

  d.DrawTwo();
  for (CommandId id : AlignCommands()) EXPECT_TRUE(d.OpenBarButton(id)->isEnabled()) << id;
  d.Choose(kDeselectAll);
  EXPECT_FALSE(d.OpenBarButton(cmd::kAlignLeft)->isEnabled());
}

TEST(AlignWindow, AlignLeftFromTheBarLinesUpTheTwoShapesAndUndoesInOneStep) {
  AlignWindow d("align_left");
  d.DrawTwo();
  const CRect a = EditingWindow::Box(d.first), b = EditingWindow::Box(d.second);
  ASSERT_LT(a.left, b.left);
  const auto before = d.doc->StoreToBytes();
  const QImage plain = d.Picture();

  d.Press(cmd::kAlignLeft);
  EXPECT_EQ(EditingWindow::Box(d.first), a) << "the leftmost shape stays";
  const CRect moved = EditingWindow::Box(d.second);
  EXPECT_EQ(moved.left, a.left);
  EXPECT_EQ(moved.Width(), b.Width());
  EXPECT_EQ(moved.top, b.top);
  EXPECT_EQ(moved.bottom, b.bottom);
  // On screen: the moved shape's right side shows where it is now, and its
  // old right side is gone.
  const QImage shown = d.Picture();
  const QPoint newRight = d.Dev(CPoint(moved.right, (moved.top + moved.bottom) / 2));
  const QPoint oldRight = d.Dev(CPoint(b.right, (b.top + b.bottom) / 2));
  EXPECT_NE(shown.pixel(newRight), plain.pixel(newRight));
  EXPECT_NE(shown.pixel(oldRight), plain.pixel(oldRight));
  EXPECT_TRUE(d.doc->GetUndoMenuText().Find("Alignement") >= 0);

  d.UndoRedoUndo(before, "align left");
  d.RedoSaveAndReopen("aligned.ovn");
  EXPECT_EQ(EditingWindow::Box(d.second).left, a.left);
}

TEST(AlignWindow, TheMenuAndTheSelectionContextMenuAlignRightAndCentre) {
  AlignWindow d("align_menus");
  d.DrawTwo();
  const CRect a = EditingWindow::Box(d.first), b = EditingWindow::Box(d.second);
  // Outils > Manipuler > Justification à droite.
  QAction* entry = d.MenuAction(cmd::kAlignRight);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->text().startsWith(QString::fromUtf8("Justification à droite")));
  const auto before = d.doc->StoreToBytes();
  d.Choose(cmd::kAlignRight);
  EXPECT_EQ(EditingWindow::Box(d.first).right, b.right);
  EXPECT_EQ(EditingWindow::Box(d.second), b);
  d.UndoRedoUndo(before, "align right");
  EXPECT_EQ(EditingWindow::Box(d.first), a);

  // The selection tool's context menu: centred on the selection.
  d.ChooseInContext(kSelectionMenu, cmd::kAlignCentre);
  const int centre = (a.left + b.right) / 2;
  for (EPath* p : {d.first, d.second}) {
    const CRect r = EditingWindow::Box(p);
    EXPECT_NEAR((r.left + r.right) / 2, centre, 1);
  }
  d.UndoRedoUndo(before, "centre");
}

TEST(AlignWindow, PageCentringIsTwoStepsAndBothWaysIsOne) {
  AlignWindow d("align_page");
  d.DrawTwo();
  const CRect a = EditingWindow::Box(d.first), b = EditingWindow::Box(d.second);
  const auto before = d.doc->StoreToBytes();
  const int pageX = d.doc->m_pageWidth / 2, pageY = d.doc->m_pageHeight / 2;

  d.Press(cmd::kCentreOnPage);
  for (EPath* p : {d.first, d.second}) {
    const CRect r = EditingWindow::Box(p);
    EXPECT_NEAR((r.left + r.right) / 2, pageX, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, pageY, 1);
  }
  const int undoAfter = d.doc->m_undoStep;
  // The first Undo takes back the horizontal centring only.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->m_undoStep, undoAfter - 1);
  EXPECT_EQ(EditingWindow::Box(d.first).left, a.left);
  EXPECT_NEAR((EditingWindow::Box(d.first).top + EditingWindow::Box(d.first).bottom) / 2, pageY, 1);
  EXPECT_TRUE(d.doc->GetUndoMenuText().Find("Justification centr") >= 0);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // Vertically and horizontally on the selection: one step.
  d.Press(cmd::kCentreBothWays);
  const int cx = (a.left + b.right) / 2, cy = (std::min(a.top, b.top) + std::max(a.bottom, b.bottom)) / 2;
  for (EPath* p : {d.first, d.second}) {
    const CRect r = EditingWindow::Box(p);
    EXPECT_NEAR((r.left + r.right) / 2, cx, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, cy, 1);
  }
  d.UndoRedoUndo(before, "both ways");
}

}  // namespace align_gui_test
