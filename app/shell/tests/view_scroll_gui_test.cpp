// The drawing window scrolls as a user expects, in French and in English:
// its two scroll bars move the drawing by the view's scroll steps (an arrow
// click, a drag of the thumb), the rulers follow, and a scroll made another
// way (the wheel) moves the bars with it.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <optional>

#include "app/testing/drawing_window.h"

namespace view_scroll_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

struct ScrollWindow : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  // The scroll bar of the drawing window along an axis, null without one.
  QScrollBar* Bar(Qt::Orientation o) const {
    for (QScrollBar* b : child->findChildren<QScrollBar*>())
      if (b->orientation() == o && b->isVisible()) return b;
    return nullptr;
  }
  // A button of the Zoom bar.
  QAction* ZoomBarButton(CommandId id) const {
    frame->Commands().UpdateAll();
    QToolBar* b = frame->ToolBar(Bar::kZoom);
    if (!b) return nullptr;
    for (QAction* a : b->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  // Where the page's bottom-left corner is drawn, in view pixels.
  QPoint PageCorner() const {
    const CPoint p = view->View().DocToDev(0, 0);
    return {p.x, p.y};
  }
  // Where a ruler writes one of its labels (its tick, in view pixels).
  static std::optional<int> LabelAt(CMyCDialogBar* ruler, const QString& text) {
    ruler->repaint();
    for (const auto& [pos, shown] : ruler->Labels())
      if (shown == text) return pos;
    return std::nullopt;
  }
  // The rulers read the mapping the view draws with, its origin to the
  // fraction of a unit.
  void ExpectRulersOnTheView(const char* after) const {
    const ViewMapping& m = child->View()->Mapping();
    const SView& v = view->View();
    EXPECT_EQ(m.originX, v.OriginX()) << after;
    EXPECT_EQ(m.originY, v.OriginY()) << after;
    EXPECT_EQ(m.scaleX, v.m_sx) << after;
    EXPECT_EQ(m.clientHeight, v.m_flipH) << after;
  }
};

// Arrow clicks and thumb drags on both bars move the drawing by as many
// pixels as the bar moves; the rulers' labels move with it; a wheel notch
// scrolls the view and its bar follows.
TEST(ViewScroll, ScrollBarsMoveTheDrawingAndFollowTheWheel) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    ScrollWindow w(language[0] == 'f' ? "scroll_bars_fr" : "scroll_bars_en");
    QScrollBar* vBar = w.Bar(Qt::Vertical);
    QScrollBar* hBar = w.Bar(Qt::Horizontal);
    ASSERT_NE(vBar, nullptr) << "the drawing window has no vertical scroll bar";
    ASSERT_NE(hBar, nullptr) << "the drawing window has no horizontal scroll bar";
    const SView& v = w.view->View();
    EXPECT_EQ(vBar->value(), v.m_scrollPos.y);
    EXPECT_EQ(hBar->value(), v.m_scrollPos.x);
    EXPECT_GT(vBar->maximum(), vBar->value());
    EXPECT_GT(hBar->maximum(), hBar->value());
    w.ExpectRulersOnTheView("the window opened");

    // One click on the down arrow: the drawing goes up one line.
    const QPoint corner = w.PageCorner();
    const int line = v.m_scrollLine.cy;
    const int vBefore = vBar->value();
    vBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QApplication::processEvents();
    EXPECT_EQ(v.m_scrollPos.y, vBefore + line);
    EXPECT_EQ(vBar->value(), v.m_scrollPos.y);
    EXPECT_EQ(w.PageCorner(), corner - QPoint(0, line));
    w.ExpectRulersOnTheView("the down arrow");

    // The up arrow brings it back.
    vBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QApplication::processEvents();
    EXPECT_EQ(vBar->value(), vBefore);
    EXPECT_EQ(w.PageCorner(), corner);

    // The horizontal thumb dragged 100 pixels left: the drawing and the
    // ruler's "0" go 100 pixels right.
    const std::optional<int> zeroBefore = ScrollWindow::LabelAt(w.child->HorizontalRuler(), "0");
    ASSERT_TRUE(zeroBefore.has_value());
    const int hBefore = hBar->value();
    hBar->setSliderDown(true);
    hBar->setSliderPosition(hBefore - 100);
    hBar->setSliderDown(false);
    QApplication::processEvents();
    EXPECT_EQ(v.m_scrollPos.x, hBefore - 100);
    EXPECT_EQ(hBar->value(), v.m_scrollPos.x);
    EXPECT_EQ(w.PageCorner(), corner + QPoint(100, 0));
    w.ExpectRulersOnTheView("the thumb dragged");
    const std::optional<int> zeroAfter = ScrollWindow::LabelAt(w.child->HorizontalRuler(), "0");
    ASSERT_TRUE(zeroAfter.has_value());
    EXPECT_EQ(*zeroAfter, *zeroBefore + 100);

    // A wheel notch towards the user scrolls down one line; the bar shows it.
    const QPoint at(200, 200);
    QWheelEvent wheel(QPointF(at), QPointF(w.view->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.view, &wheel);
    QApplication::processEvents();
    EXPECT_EQ(v.m_scrollPos.y, vBefore + line);
    EXPECT_EQ(vBar->value(), v.m_scrollPos.y);
    w.ExpectRulersOnTheView("the wheel");

    // A zoom lays the scroll geometry out anew; the bars take it.
    QAction* zoomPage = w.ZoomBarButton(33113);  // Zoom tout avec page
    ASSERT_NE(zoomPage, nullptr);
    zoomPage->trigger();
    QApplication::processEvents();
    EXPECT_EQ(vBar->value(), v.m_scrollPos.y);
    EXPECT_EQ(hBar->value(), v.m_scrollPos.x);
    EXPECT_EQ(w.PageCorner(), corner);
  }
}

}  // namespace view_scroll_gui_test
