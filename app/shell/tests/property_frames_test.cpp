// The floating property frames: made once, shown at the top-right corner of
// the drawing, left where they are by a second Show, hidden by their close
// box and found again, passing their activation to the sheet. The effect
// sheet (Outils > Contour) and the special-pen sheet float in them.
#include <gtest/gtest.h>

#include <algorithm>

#include <QPointer>
#include <QPushButton>

#include "app/path/path_tools_commands.h"
#include "app/shell/property_frames.h"
#include "app/effects/property_sheet.h"
#include "path/path.h"
#include "app/testing/drawing_window.h"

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

TEST(PropertyFrames, TheEffectSheetFloatsInItsFrameFromTheMenuAndTheDistortionHidesIt) {
  DrawingWindow d("frames_effect_menu");
  auto* square = new EPath(CRect(10000, 10000, 30000, 30000));
  square->Select(TRUE);
  d.doc->AddElement(square, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  // Outils > Contour: the effect sheet on its contour page, in the frame at
  // the drawing's top-right corner.
  d.Choose(33098);
  CPropertyFrame* frame = PropertyFrame(d.frame);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->isVisible());
  CMyPropertySheet* sheet = PropertySheet(d.frame);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(frame->Sheet(), sheet);
  EXPECT_FALSE(sheet->isWindow());
  EXPECT_EQ(sheet->ActivePage(), CMyPropertySheet::kContourPage);
  const QRect view(d.view->mapToGlobal(QPoint(0, 0)), d.view->size());
  EXPECT_EQ(frame->frameGeometry().right(), view.right());
  EXPECT_EQ(frame->frameGeometry().top(), view.top());
  // The close box hides it: no sheet to talk to until it is shown again,
  // then the same one.
  frame->close();
  QApplication::processEvents();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(PropertySheet(d.frame), nullptr);
  d.Choose(33098);
  EXPECT_EQ(PropertyFrame(d.frame), frame);
  EXPECT_EQ(PropertySheet(d.frame), sheet);
  EXPECT_TRUE(sheet->isVisible());
  // The distortion (Ctrl+K) makes it go.
  d.Choose(33097);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(PropertySheet(d.frame), nullptr);
}

TEST(PropertyFrames, TheSpecialPenSheetFloatsInItsFrameAndComesBackAfterCancel) {
  DrawingWindow d("frames_pen_menu");
  auto* square = new EPath(CRect(10000, 10000, 30000, 30000));
  square->Select(TRUE);
  d.doc->AddElement(square, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Choose(cmd::kEquidistantPoints);
  CPropertyFrame* frame = PenSpecialFrame(d.frame);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  auto* sheet = dynamic_cast<PenSpecial*>(frame->Sheet());
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->isWindow());
  // 220 pixels wide, or as wide as the sheet's tabs need when that is more.
  EXPECT_EQ(frame->width(), std::max(220, sheet->minimumSizeHint().width()));
  // The sheet fits in the frame: its Apply buttons are inside.
  EXPECT_LE(sheet->width(), frame->width());
  const QPoint apply = sheet->ApplyButton(PenSpecial::kPunching)->mapTo(frame, QPoint(0, 0));
  EXPECT_LE(apply.x() + sheet->ApplyButton(PenSpecial::kPunching)->width(), frame->width());
  sheet->findChild<QPushButton*>("cancel")->click();
  QApplication::processEvents();
  EXPECT_FALSE(frame->isVisible());
  d.Choose(cmd::kEquidistantPoints);
  EXPECT_EQ(PenSpecialFrame(d.frame), frame);
  EXPECT_EQ(frame->Sheet(), sheet);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_TRUE(sheet->isVisible());
}
