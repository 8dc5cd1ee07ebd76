// The floating property frames: made once, shown at the top-right corner of
// the drawing, left where they are by a second Show, hidden by their close
// box and found again, passing their activation to the sheet.
#include <gtest/gtest.h>

#include <QPointer>

#include "app/property_frames.h"
#include "drawing_window.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

class Sheet : public QWidget {
 public:
  explicit Sheet(QWidget* parent) : QWidget(parent) { setFixedSize(300, 180); }
  int activations = 0, deactivations = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) ++activations;
    if (e->type() == QEvent::WindowDeactivate) ++deactivations;
    return QWidget::event(e);
  }
};

struct FactoryGuard {
  SheetFactory saved = EffectSheetFactory();
  ~FactoryGuard() { EffectSheetFactory() = saved; }
};

}  // namespace

TEST(PropertyFrames, EffectFrameIsMadeOnceShownAtTheDrawingsCornerAndHiddenByItsCloseBox) {
  DrawingWindow d("frames_effect");
  FactoryGuard guard;
  int made = 0;
  EffectSheetFactory() = [&](QWidget* parent) -> QWidget* {
    ++made;
    return made == 1 ? nullptr : new Sheet(parent);  // the first try fails
  };
  EXPECT_EQ(ShowPropertyFrame(d.frame), nullptr);
  EXPECT_EQ(PropertyFrame(d.frame), nullptr);
  CPropertyFrame* frame = ShowPropertyFrame(d.frame);  // tried again
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->windowFlags() & Qt::Tool);
  EXPECT_EQ(frame->windowTitle(), "TransFormation");
  EXPECT_EQ(frame->size(), QSize(300, 180));  // it wraps the sheet
  const QRect view(d.view->mapToGlobal(QPoint(0, 0)), d.view->size());
  EXPECT_EQ(frame->frameGeometry().right(), view.right());
  EXPECT_EQ(frame->frameGeometry().top(), view.top());
  // A second Show while visible leaves it where the user put it.
  frame->move(frame->pos() - QPoint(100, 0));
  const QPoint moved = frame->pos();
  EXPECT_EQ(ShowPropertyFrame(d.frame), frame);
  EXPECT_EQ(frame->pos(), moved);
  // The close box hides it; the next Show finds the same frame, at the corner.
  QPointer<CPropertyFrame> kept = frame;
  frame->close();
  QApplication::processEvents();
  ASSERT_FALSE(kept.isNull());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(ShowPropertyFrame(d.frame), frame);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(frame->frameGeometry().right(), view.right());
  // Activating the frame activates its sheet.
  auto* sheet = static_cast<Sheet*>(frame->Sheet());
  QWidget other;
  other.resize(50, 50);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_GT(sheet->deactivations, 0);
  const int before = sheet->activations;
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  EXPECT_GT(sheet->activations, before);
  HidePropertyFrame(d.frame);
  EXPECT_FALSE(frame->isVisible());
}

TEST(PropertyFrames, SpecialPenFrameIs220PixelsWideInside) {
  DrawingWindow d("frames_pen");
  CPropertyFrame* frame = ShowPenSpecial(d.frame, [](QWidget* parent) { return new Sheet(parent); });
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width(), 220);
  EXPECT_EQ(PenSpecialFrame(d.frame), frame);
  EXPECT_NE(PropertyFrame(d.frame), frame);
}
