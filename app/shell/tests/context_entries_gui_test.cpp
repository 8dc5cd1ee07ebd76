// Entries of the tools' context menus, reached as the user reaches them: a
// right click in the drawing with the tool active opens the tool's menu, and
// its entry acts on the drawing (stacking order, duplicating, the marks of
// open paths), undoably where the command keeps an undo step and kept in the
// file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/bars.h"
#include "document/doc.h"
#include "app/testing/editing_window.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace context_entries_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kColourWithBrush = 33172, kSelectionTool = 33089, kMovePoints = 33109, kSegmentTool = 33063;
constexpr CommandId kBackward = 33163, kForward = 33164, kToBack = 33165, kToFront = 33166;
constexpr CommandId kDuplicate = 33307, kShowOpenPaths = 33150;

struct ContextWindow : EditingWindow {
  using EditingWindow::EditingWindow;
  // The menu a right click at `at` (in the view) opens with the current
  // tool, or null. The click goes through the window system, which turns it
  // into the context-menu request.
  QMenu* RightClick(QPoint at) {
    QWindow* window = frame->windowHandle();
    if (!window) return nullptr;
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, view->mapTo(frame, at));
    QApplication::processEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
  // Right click, then the entry `id` of the menu that opens, which must be
  // the menu `menuId`.
  void RightClickChoose(QPoint at, unsigned menuId, CommandId id) {
    QMenu* shown = RightClick(at);
    ASSERT_NE(shown, nullptr) << "no menu for " << id;
    EXPECT_EQ(shown->objectName().toStdString(), "ContextMenu" + std::to_string(menuId));
    QAction* entry = nullptr;
    for (QAction* a : shown->actions())
      if (!a->isSeparator() && a->data().toUInt() == id) entry = a;
    if (!entry) {
      shown->close();
      FAIL() << id << " is not in context menu " << menuId;
    }
    EXPECT_TRUE(entry->isEnabled()) << id;
    entry->trigger();
    shown->close();
    QApplication::processEvents();
  }
  // Whether the entry `id` of the menu a right click opens carries a check mark.
  bool EntryChecked(QPoint at, CommandId id) {
    QMenu* shown = RightClick(at);
    bool checked = false;
    if (!shown) {
      ADD_FAILURE() << "no menu";
      return false;
    }
    for (QAction* a : shown->actions())
      if (a->data().toUInt() == id) checked = a->isChecked();
    shown->close();
    QApplication::processEvents();
    return checked;
  }
  void Tool(CommandId id) {
    CommandEntry(frame, id)->trigger();
    QApplication::processEvents();
  }
};

// The left edge of each live element, in drawing order (back first).
std::vector<int> LeftEdges(const SDoc& doc) {
  std::vector<int> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e->m_bounds.left);
  return out;
}

TEST(ContextEntries, StackingOrderFromTheColourToolsMenuKeptInTheFile) {
  ContextWindow d("context_order");
  EPath* a = d.DrawRectangle(QPoint(40, 40), QPoint(100, 100));
  EPath* b = d.DrawRectangle(QPoint(140, 40), QPoint(200, 100));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  const int left = a->m_bounds.left, right = b->m_bounds.left;
  ASSERT_LT(left, right);
  d.Tool(kSelectionTool);
  d.Click(QPoint(140, 70));  // on the second rectangle's left side
  ASSERT_TRUE(b->m_selected);
  ASSERT_FALSE(a->m_selected);
  d.Tool(kColourWithBrush);
  ASSERT_EQ(GetCurrentToolId(), 20);
  struct Step {
    CommandId id;
    std::vector<int> order;  // left edges, back first
  };
  const Step steps[] = {
      {kToBack, {right, left}},
      {kForward, {left, right}},
      {kBackward, {right, left}},
      {kToFront, {left, right}},
      {kToBack, {right, left}},
  };
  for (const Step& s : steps) {
    d.RightClickChoose(QPoint(300, 200), 2172, s.id);
    EXPECT_EQ(LeftEdges(*d.doc), s.order) << s.id;
  }
  EXPECT_EQ(GetCurrentToolId(), 20) << "the tool stays";
  d.SaveAndReopen("order.ovn");
  EXPECT_EQ(LeftEdges(*d.doc), (std::vector<int>{right, left}));
}

TEST(ContextEntries, DuplicateAndStackingOrderFromTheSelectionToolsMenu) {
  ContextWindow d("context_duplicate");
  EPath* a = d.DrawRectangle(QPoint(40, 40), QPoint(100, 100));
  EPath* b = d.DrawRectangle(QPoint(140, 40), QPoint(200, 100));
  ASSERT_TRUE(a && b && a != b);
  const int left = a->m_bounds.left, right = b->m_bounds.left;
  d.Tool(kSelectionTool);
  d.Click(QPoint(40, 70));  // on the first rectangle's left side
  ASSERT_TRUE(a->m_selected);
  ASSERT_FALSE(b->m_selected);

  // Bring the first to the front, then back.
  d.RightClickChoose(QPoint(300, 200), 2179, kToFront);
  EXPECT_EQ(LeftEdges(*d.doc), (std::vector<int>{right, left}));
  d.RightClickChoose(QPoint(300, 200), 2179, kToBack);
  EXPECT_EQ(LeftEdges(*d.doc), (std::vector<int>{left, right}));

  // Duplicate: a copy of the selected rectangle, one undo step.
  const auto before = d.doc->StoreToBytes();
  d.RightClickChoose(QPoint(300, 200), 2179, kDuplicate);
  const std::vector<int> edges = LeftEdges(*d.doc);
  ASSERT_EQ(edges.size(), 3u);
  EXPECT_EQ(std::count(edges.begin(), edges.end(), left), 2);
  d.UndoRedoUndo(before, "duplicate");
  EXPECT_EQ(LeftEdges(*d.doc), (std::vector<int>{left, right}));
  d.RedoSaveAndReopen("duplicate.ovn");
  EXPECT_EQ(LeftEdges(*d.doc).size(), 3u);
}

TEST(ContextEntries, OpenPathMarksSwitchedFromThePointEditingMenu) {
  ContextWindow d("context_open_paths");
  d.Tool(kSegmentTool);
  d.Drag(QPoint(60, 80), QPoint(220, 140));
  ASSERT_EQ(d.LivePaths().size(), 1u);
  ASSERT_FALSE(d.LivePaths()[0]->m_closed);
  d.Tool(kMovePoints);
  ASSERT_EQ(GetCurrentToolId(), 2);
  const QPoint away(320, 220);
  // A new view marks the open paths' ends.
  const QImage marked = d.Picture();
  ASSERT_NE(d.view->View().m_showOpenPaths, 0);
  ASSERT_TRUE(d.EntryChecked(away, kShowOpenPaths));

  d.RightClickChoose(away, 2175, kShowOpenPaths);
  EXPECT_EQ(d.view->View().m_showOpenPaths, 0);
  EXPECT_FALSE(d.EntryChecked(away, kShowOpenPaths));
  const QImage plain = d.Picture();
  EXPECT_NE(plain, marked) << "the marks of the open path's ends are gone";

  d.RightClickChoose(away, 2175, kShowOpenPaths);
  EXPECT_NE(d.view->View().m_showOpenPaths, 0);
  EXPECT_TRUE(d.EntryChecked(away, kShowOpenPaths));
  EXPECT_EQ(d.Picture(), marked);
  EXPECT_EQ(d.LivePaths().size(), 1u) << "the drawing is untouched";
}

// Shift+F10 opens the current tool's menu near the drawing's top-left
// corner, as a right click would, and its entries work from there.
TEST(ContextEntries, ShiftF10OpensTheToolsMenuAtTheCorner) {
  ContextWindow d("context_keyboard");
  EPath* a = d.DrawRectangle(QPoint(40, 40), QPoint(100, 100));
  ASSERT_NE(a, nullptr);
  d.Tool(kSelectionTool);
  d.Click(QPoint(40, 70));
  ASSERT_TRUE(a->m_selected);
  d.Key(Qt::Key_F10, Qt::ShiftModifier);
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->objectName().toStdString(), "ContextMenu2179");
  const QPoint corner = d.view->mapToGlobal(QPoint(5, 5));
  EXPECT_LE((shown->pos() - corner).manhattanLength(), 2);
  for (QAction* e : shown->actions())
    if (e->data().toUInt() == kDuplicate) e->trigger();
  shown->close();
  QApplication::processEvents();
  EXPECT_EQ(LeftEdges(*d.doc).size(), 2u);
}

}  // namespace

}  // namespace context_entries_gui_test
