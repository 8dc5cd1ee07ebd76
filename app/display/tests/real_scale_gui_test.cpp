// "Outils > Transformer > Échelle réelle" from the main window: the
// selection's width shown, the real width typed, the whole drawing
// rescaled by the ratio in one undo step; Cancel and a width that is no
// number change nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QtTest/QTest>
#include <string>

#include "app/text/text_value_dialogs.h"
#include "app/edit/transform_commands.h"
#include "app/testing/drawing_window.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/qt_text.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace real_scale_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

EPath* Square(int x, int y, int s) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

CRect Box(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

}  // namespace

TEST(RealScaleWindow, TheSelectionsRealWidthRescalesTheWholeDrawingInOneStep) {
  DrawingWindow d("real_scale");
  EPath* measured = Square(10000, 10000, 20000);  // 2 in
  EPath* other = Square(40000, 20000, 5000);
  d.doc->AddElement(measured, false);
  d.doc->AddElement(other, false);
  QAction* entry = FindMenuAction(d.frame->menuBar(), cmd::kRealScale);
  ASSERT_NE(entry, nullptr) << "Outils > Transformer offers it";
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(entry->isEnabled()) << "nothing selected";

  measured->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.doc->SetModified(FALSE);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  // Cancel, and a width that is no number: nothing changes.
  ScopedMessageRecorder messages;
  std::string shown;
  bool shownEnabled = true;
  WhenModal<CEchelleReel>([&](CEchelleReel* dlg) {
    shown = dlg->SelectionEdit()->text().toStdString();
    shownEnabled = dlg->SelectionEdit()->isEnabled();
    dlg->FinalEdit()->setText("huit");
    dlg->accept();
    EXPECT_TRUE(dlg->isVisible()) << "refused";
    dlg->reject();
  });
  d.Choose(cmd::kRealScale);
  const double width = d.view->View().ToDisplayUnit(20000);  // millimetres on this page
  EXPECT_NEAR(TypedNumber(QString::fromStdString(shown), nullptr), width, 1e-9);
  EXPECT_FALSE(shownEnabled);
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, steps);

  // Four times as wide: every element, about the drawing's lower-left corner.
  WhenModal<CEchelleReel>([width](CEchelleReel* dlg) {
    dlg->FinalEdit()->setText(QString::number(4 * width, 'g', 12));
    dlg->accept();
  });
  d.Choose(cmd::kRealScale);
  const CRect want[2] = {{10000, 10000, 90000, 90000}, {130000, 50000, 150000, 70000}};
  const CRect got[2] = {Box(measured), Box(other)};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(got[i].left, want[i].left, 1) << i;
    EXPECT_NEAR(got[i].top, want[i].top, 1) << i;
    EXPECT_NEAR(got[i].right, want[i].right, 1) << i;
    EXPECT_NEAR(got[i].bottom, want[i].bottom, 1) << i;
  }
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->GetUndoMenuText().ToUtf8(), "&Annule   Rééchelle\tCtrl+Z");
  EXPECT_TRUE(d.doc->IsModified());
  const auto scaled = d.doc->StoreToBytes();

  d.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  QTest::keyClick(d.view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  QTest::keyClick(d.view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), scaled);
}

}  // namespace real_scale_gui_test
