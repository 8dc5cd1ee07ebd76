// The cut order from the Path menu: a typed letter becomes its outlines,
// the counter first and turning the other way from the outline round it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <vector>

#include "app/path/path_tools_commands.h"
#include "path/path.h"
#include "app/testing/road_window.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

CRect BoxOf(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  r.NormalizeRect();
  return r;
}

TEST(CutOrderWindow, ATypedOComesOutCounterFirstInAlternateDirections) {
  RoadWindow w("cut_order_letter");
  ETextLine* text = w.TypeText(QPoint(200, 200), "O");
  ASSERT_NE(text, nullptr);
  w.doc->DeselectAll(&w.view->View());
  QAction* entry = w.MenuAction(cmd::kCutOrder);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->text().isEmpty());
  EXPECT_FALSE(entry->isEnabled());  // nothing selected

  w.Focus();
  w.Key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(w.doc->HasSelection());
  const int steps = w.doc->m_undoStep;
  entry = w.MenuAction(cmd::kCutOrder);
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  QApplication::processEvents();

  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(text->m_erased);
  const std::vector<EPath*> paths = w.LivePaths();
  ASSERT_EQ(paths.size(), 2u);
  // The counter lies inside the outline and is cut first, counter-clockwise.
  const CRect counter = BoxOf(paths[0]), outline = BoxOf(paths[1]);
  EXPECT_GT(counter.left, outline.left);
  EXPECT_LT(counter.right, outline.right);
  EXPECT_EQ(paths[0]->IsClockwise(), 0);
  EXPECT_EQ(paths[1]->IsClockwise(), 1);
  for (EPath* p : paths) EXPECT_TRUE(p->IsSelected());

  // One Undo gives the letter back.
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(text->m_erased);
  EXPECT_TRUE(w.LivePaths().empty());
}

}  // namespace
