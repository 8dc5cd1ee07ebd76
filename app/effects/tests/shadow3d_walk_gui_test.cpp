// The shadow, perspective and 3-D rotation tabs walked from the main window
// as a sign maker meets them: shapes and lettering shadowed by the tool and
// its tab, extruded, turned, left half-way, undone, saved and cut.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <string>

#include "app/effects/perspective_page.h"
#include "app/effects/property_sheet.h"
#include "app/effects/rotation3d_panel.h"
#include "app/effects/shadow_page.h"
#include "app/shell/texts.h"
#include "app/testing/effect_window.h"
#include "app/testing/lettering.h"
#include "path/path.h"
#include "elements/shapes/shadow.h"
#include "platform/strings.h"
#include "tools/effects/tool_perspective.h"
#include "tools/effects/tool_rotation3d.h"
#include "tools/effects/tool_shadow.h"
#include "platform/tests/readable_window.h"
#include "app/testing/gui_support.h"
#include "text/text_line.h"
#include "app/cutting/cutting_commands.h"
#include "cutting/widgets/color_cut_dialog.h"

namespace shadow3d_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {
constexpr CommandId kShadow = 33099, kPerspective = 33211, kRotation3d = 33343;

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, mods);
  QApplication::sendEvent(w, &ev);
}
}  // namespace

// The 3-D rotation tab left with a slider turned (for another tab, or the
// sheet closed): its sliders are back at rest, so that the next rotation
// starts from what they show and a slider moved then turns about its own
// axis only.
TEST(ShadowTurnWalk, LeavingTheTurnTabPutsItsSlidersBackAtRest) {
  struct Case {
    const char* how;
    bool closeSheet;
  };
  const Case cases[] = {{"another tab", false}, {"the sheet closed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    EffectWindow w("turn_sliders_rest");
    w.AddSquare(20000, 20000, 10000);
    w.Run(kRotation3d);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CRotation3dPage* page = sheet->Rotation();
    page->Slider(0)->setValue(40);
    page->Slider(3)->setValue(80);
    QApplication::processEvents();
    SToolRotation3d& tool = Rotation3dTool();
    EXPECT_NEAR(tool.m_alpha, 40 * M_PI / 180, 1e-9);
    if (c.closeSheet)
      QTest::keyClick(page, Qt::Key_Escape);
    else
      sheet->Tabs()->setCurrentIndex(CMyPropertySheet::kContourPage);
    QApplication::processEvents();
    EXPECT_FALSE(tool.Previewing());
    EXPECT_EQ(w.Live().size(), 1u);

    w.Run(kRotation3d);
    sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Rotation(), page);
    ASSERT_TRUE(tool.Previewing());
    const int rest[4] = {0, 0, 0, 50};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(page->Slider(i)->value(), rest[i]) << i;
    // The Y slider turns about Y alone: no X turn comes back with it.
    page->Slider(1)->setValue(10);
    QApplication::processEvents();
    EXPECT_EQ(tool.m_alpha, 0.0);
    EXPECT_NEAR(tool.m_beta, 10 * M_PI / 180, 1e-9);
    EXPECT_EQ(tool.m_gamma, 0.0);
    EXPECT_EQ(tool.m_distance, -10000.0) << "the eye at the middle: the width of the square";
  }
}

}  // namespace shadow3d_walk_gui_test
