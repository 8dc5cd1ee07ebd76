// Guide lines walked through the drawing window, in French and in English:
// a click on a ruler lays a guide where it was clicked, the guide shows on
// the drawing, the selection tool drags it, a rectangle moved over it snaps
// to it while magnetic guides are on, and "Effacer les ligne guides" takes
// them all away.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

#include "app/shell/app_settings.h"
#include "app/shell/menu_data.h"
#include "app/testing/editing_window.h"

namespace guides_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

constexpr CommandId kSelection = 33089;

struct GuideWindow : EditingWindow {
  using EditingWindow::EditingWindow;
  // Dark pixels down a column of the view (a vertical guide is dotted: about
  // half of them), from y0 to y1.
  int DarkDown(int x, int y0, int y1) {
    const QImage img = Picture();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
  }
};

TEST(GuidesWalk, RulerClickLaysAGuideTheSelectionToolDragsAndShapesSnapTo) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    GuideWindow w(language[0] == 'f' ? "guides_walk_fr" : "guides_walk_en");
    const SView& v = w.view->View();
    const int top = w.Dev(CPoint(0, w.doc->m_pageHeight)).y() + 5;
    const int bottom = w.Dev(CPoint(0, 0)).y() - 5;
    ASSERT_GT(bottom - top, 100);

    // A click on the horizontal ruler above view pixel 300.
    const int x0 = 300;
    const QPoint onRuler(kRulerThickness + x0, w.child->HorizontalRuler()->height() / 2);
    QTest::mouseClick(w.child->HorizontalRuler(), Qt::LeftButton, {}, onRuler);
    QApplication::processEvents();
    ASSERT_EQ(w.child->Guides().Vertical().size(), 1u);
    EXPECT_EQ(w.child->Guides().Vertical()[0].position, v.DevToDocX(x0));
    EXPECT_GT(w.DarkDown(x0, top, bottom), (bottom - top) / 4) << "the guide is drawn on the page";

    // The selection tool drags it 40 pixels right.
    w.Choose(kSelection);
    w.Mouse(QEvent::MouseButtonPress, QPoint(x0, 250), Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) w.Mouse(QEvent::MouseMove, QPoint(x0 + 10 * i, 250), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, QPoint(x0 + 40, 250), Qt::NoButton);
    QApplication::processEvents();
    ASSERT_EQ(w.child->Guides().Vertical().size(), 1u);
    EXPECT_EQ(w.child->Guides().Vertical()[0].position, v.DevToDocX(x0 + 40));
    EXPECT_GT(w.DarkDown(x0 + 40, top, bottom), (bottom - top) / 4) << "the guide is drawn where it was dropped";
    EXPECT_LT(w.DarkDown(x0, top, bottom), 3) << "and no longer where it was";
    EXPECT_TRUE(w.Live().empty()) << "the drag made no shape";

    // A rectangle moved with its right side 10 pixels past the guide (the
    // guide in the outer quarter of its width) snaps back onto it, magnetic
    // guides being on.
    ASSERT_TRUE(Prefs().lineMagnetism);
    EPath* r = w.DrawRectangle(QPoint(150, 200), QPoint(220, 260));
    ASSERT_NE(r, nullptr);
    w.Choose(kSelection);
    w.Click(QPoint(185, 200));
    ASSERT_TRUE(r->IsSelected());
    const CRect before = EditingWindow::Box(r);
    const int right = w.Dev(CPoint(before.right, 0)).x();
    const int by = x0 + 40 + 10 - right;
    w.Drag(QPoint(185, 230), QPoint(185 + by, 230));
    const CRect after = EditingWindow::Box(r);
    EXPECT_NEAR(after.right, w.child->Guides().Vertical()[0].position, v.m_sx) << "snapped to the guide";
    EXPECT_EQ(after.Width(), before.Width());

    // Visualiser > Effacer les ligne guides.
    w.Choose(cmd::kRemoveGuideLines);
    EXPECT_TRUE(w.child->Guides().Vertical().empty());
    EXPECT_LT(w.DarkDown(x0 + 40, top, 190), 3);  // above the rectangle
  }
}

}  // namespace guides_walk_gui_test
