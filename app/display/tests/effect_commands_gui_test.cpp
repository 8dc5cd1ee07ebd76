// The fill order sort from the main window: its colour-bar button and its
// entry in the colour tools' context menu, the sorted drawing, Undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <memory>

#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "path/path.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace effect_commands_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSortByColour = 33096;

EPath* WhiteSquare(int x, int y, int side) {
  auto* p = new EPath();
  p->m_points = {CPoint(x, y), CPoint(x + side, y), CPoint(x + side, y + side), CPoint(x, y + side), CPoint(x, y)};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetBrushStyle(0, 0);
  p->SetBrushColor(RGB(255, 255, 255), 0);
  p->RecalcBounds(1);
  return p;
}

}  // namespace

TEST(FillOrderWindow, ColourMenuEntrySortsTheDrawingInOneStep) {
  DrawingWindow w("fill_order");
  QAction* action = w.frame->Commands().Action(kSortByColour);
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->icon().isNull());
  bool onBar = false;
  for (QToolBar* bar : w.frame->findChildren<QToolBar*>()) onBar = onBar || bar->actions().contains(action);
  EXPECT_TRUE(onBar);
  SetStringLanguage("en");
  EXPECT_EQ(AppText(kSortByColour), "Sort drawing in order of filling\nSmart filling order sort");
  SetStringLanguage("fr");
  w.frame->Commands().UpdateAll();
  EXPECT_FALSE(action->isEnabled());  // an empty drawing has nothing to sort

  // A white square inside another white square, drawn first: the sort puts
  // the container first and gives the inner one the page's colour. The inner
  // one, selected, stays selected in its new place.
  EPath* inner = WhiteSquare(21000, 21000, 2000);
  inner->Select(1);
  w.doc->AddElement(inner, false);
  w.doc->AddElement(WhiteSquare(20000, 20000, 10000), false);
  w.doc->m_pageColor = RGB(10, 20, 30);
  const auto before = w.doc->StoreToBytes();
  std::unique_ptr<QMenu> menu(w.frame->BuildContextMenu(2172));
  ASSERT_NE(menu, nullptr);
  QAction* entry = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == QString::fromStdString(AppText(217233096))) entry = a;
  ASSERT_NE(entry, nullptr);
  w.frame->Commands().UpdateAll();
  ASSERT_TRUE(action->isEnabled());
  entry->trigger();
  QApplication::processEvents();
  const auto live = w.Live();
  ASSERT_EQ(live.size(), 2u);
  CRect b;
  live[0]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_EQ(b, CRect(20000, 20000, 30000, 30000));
  EXPECT_EQ(live[1]->GetBrushColor(), RGB(10, 20, 30));
  EXPECT_TRUE(live[1]->IsSelected());
  EXPECT_FALSE(live[0]->IsSelected());
  CommandEntry(w.frame, cmd::kEditUndo)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(w.doc->StoreToBytes(), before);
}

}  // namespace effect_commands_gui_test
