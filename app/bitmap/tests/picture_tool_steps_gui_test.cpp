// Every picture tool taken from the Bitmap menu and used on an imported
// picture with the mouse: the change is one step, Ctrl+Z gives the drawing
// back byte for byte, Ctrl+Y brings the change back, and the change is kept
// through a save and a reopen.  Angles are typed with a decimal comma.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "app/bitmap/raster_tool_commands.h"
#include "app/bitmap/retouch_commands.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/testing/picture_window.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_correct_visual.h"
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

enum class Gesture { kClick, kTwoClicks, kDrag };

struct Case {
  CommandId id;
  const char* typed;  // the answer to the angle prompt, or null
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
  };
  for (const Case& c : cases) {
    PictureWindow d("picture_steps", Gradient());
    ASSERT_NE(d.image, nullptr) << c.what;
    const Rows start = PixelsOf(d.image);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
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
        d.Click(d.At(0.85, 0.2));  // the white point: a light part
        d.Click(d.At(0.15, 0.8));  // the black point
        break;
      case Gesture::kDrag: d.Drag(d.At(0.2, 0.5), d.At(0.8, 0.5)); break;
    }
    EXPECT_EQ(d.doc->m_undoStep, steps + 1) << c.what;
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
