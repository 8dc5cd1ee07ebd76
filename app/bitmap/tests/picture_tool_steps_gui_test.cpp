// Every picture tool taken from the Bitmap menu and used on an imported
// picture with the mouse: the change is one step, Ctrl+Z gives the drawing
// back byte for byte, Ctrl+Y brings the change back, and the change is kept
// through a save and a reopen.  Angles are typed with a decimal comma.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/bitmap/raster_tool_commands.h"
#include "app/bitmap/retouch_commands.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/texts.h"
#include "platform/message.h"
#include "app/testing/picture_window.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_correct_visual.h"
#include "raster/tools/tool_fill_bmp.h"
#include "color/pen_defaults.h"
#include "raster/tools/tool_noir_blanc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace picture_tool_steps_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

using Rows = PictureRows;

// 24 x 16 pixels, no two alike along a row or a column, so that every turn,
// mirror, slant, tone change or softening shows in the pixels.
Rows Gradient() {
  Rows rows(16, std::vector<COLORREF>(24));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) rows[y][x] = RGB(40 + x * 8, 30 + y * 12, (x * 37 + y * 53) % 200 + 20);
  return rows;
}

enum class Gesture { kClick, kTwoClicks, kDrag, kSourceThenDrag };

struct Case {
  CommandId id;
  const char* typed;  // the answer to the angle prompt (decimal comma), or null
  Gesture gesture;
  const char* what;
};

class PictureToolSteps : public ::testing::Test {
 protected:
  void TearDown() override {
    RetouchTool().Close();
    BlackWhiteTool().m_target = nullptr;
    BlackWhiteTool().m_nextIsWhite = 1;
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
};

TEST_F(PictureToolSteps, EachToolIsOneStepUndoneWholeAndKept) {
  const Case cases[] = {
      {cmd::kRotateImage90, nullptr, Gesture::kClick, "90"},
      {cmd::kRotateImage180, nullptr, Gesture::kClick, "180"},
      {cmd::kRotateImage270, nullptr, Gesture::kClick, "270"},
      {cmd::kRotateImageAngle, "33,5", Gesture::kClick, "angle"},
      {cmd::kMirrorImageTopBottom, nullptr, Gesture::kClick, "mirror top bottom"},
      {cmd::kMirrorImageLeftRight, nullptr, Gesture::kClick, "mirror left right"},
      {cmd::kSlantImage, "10,5", Gesture::kClick, "slant"},
      {cmd::kImageBlackWhite, nullptr, Gesture::kTwoClicks, "black and white"},
      {cmd::kImageSoften, nullptr, Gesture::kDrag, "soften"},
      {cmd::kImageRetouch, nullptr, Gesture::kSourceThenDrag, "retouch"},
  };
  for (const char* language : {"fr", "en"})
  for (const Case& c : cases) {
    LanguageForScope scope(language);
    PictureWindow d("picture_steps", Gradient());
    ASSERT_NE(d.image, nullptr) << c.what;
    const Rows start = PixelsOf(d.image);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    d.Choose(c.id);
    QString caption;
    if (c.typed) {
      WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
        caption = dlg->windowTitle();
        dlg->Edit()->setText(QString::fromUtf8(c.typed));
        dlg->accept();
      });
    }
    switch (c.gesture) {
      case Gesture::kClick: d.Click(d.At(0.5, 0.5)); break;
      case Gesture::kTwoClicks:
        d.Click(d.At(0.85, 0.2));  // the white point: a light part
        d.Click(d.At(0.15, 0.8));  // the black point
        break;
      case Gesture::kDrag: d.Drag(d.At(0.2, 0.5), d.At(0.8, 0.5)); break;
      case Gesture::kSourceThenDrag:
        d.Click(d.At(0.2, 0.3));
        d.Drag(d.At(0.5, 0.6), d.At(0.8, 0.7));
        break;
    }
    EXPECT_EQ(d.doc->m_undoStep, steps + 1) << c.what << " " << language;
    if (c.typed) {
      EXPECT_EQ(caption.toStdString(), std::string(language[0] == 'f' ? "Angle désiré" : "Angle ?")) << c.what;
    }
    EBitmap* changed = TopmostLiveImage(*d.doc);
    ASSERT_NE(changed, nullptr) << c.what;
    const Rows after = PixelsOf(changed);
    EXPECT_FALSE(after == start) << c.what;
    // What the screen shows is the changed picture: its middle pixel.
    {
      const COLORREF shown = d.Shown(d.At(0.5, 0.5));
      const Rows& px = after;
      bool found = false;  // the shown colour is one of the picture's
      for (const auto& row : px)
        for (COLORREF p : row) found = found || p == shown;
      EXPECT_TRUE(found) << c.what;
    }
    SetCurrentTool(&d.view->View(), nullptr, kToolSel, TRUE);
    d.UndoRedoUndo(before, c.what);
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    d.RedoSaveAndReopen("steps.ovn");
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == after) << c.what;
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString((d.box.dir / "steps.ovn").string())));
    ASSERT_NE(TopmostLiveImage(reopened), nullptr) << c.what;
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(reopened)) == after) << c.what;
    RetouchTool().Close();
  }
}

}  // namespace

}  // namespace picture_tool_steps_gui_test

namespace picture_tool_steps_gui_test {
namespace {

// Turned or mirrored, a picture shows its pixels where they belong, and a
// point painted under the pointer shows under the pointer.
TEST_F(PictureToolSteps, TurnedOrMirroredThePictureShowsAndTakesPaintUnderThePointer) {
  struct Case {
    CommandId id;
    const char* what;
    // Where the original pixel at (fx, fy) of the old bounds shows, as a
    // fraction of the new bounds.
    double (*nx)(double fx, double fy);
    double (*ny)(double fx, double fy);
  };
  const Case cases[] = {
      {cmd::kMirrorImageLeftRight, "mirror left right", [](double fx, double) { return 1 - fx; },
       [](double, double fy) { return fy; }},
      {cmd::kMirrorImageTopBottom, "mirror top bottom", [](double fx, double) { return fx; },
       [](double, double fy) { return 1 - fy; }},
      {cmd::kRotateImage180, "180", [](double fx, double) { return 1 - fx; }, [](double, double fy) { return 1 - fy; }},
  };
  for (const Case& c : cases) {
    PictureWindow d("picture_points", Gradient());
    ASSERT_NE(d.image, nullptr) << c.what;
    const Rows start = PixelsOf(d.image);
    std::vector<std::pair<double, double>> spots = {{0.1, 0.1}, {0.8, 0.2}, {0.3, 0.7}, {0.9, 0.9}};
    std::vector<COLORREF> before;
    for (auto [fx, fy] : spots) before.push_back(d.Shown(d.At(fx, fy)));
    d.Choose(c.id);
    d.Click(d.At(0.5, 0.5));
    for (std::size_t i = 0; i < spots.size(); ++i) {
      const auto [fx, fy] = spots[i];
      EXPECT_EQ(d.Shown(d.At(c.nx(fx, fy), c.ny(fx, fy))), before[i]) << c.what << " " << fx << "," << fy;
    }
    // A point painted with the paint tool shows where the pointer was.
    const LOGBRUSH brush = CurrentBrush;
    CurrentBrush.lbColor = RGB(255, 255, 255);
    CurrentBrush.lbStyle = BS_SOLID;
    SetCurrentTool(&d.view->View(), nullptr, kToolPaintBmp, TRUE);
    CString name = LoadStringId(kStrPaintPoint);
    name.MakeUpper();
    PaintTool().SetMode(name);
    const QPoint spot = d.At(0.3, 0.3);
    d.Click(spot);
    CurrentBrush = brush;
    PaintTool().SetModeValue(SToolFillBmp::kPolygon);
    EXPECT_EQ(d.Shown(spot), RGB(255, 255, 255)) << c.what;
  }
}

}  // namespace
}  // namespace picture_tool_steps_gui_test

namespace picture_tool_steps_gui_test {
namespace {

TEST_F(PictureToolSteps, TurnedByAnAngleOrSlantedThePictureTakesPaintUnderThePointer) {
  struct Case {
    CommandId id;
    const char* typed;
  };
  for (const Case& c : {Case{cmd::kRotateImageAngle, "30"}, Case{cmd::kSlantImage, "20"}}) {
    PictureWindow d("picture_points_angle", Gradient());
    ASSERT_NE(d.image, nullptr) << c.typed;
    d.Choose(c.id);
    WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
      dlg->Edit()->setText(QString::fromUtf8(c.typed));
      dlg->accept();
    });
    d.Click(d.At(0.5, 0.5));
    const LOGBRUSH brush = CurrentBrush;
    CurrentBrush.lbColor = RGB(255, 255, 255);
    CurrentBrush.lbStyle = BS_SOLID;
    SetCurrentTool(&d.view->View(), nullptr, kToolPaintBmp, TRUE);
    CString name = LoadStringId(kStrPaintPoint);
    name.MakeUpper();
    PaintTool().SetMode(name);
    // The middles of some of the picture's pixels (its edges are left to
    // the rounding of the screen).
    const RasterImage& img = TopmostLiveImage(*d.doc)->m_pImage->m_bitmap;
    const double w = img.Width(), h = img.Height();
    for (auto [i, j] : {std::pair{14, 8}, std::pair{11, 6}, std::pair{17, 9}}) {
      const double fx = (i + 0.5) / w, fy = (j + 0.5) / h;
      const QPoint spot = d.At(fx, fy);
      d.Click(spot);
      EXPECT_EQ(d.Shown(spot), RGB(255, 255, 255)) << c.typed << " " << fx << "," << fy;
    }
    CurrentBrush = brush;
    PaintTool().SetModeValue(SToolFillBmp::kPolygon);
  }
}

}  // namespace
}  // namespace picture_tool_steps_gui_test

namespace picture_tool_steps_gui_test {
namespace {

// An angle that is no number is refused with the program's message and the
// prompt stays; Cancel then leaves the picture and the undo list alone.
TEST_F(PictureToolSteps, AnAngleThatIsNoNumberIsRefusedAndCancelChangesNothing) {
  for (const char* language : {"fr", "en"})
    for (CommandId id : {cmd::kRotateImageAngle, cmd::kSlantImage}) {
      LanguageForScope scope(language);
      PictureWindow d("picture_bad_angle", Gradient());
      ASSERT_NE(d.image, nullptr);
      const auto before = d.doc->StoreToBytes();
      const int steps = d.doc->m_undoStep;
      d.Choose(id);
      ScopedMessageRecorder messages;
      bool stayed = false;
      WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
        dlg->Edit()->setText("12,5,0");
        dlg->accept();
        stayed = dlg->isVisible();
        dlg->Edit()->setText("dix");
        dlg->accept();
        stayed = stayed && dlg->isVisible();
        dlg->reject();
      });
      d.Click(d.At(0.5, 0.5));
      EXPECT_TRUE(stayed) << id << " " << language;
      ASSERT_EQ(messages.Count(), 2u) << id << " " << language;
      EXPECT_EQ(messages.Last().text, LoadStringId(kStrEnterNumber)) << id << " " << language;
      EXPECT_EQ(d.doc->m_undoStep, steps) << id << " " << language;
      EXPECT_TRUE(d.doc->StoreToBytes() == before) << id << " " << language;
    }
}

}  // namespace
}  // namespace picture_tool_steps_gui_test

namespace picture_tool_steps_gui_test {
namespace {

// After each tool's change the screen, as the tool left it, is what a full
// repaint of the drawing shows: no part of the old picture left behind, no
// part of the new one missing.
TEST_F(PictureToolSteps, TheScreenAfterEachToolIsAFullRepaint) {
  const Case cases[] = {
      {cmd::kRotateImage90, nullptr, Gesture::kClick, "90"},
      {cmd::kRotateImage180, nullptr, Gesture::kClick, "180"},
      {cmd::kRotateImage270, nullptr, Gesture::kClick, "270"},
      {cmd::kRotateImageAngle, "33,5", Gesture::kClick, "angle"},
      {cmd::kMirrorImageTopBottom, nullptr, Gesture::kClick, "mirror top bottom"},
      {cmd::kMirrorImageLeftRight, nullptr, Gesture::kClick, "mirror left right"},
      {cmd::kSlantImage, "10,5", Gesture::kClick, "slant"},
      {cmd::kSlantImage, "-20", Gesture::kClick, "slant back"},
      {cmd::kImageBlackWhite, nullptr, Gesture::kTwoClicks, "black and white"},
      {cmd::kImageSoften, nullptr, Gesture::kDrag, "soften"},
      {cmd::kImageRetouch, nullptr, Gesture::kSourceThenDrag, "retouch"},
  };
  for (const Case& c : cases) {
    PictureWindow d("picture_screen", Gradient());
    ASSERT_NE(d.image, nullptr) << c.what;
    d.doc->ClearSelection();  // no selection frame to come with the selection tool
    d.view->View().RemoveTracker();
    d.view->RedrawAll();
    d.Choose(c.id);
    if (c.typed) {
      WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
        dlg->Edit()->setText(QString::fromUtf8(c.typed));
        dlg->accept();
      });
    }
    switch (c.gesture) {
      case Gesture::kClick: d.Click(d.At(0.5, 0.5)); break;
      case Gesture::kTwoClicks:
        d.Click(d.At(0.85, 0.2));
        d.Click(d.At(0.15, 0.8));
        break;
      case Gesture::kDrag: d.Drag(d.At(0.2, 0.5), d.At(0.8, 0.5)); break;
      case Gesture::kSourceThenDrag:
        d.Click(d.At(0.2, 0.3));
        d.Drag(d.At(0.5, 0.6), d.At(0.8, 0.7));
        break;
    }
    // The retouch tools' marks go with their option window, closed with
    // Escape (the selection tool comes back); the other tools leave none.
    if (RetouchTool().Panel()) {
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      for (QWidget* w : QApplication::allWidgets())
        if (auto* panel = qobject_cast<CDlgAdoucir*>(w); panel && panel->isVisible()) {
          QApplication::sendEvent(panel, &esc);
          break;
        }
      QApplication::processEvents();
      EXPECT_EQ(GetCurrentToolId(), kToolSel) << c.what;
    }
    const QImage left = d.view->BackBuffer().copy();
    d.view->RedrawAll();
    const QImage full = d.view->BackBuffer().copy();
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < left.height(); ++y)
      for (int x = 0; x < left.width(); ++x)
        if ((left.pixel(x, y) & 0xFFFFFF) != (full.pixel(x, y) & 0xFFFFFF)) {
          if (!differ) first = QPoint(x, y);
          ++differ;
        }
    EXPECT_EQ(differ, 0) << c.what << " first at " << first.x() << "," << first.y();
  }
}

}  // namespace
}  // namespace picture_tool_steps_gui_test
