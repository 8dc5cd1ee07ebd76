// What the drawing window shows follows what the user does, in French and in
// English: the selection's outline follows the pointer at every step of a
// move or a resize with the selection tool (in the view's back buffer and on
// the screen); the status bar's size read-out follows every change of the
// selection; the selection box and the rotation frame follow every command
// that changes the bounds; each tool shows its own option bar; the letter
// keys of "Outils > Transformer" open the transformation panel on their
// field.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest/QTest>
#include <cmath>
#include <string>
#include <vector>

#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "elements/display_settings.h"
#include "app/testing/road_window.h"
#include "text/text_line.h"
#include "tools/tool.h"
#include "tools/tool_visual.h"
#include "view/sel_tracker.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kFreehandTool = 33072;
constexpr CommandId kRotationCommand = 33105;
constexpr CommandId kSelectAllCommand = 33090;

using Language = LanguageForScope;  // the language for a test, French again after

struct FollowWindow : RoadWindow {
  using RoadWindow::RoadWindow;
  // The mouse with a button held and keys, as the window receives them.
  void MouseWith(QEvent::Type type, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, mods);
    QApplication::sendEvent(view, &ev);
    QApplication::processEvents();
  }
  // The size read-out of the status bar: height and width, in the unit it
  // names, as it reads; -1 when it does not read so.
  std::pair<double, double> SizeReadOut() const {
    const QString text = frame->PaneText(kPaneSize);
    const auto m = QRegularExpression("^H:([-0-9.]+)\\s+L:([-0-9.]+)\\s+(mm|cm)$").match(text);
    if (!m.hasMatch()) return {-1, -1};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
  }
  // Millimetres or centimetres, as the read-out names its unit.
  double UnitsPerInch() const { return frame->PaneText(kPaneSize).endsWith("cm") ? 2.54 : 25.4; }
  // The height and width (pen included) of the live selected elements in
  // the read-out's unit.
  std::pair<double, double> SelectionSize() const {
    CRect all;
    bool first = true;
    for (SElem* e : Selected()) {
      CRect b;
      e->GetBounds(&b, TRUE);
      b.NormalizeRect();
      if (first)
        all = b;
      else
        all.UnionRect(all, b);
      first = false;
    }
    return {all.Height() / 10000.0 * UnitsPerInch(), all.Width() / 10000.0 * UnitsPerInch()};
  }
  void ExpectReadOutOfSelection(const char* after) {
    const auto shown = SizeReadOut();
    const auto want = SelectionSize();
    EXPECT_NEAR(shown.first, want.first, 0.0015) << after << ": " << frame->PaneText(kPaneSize).toStdString();
    EXPECT_NEAR(shown.second, want.second, 0.0015) << after << ": " << frame->PaneText(kPaneSize).toStdString();
  }
  // How many of the pixels along a device segment (horizontal or vertical)
  // are dark in the image.
  static int DarkAlong(const QImage& image, QPoint a, QPoint b) {
    int n = 0;
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 0; i <= steps; ++i) {
      const QPoint p = a + (b - a) * i / std::max(steps, 1);
      if (!image.rect().contains(p)) continue;
      const QRgb c = image.pixel(p);
      n += qRed(c) + qGreen(c) + qBlue(c) < 3 * 100 ? 1 : 0;
    }
    return n;
  }
  static int LightAlong(const QImage& image, QPoint a, QPoint b) {
    int n = 0;
    const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    for (int i = 0; i <= steps; ++i) {
      const QPoint p = a + (b - a) * i / std::max(steps, 1);
      if (!image.rect().contains(p)) continue;
      const QRgb c = image.pixel(p);
      n += qRed(c) + qGreen(c) + qBlue(c) > 3 * 200 ? 1 : 0;
    }
    return n;
  }
  // The selection's tracker box, in client pixels.
  CRect TrackerBox() const {
    SSelTracker* t = view->View().GetTracker();
    if (!t) return CRect();
    CRect r = t->GetRect();
    r.NormalizeRect();
    return r;
  }
  CRect DeviceBoxOf(const CRect& docBox) {
    CRect d = view->View().DocToDevRect(docBox.left, docBox.top, docBox.right, docBox.bottom);
    d.NormalizeRect();
    return d;
  }
};

// The dotted outline drawn at the box's four sides (corners left out): at
// least a third of each side's pixels dark and a third light, in the back
// buffer and on the screen.
void ExpectOutlineAt(FollowWindow& w, const CRect& box, const std::string& what) {
  const QImage buffer = w.view->BackBuffer();
  const QImage screen = w.view->grab().toImage();
  struct Side {
    const char* name;
    QPoint a, b;
  };
  const Side sides[] = {
      {"left", QPoint(box.left, box.top + 8), QPoint(box.left, box.bottom - 8)},
      {"right", QPoint(box.right, box.top + 8), QPoint(box.right, box.bottom - 8)},
      {"top", QPoint(box.left + 8, box.top), QPoint(box.right - 8, box.top)},
      {"bottom", QPoint(box.left + 8, box.bottom), QPoint(box.right - 8, box.bottom)},
  };
  for (const QImage* image : {&buffer, &screen}) {
    const char* where = image == &buffer ? "in the back buffer" : "on the screen";
    for (const Side& s : sides) {
      const int length = std::max(std::abs(s.b.x() - s.a.x()), std::abs(s.b.y() - s.a.y())) + 1;
      // Within a pixel of where the side lies (rounding of the outline).
      bool shown = false;
      int darkest = 0;
      for (int d = -1; d <= 1 && !shown; ++d) {
        const QPoint off = s.a.x() == s.b.x() ? QPoint(d, 0) : QPoint(0, d);
        const int dark = FollowWindow::DarkAlong(*image, s.a + off, s.b + off);
        const int light = FollowWindow::LightAlong(*image, s.a + off, s.b + off);
        darkest = std::max(darkest, dark);
        shown = dark * 3 >= length && light * 3 >= length;
      }
      EXPECT_TRUE(shown) << what << ", " << s.name << " side " << where << ": " << darkest << " dark of " << length;
    }
  }
}

}  // namespace

// A hollow rectangle selected, then dragged by its inside and, after the
// release, by its bottom-right handle, in four steps each: at every step the
// back buffer and the screen show the rectangle's outline where the pointer
// has taken it; the release moves (or scales) it there in one step each.
TEST(ViewFollow, MoveAndResizeShowTheOutlineAtEveryStepOfTheDrag) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language lang(language);
    FollowWindow w(language[0] == 'f' ? "follow_drag_fr" : "follow_drag_en");
    EPath* shape = w.DrawRectangle(QPoint(150, 200), QPoint(250, 260));
    ASSERT_NE(shape, nullptr);
    w.Choose(kSelectionTool);
    w.Click(QPoint(200, 200));  // on its top side
    ASSERT_EQ(w.Selected(), std::vector<SElem*>{shape});
    const CRect start = w.DeviceBox(shape);
    const int steps = 4;

    // The move: from the middle of the box, 60 pixels right and 40 down.
    const QPoint from((start.left + start.right) / 2, (start.top + start.bottom) / 2);
    const QPoint by(60, 40);
    const int undoBefore = w.doc->m_undoStep;
    w.MouseWith(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
      const QPoint d = by * i / steps;
      w.MouseWith(QEvent::MouseMove, from + d, Qt::LeftButton);
      CRect moved = start;
      moved.OffsetRect(d.x(), d.y());
      ExpectOutlineAt(w, moved, "move, step " + std::to_string(i));
    }
    w.MouseWith(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    CRect moved = start;
    moved.OffsetRect(by.x(), by.y());
    const CRect after = w.DeviceBox(shape);
    EXPECT_NEAR(after.left, moved.left, 1);
    EXPECT_NEAR(after.top, moved.top, 1);
    EXPECT_EQ(w.doc->m_undoStep, undoBefore + 1);
    // The frame round the moved selection, its handles with it.
    const CRect box = w.TrackerBox();
    EXPECT_NEAR(box.left, moved.left, 2);
    EXPECT_NEAR(box.bottom, moved.bottom, 2);

    // The resize: the bottom-right handle 40 pixels right and 30 down, the
    // corner keeping the proportions of the box.
    const QPoint handle(box.right, box.bottom);
    w.MouseWith(QEvent::MouseButtonPress, handle, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
      const QPoint d = QPoint(40, 30) * i / steps;
      w.MouseWith(QEvent::MouseMove, handle + d, Qt::LeftButton);
      const CRect t = w.view->View().GetTracker()->GetRect();
      CRect grown = t;
      grown.NormalizeRect();
      // The outline of the shape (its frame is the tracker's) follows the
      // corner: wider than at the start, as wide as the dragged box.
      EXPECT_GT(grown.Width(), box.Width()) << "step " << i;
      ExpectOutlineAt(w, grown, "resize, step " + std::to_string(i));
    }
    w.MouseWith(QEvent::MouseButtonRelease, handle + QPoint(40, 30), Qt::NoButton);
    EXPECT_GT(w.DeviceBox(shape).Width(), box.Width() + 20);
    EXPECT_EQ(w.doc->m_undoStep, undoBefore + 2);
  }
}

// The size read-out of the status bar reads the selection after a click, a
// marquee, Tab, Undo and Redo, with no pointer move after them.
TEST(ViewFollow, SizeReadOutFollowsEveryChangeOfTheSelection) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language lang(language);
    FollowWindow w(language[0] == 'f' ? "follow_readout_fr" : "follow_readout_en");
    EPath* small = w.DrawRectangle(QPoint(60, 200), QPoint(120, 240));
    EPath* big = w.DrawRectangle(QPoint(260, 60), QPoint(460, 180));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    w.Choose(kSelectionTool);

    w.Click(QPoint(260, 120));  // the big one's left side
    ASSERT_EQ(w.Selected(), std::vector<SElem*>{big});
    w.ExpectReadOutOfSelection("a click on the big one");
    w.Click(QPoint(60, 220));  // the small one's left side
    ASSERT_EQ(w.Selected(), std::vector<SElem*>{small});
    w.ExpectReadOutOfSelection("a click on the small one");

    // A marquee round both.
    w.Click(QPoint(w.view->width() - 10, w.view->height() - 10));
    ASSERT_TRUE(w.Selected().empty());
    EXPECT_EQ(w.SizeReadOut(), std::make_pair(0.0, 0.0)) << w.frame->PaneText(kPaneSize).toStdString();
    w.Drag(QPoint(40, 40), QPoint(480, 260));
    ASSERT_EQ(w.Selected().size(), 2u);
    w.ExpectReadOutOfSelection("a marquee");

    // Tab steps to one element.
    w.Key(Qt::Key_Tab);
    ASSERT_EQ(w.Selected().size(), 1u);
    w.ExpectReadOutOfSelection("Tab");
    SElem* tabbed = w.Selected()[0];

    // A move of it by an arrow key, undone and redone.
    w.Key(Qt::Key_Right);
    w.Key(Qt::Key_Delete);
    ASSERT_TRUE(w.Selected().empty());
    EXPECT_EQ(w.SizeReadOut(), std::make_pair(0.0, 0.0)) << "after Delete";
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(w.Selected(), std::vector<SElem*>{tabbed});
    w.ExpectReadOutOfSelection("Undo");
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(w.Selected().empty());
    EXPECT_EQ(w.SizeReadOut(), std::make_pair(0.0, 0.0)) << "after Redo";
  }
}

// A text selected, then given a taller size in the font window: the
// selection box is drawn round the taller text. A rectangle turned with the
// rotation tool, then the turn undone: the rotation frame goes back round
// the rectangle. The freehand tool shows its bar, the text tool its own and
// not the freehand tool's.
TEST(ViewFollow, SelectionBoxRotationFrameAndOptionBarsFollowTheCommands) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language lang(language);
    FollowWindow w(language[0] == 'f' ? "follow_commands_fr" : "follow_commands_en");
    ETextLine* text = w.TypeText(QPoint(80, 150), "Abc");
    ASSERT_NE(text, nullptr);
    w.Click(w.Dev(CPoint(w.Box(text).left + 200, (w.Box(text).top + w.Box(text).bottom) / 2)));
    ASSERT_EQ(w.Selected().size(), 1u);
    const CRect small = w.TrackerBox();
    ASSERT_FALSE(small.IsRectEmpty());
    w.ChooseFont(true, "DejaVu Sans", "40");
    const CRect grownDoc = w.Box(w.Selected().at(0));
    const CRect grown = w.DeviceBoxOf(grownDoc);
    ASSERT_GT(grown.Height(), small.Height() + 20) << "the font window made the text taller";
    const CRect box = w.TrackerBox();
    EXPECT_NEAR(box.top, grown.top, 2);
    EXPECT_NEAR(box.bottom, grown.bottom, 2);
    EXPECT_NEAR(box.right, grown.right, 2);
    // Its handles are painted there: the bottom-right one is dark.
    w.view->BackBuffer();
    EXPECT_LT(qRed(w.view->BackBuffer().pixel(box.right, box.bottom)), 100);
    w.ExpectReadOutOfSelection("the font change");

    // The rotation.
    EPath* shape = w.DrawRectangle(QPoint(300, 80), QPoint(420, 140));
    ASSERT_NE(shape, nullptr);
    w.Choose(kSelectionTool);
    w.Click(QPoint(360, 80));
    ASSERT_EQ(w.Selected(), std::vector<SElem*>{shape});
    const CRect square = w.Box(shape);
    w.Choose(kRotationCommand);
    ASSERT_EQ(GetCurrentToolId(), kToolVisualTrans);
    const CPoint pivot = VisualTransTool().Pivot();
    const QPoint centre = w.Dev(pivot);
    // A quarter turn dragged round the pivot.
    w.MouseWith(QEvent::MouseButtonPress, centre + QPoint(80, 0), Qt::LeftButton);
    for (int i = 1; i <= 6; ++i) {
      const double a = -M_PI / 4 * i / 6;
      w.MouseWith(QEvent::MouseMove, centre + QPoint(int(80 * std::cos(a)), int(80 * std::sin(a))), Qt::LeftButton);
    }
    w.MouseWith(QEvent::MouseButtonRelease, centre + QPoint(57, -57), Qt::NoButton);
    CRect turned(VisualTransTool().RotationFrame()[0].x, VisualTransTool().RotationFrame()[0].y,
                 VisualTransTool().RotationFrame()[2].x, VisualTransTool().RotationFrame()[2].y);
    turned.NormalizeRect();
    ASSERT_GT(turned.Height(), square.Height() + 1000) << "the turned frame is taller";
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Box(shape), square);
    const CPoint* frame = VisualTransTool().RotationFrame();
    CRect back(frame[0].x, frame[0].y, frame[2].x, frame[2].y);
    back.NormalizeRect();
    EXPECT_EQ(back, square) << "the rotation frame goes back round the rectangle";
    // The frame (drawn in its own tint over the picture) is painted along
    // the rectangle's top side, and no longer along the turned frame's top.
    const CRect shown = w.DeviceBoxOf(square);
    const CRect wide = w.DeviceBoxOf(turned);
    const QImage picture = w.view->BackBuffer();
    auto tinted = [&picture](int y, int from, int to) {
      int n = 0;
      for (int x = from; x <= to; ++x) {
        int best = 0;
        for (int d = -1; d <= 1; ++d) {
          const QRgb c = picture.pixel(x, y + d);
          best = std::max(best, std::abs(qRed(c) - qBlue(c)) > 60 ? 1 : 0);
        }
        n += best;
      }
      return n;
    };
    EXPECT_GE(tinted(shown.top, shown.left + 3, shown.right - 3), (shown.Width() - 6) * 8 / 10);
    EXPECT_EQ(tinted(wide.top, shown.left + 3, shown.right - 3), 0) << "the turned frame is still shown";
    w.Choose(kSelectionTool);

    // The option bars of the freehand and the text tools.
    w.BarButton(Bar::kToolsPalette, kFreehandTool)->trigger();
    QApplication::processEvents();
    QToolBar* freehand = w.frame->ToolBar(Bar::kCurve);
    QToolBar* textBar = w.frame->ToolBar(Bar::kText);
    ASSERT_NE(freehand, nullptr);
    ASSERT_NE(textBar, nullptr);
    EXPECT_TRUE(freehand->isVisible());
    w.BarButton(Bar::kToolsPalette, kTextTool)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(textBar->isVisible());
    EXPECT_FALSE(freehand->isVisible()) << "the freehand bar stays shown with the text tool";
    w.Choose(kSelectionTool);
  }
}

// With a rectangle selected, each letter key of "Outils > Transformer" opens
// the transformation panel in its mode with the focus on its field; the
// value typed there and Return apply it.
TEST(ViewFollow, TransformLetterKeysOpenThePanelOnTheirField) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    Language lang(language);
    FollowWindow w(language[0] == 'f' ? "follow_keys_fr" : "follow_keys_en");
    EPath* shape = w.DrawRectangle(QPoint(100, 100), QPoint(200, 160));
    ASSERT_NE(shape, nullptr);
    w.Choose(kSelectionTool);
    w.Click(QPoint(150, 100));
    ASSERT_EQ(w.Selected(), std::vector<SElem*>{shape});
    struct Row {
      Qt::Key key;
      int mode;
      const char* field;  // "x", "y" or "mirror" (the radio of its reference point)
    };
    const Row rows[] = {
        {Qt::Key_X, STransformDlg::kPosition, "x"}, {Qt::Key_Y, STransformDlg::kPosition, "y"},
        {Qt::Key_C, STransformDlg::kCondense, "x"}, {Qt::Key_M, STransformDlg::kMirror, "mirror"},
        {Qt::Key_H, STransformDlg::kHeight, "y"},   {Qt::Key_L, STransformDlg::kWidth, "x"},
    };
    for (const Row& row : rows) {
      SCOPED_TRACE(QKeySequence(row.key).toString().toStdString());
      w.Focus();
      QTest::keyPress(w.view, row.key);
      QApplication::processEvents();
      if (QWidget* focused = QApplication::focusWidget()) QTest::keyRelease(focused, row.key);
      QApplication::processEvents();
      auto* panel = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
      ASSERT_NE(panel, nullptr) << "the key opened no panel";
      EXPECT_TRUE(panel->isVisible());
      EXPECT_EQ(panel->CurrentMode(), row.mode);
      QWidget* field = std::string(row.field) == "x"   ? static_cast<QWidget*>(panel->XEdit())
                       : std::string(row.field) == "y" ? static_cast<QWidget*>(panel->YEdit())
                                                       : static_cast<QWidget*>(panel->ReferenceRadio(2));
      EXPECT_EQ(panel->focusWidget(), field);
      EXPECT_TRUE(panel->isActiveWindow()) << "the panel takes the keys typed next";
    }
    // "L" and a width of 5 (in the display unit) typed, then Return.
    w.Focus();
    w.Key(Qt::Key_L);
    auto* panel = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
    ASSERT_NE(panel, nullptr);
    panel->XEdit()->selectAll();
    QTest::keyClicks(panel->XEdit(), "5");
    QTest::keyClick(panel->XEdit(), Qt::Key_Return);
    QApplication::processEvents();
    CRect b;
    shape->GetBounds(&b, FALSE);
    b.NormalizeRect();
    EXPECT_NEAR(b.Width() / 10000.0 * w.UnitsPerInch(), 5.0, 0.01);
  }
}
