// Masking the background with the bottom element of the selection from the
// Path menu, cancelling it again, and the segment tools kept to horizontal and
// vertical lines by the orthogonal mode of their context menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>

#include "app/shell/main_frame.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "elements/shape.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "tools/tool.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace mask_orthogonal_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kMaskBackground = 33401, kCancelMask = 33402;
constexpr CommandId kDrawSegment = 33063, kOrthogonalMode = 33195;
constexpr unsigned kSegmentMenu = 2178;

const COLORREF kBlue = RGB(0, 0, 220), kRed = RGB(230, 0, 0);

struct MaskDrawing : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  EPath* AddSquare(int left, int bottom, int right, int top, COLORREF fill) {
    auto* p = new EPath();
    p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                   {CPoint(left, bottom), CPoint(right, bottom), CPoint(right, top), CPoint(left, top),
                    CPoint(left, bottom)});
    p->m_closed = 1;
    p->SetPenColor(fill, 0);
    p->SetBrushStyle(BS_SOLID, 0);
    p->SetBrushColor(fill, 0);
    p->RecalcBounds(1);
    p->Select(TRUE);
    doc->AddElement(p, true);
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->View().InvalidateArea(nullptr, TRUE);
    return p;
  }
  QColor At(const QImage& img, int x, int y) const {
    const CPoint p = view->View().DocToDev(x, y);
    return img.pixelColor(p.x, p.y);
  }
  // The text of the message box the command shows, answered with OK.
  QString MessageOf(CommandId id) {
    QString said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        said = box->text();
        box->accept();
      }
    });
    answer.start(5);
    Choose(id);
    answer.stop();
    return said;
  }
};

QColor Of(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The blue square lies at the bottom, the red one above it overlaps its right
// half and runs past it. Masked, the blue square shows nothing itself and only
// what of the red one lies inside it stays on screen.
TEST(MaskCommands, MaskFromThePathMenuClipsAndCancelGivesTheSquaresBack) {
  MaskDrawing d("mask_commands");
  const QImage blank = d.Picture();
  d.AddSquare(10000, 10000, 40000, 40000, kBlue);
  d.AddSquare(25000, 15000, 60000, 35000, kRed);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  struct Spot {
    const char* where;
    int x, y;
    COLORREF colour;   // as two squares
    bool showsMasked;  // still shows that colour masked, else the page
  };
  const Spot spots[] = {
      {"blue alone", 17000, 25000, kBlue, false},
      {"red inside blue", 32000, 25000, kRed, true},
      {"red past blue", 50000, 25000, kRed, false},
  };
  auto check = [&](bool masked, const char* when) {
    const QImage img = d.Picture();
    for (const Spot& s : spots) {
      const QColor expected = masked && !s.showsMasked ? d.At(blank, s.x, s.y) : Of(s.colour);
      EXPECT_EQ(d.At(img, s.x, s.y), expected) << when << ": " << s.where;
    }
  };
  check(false, "before");
  QAction* cancel = FindMenuAction(d.frame->menuBar(), kCancelMask);
  ASSERT_NE(cancel, nullptr);
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(cancel->isEnabled()) << "no mask yet";

  d.Choose(kMaskBackground);
  auto live = d.Live();
  ASSERT_EQ(live.size(), 1u);
  ASSERT_TRUE(live[0]->IsPicture());
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  check(true, "masked");

  d.Choose(kCancelMask);
  live = d.Live();
  ASSERT_EQ(live.size(), 2u);
  for (SElem* e : live) {
    ASSERT_TRUE(e->IsPath());
    EXPECT_FALSE(static_cast<EShape*>(e)->m_mask);
    EXPECT_TRUE(e->IsSelected());
  }
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  check(false, "cancelled");

  // Each command is one step of the Edit menu.
  d.Choose(cmd::kEditUndo);
  ASSERT_EQ(d.Live().size(), 1u);
  check(true, "cancel undone");
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  check(false, "mask undone");

  // The undone group is kept for Redo and still counts as a mask, so the
  // entry stays enabled; chosen now it finds no selected mask and changes
  // nothing, records no step, and Redo still gives the mask back.
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(cancel->isEnabled());
  d.Choose(kCancelMask);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, steps);
  d.Choose(cmd::kEditRedo);
  ASSERT_EQ(d.Live().size(), 1u);
  check(true, "mask redone");
}

TEST(MaskCommands, FewerThanTwoSelectedElementsSaySoAndChangeNothing) {
  MaskDrawing d("mask_needs_two");
  d.AddSquare(10000, 10000, 20000, 20000, kBlue);
  d.AddSquare(30000, 10000, 40000, 20000, kRed);
  for (int selected : {0, 1}) {
    d.doc->DeselectAll(nullptr);
    if (selected) d.Live().front()->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    EXPECT_EQ(d.MessageOf(kMaskBackground).toStdString(), AppText(2578)) << selected;
    EXPECT_EQ(d.doc->StoreToBytes(), before) << selected;
    EXPECT_EQ(d.doc->m_undoStep, steps) << selected;
    EXPECT_EQ(d.Live().size(), 2u) << selected;
  }
}

// Slanted drags of the segment tool, with the orthogonal mode on and off.
TEST(OrthogonalMode, TheContextMenuToggleKeepsDraggedSegmentsStraight) {
  DrawingWindow d("orthogonal_mode");
  std::unique_ptr<QMenu> menu;
  auto entry = [&](CommandId id) -> QAction* {
    d.frame->Commands().UpdateAll();
    menu.reset(d.frame->BuildContextMenu(kSegmentMenu));
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  };
  auto drag = [&](QPoint a, QPoint b) {
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
      QMouseEvent ev(type, QPointF(p), QPointF(d.view->mapToGlobal(p)), button, held, Qt::NoModifier);
      QApplication::sendEvent(d.view, &ev);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, a + (b - a) * i / 4, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  };
  QAction* tool = entry(kDrawSegment);
  ASSERT_NE(tool, nullptr);
  tool->trigger();
  ASSERT_EQ(GetCurrentToolId(), kToolSeg);

  struct Case {
    bool orthogonal;
    QPoint from, to;
    bool flatX, flatY;  // the segment's ends share x / y
  };
  const Case cases[] = {
      {true, QPoint(100, 100), QPoint(220, 140), false, true},   // mostly across: horizontal
      {true, QPoint(300, 60), QPoint(330, 180), true, false},    // mostly down: vertical
      {false, QPoint(100, 200), QPoint(220, 240), false, false}, // as dragged
  };
  for (const Case& c : cases) {
    QAction* toggle = entry(kOrthogonalMode);
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(toggle->isCheckable());
    if (toggle->isChecked() != c.orthogonal) {
      toggle->trigger();
      toggle = entry(kOrthogonalMode);
    }
    EXPECT_EQ(toggle->isChecked(), c.orthogonal);
    const std::size_t count = d.Live().size();
    drag(c.from, c.to);
    ASSERT_EQ(d.Live().size(), count + 1) << c.orthogonal;
    auto* seg = static_cast<EPath*>(d.Live().back());
    ASSERT_TRUE(seg->IsPath());
    const CPoint a = seg->m_points.front(), b = seg->m_points.back();
    EXPECT_EQ(a.x == b.x, c.flatX) << c.orthogonal << " " << a.x << "," << a.y << " " << b.x << "," << b.y;
    EXPECT_EQ(a.y == b.y, c.flatY) << c.orthogonal << " " << a.x << "," << a.y << " " << b.x << "," << b.y;
  }
}

}  // namespace

}  // namespace mask_orthogonal_gui_test
