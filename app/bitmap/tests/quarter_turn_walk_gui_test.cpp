// A picture whose dots per inch differ across and down (a scanner at 100 by
// 200, a fax) turned through the main window by a quarter or a half turn:
// with the Bitmap menu's turns and a click on it, with the transformation
// panel. Its sides swap in the drawing, its resolutions follow them, and the
// real size shown by Bitmap > "Voir à l'écran" (Alt+E) is the picture as it
// lies; undone, redone, saved and opened again, it stays so. Turned at any
// other angle, it does not lean inside its outline.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/bitmap/image_commands.h"
#include "app/bitmap/raster_tool_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/widgets/image_preview.h"
#include "tools/tool.h"
#include "view/file_commands.h"
#include "view/view.h"

namespace quarter_turn_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// 32 by 48 pixels at 100 dots per inch across and 200 down: 0.32 inch wide,
// 0.24 inch high. Red on the left, blue on the right.
constexpr int kWide = 32, kHigh = 48, kAcross = 100, kDown = 200;

bool WriteScan(const fs::path& file) {
  QImage img(kWide, kHigh, QImage::Format_RGB32);
  for (int y = 0; y < kHigh; ++y)
    for (int x = 0; x < kWide; ++x) img.setPixelColor(x, y, x < kWide / 2 ? QColor(220, 30, 30) : QColor(30, 30, 220));
  img.setDotsPerMeterX(static_cast<int>(std::lround(kAcross / 0.0254)));
  img.setDotsPerMeterY(static_cast<int>(std::lround(kDown / 0.0254)));
  return img.save(QString::fromStdString(file.string()));
}

EBitmap* OnlyPicture(RoadWindow& w) {
  EBitmap* found = nullptr;
  int n = 0;
  for (SElem* e : w.Live())
    if (e->IsBitmap()) found = static_cast<EBitmap*>(e), ++n;
  return n == 1 ? found : nullptr;
}

// The size in pixels at which Alt+E shows the selected picture.
std::pair<int, int> ShownAtRealSize(RoadWindow& w) {
  w.Focus();
  w.Choose(kSelectionTool);
  w.Key(Qt::Key_A, Qt::ControlModifier);
  QSize size;
  WhenModal<CPreviewImage>([&](CPreviewImage* d) {
    QApplication::processEvents();
    size = d->Viewer()->Canvas()->size();
    d->reject();
  });
  w.Key(Qt::Key_E, Qt::AltModifier);
  w.Focus();  // the drawing's window active again, as after any dialog
  return {size.width(), size.height()};
}

// Width and height of a box, in document units.
std::pair<int, int> Sides(const CRect& b) { return {b.right - b.left, std::abs(b.bottom - b.top)}; }

STransformDlg* TransformPanel(RoadWindow& w) {
  return dynamic_cast<STransformDlg*>(w.app.MainFrame()->Panel(kMsgTransformPanel));
}

struct Turn {
  const char* what;
  std::function<void(RoadWindow&)> make;
  bool quarter;  // the sides swap
};

void ThroughTheMenu(RoadWindow& w, CommandId id) {
  w.Choose(id);
  const CRect b = w.Box(OnlyPicture(w));
  const CPoint p = w.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  w.Click(QPoint(p.x, p.y));
}

// Bitmap > rotation by an angle, the angle typed when the picture is clicked.
void ThroughTheAngleAsked(RoadWindow& w, const char* angle) {
  WhenModal<SDlgGetReal>([angle](SDlgGetReal* d) {
    d->Edit()->setText(angle);
    d->accept();
  });
  ThroughTheMenu(w, cmd::kRotateImageAngle);
}

// The transformation panel's rotation (or other mode) of the selection by
// the angle typed.
void ThroughThePanel(RoadWindow& w, const char* angle, int mode = STransformDlg::kRotation) {
  w.Choose(kSelectionTool);
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.Choose(cmd::kTransformPosition);
  STransformDlg* p = TransformPanel(w);
  ASSERT_NE(p, nullptr);
  p->Tree()->setCurrentItem(p->Tree()->topLevelItem(0)->child(mode - 1));
  p->AngleEdit()->selectAll();
  QTest::keyClicks(p->AngleEdit(), angle);
  QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
}

// Outils > "Italique": the selected picture's upper right handle dragged
// to the right by a third of the picture's height on the screen (at least 3
// pixels).
void ThroughTheItalicHandle(RoadWindow& w) {
  w.Choose(kSelectionTool);
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.Choose(cmd::kVisualSkew);
  const CRect b = w.Box(OnlyPicture(w));
  const QPoint handle = w.Dev(CPoint(b.right, b.bottom));
  const QPoint foot = w.Dev(CPoint(b.right, b.top));
  const int by = std::max(3, std::abs(foot.y() - handle.y()) / 3);
  w.Drag(handle, handle + QPoint(by, 0));
}

// Outils > "Rotation": a drag about the selection's centre from a point to
// its right to one above it (below it when down), the two almost square to
// each other: a hair short of a quarter turn, 89.9975 degrees, counter-
// clockwise on the screen (clockwise when down). The drag stays inside the
// window, where the pointer can go.
void ThroughTheRotationDrag(RoadWindow& w, bool down) {
  w.Choose(kSelectionTool);
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.Choose(cmd::kVisualRotate);
  const CRect b = w.Box(OnlyPicture(w));
  const QPoint c = w.Dev(CPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2));
  // (150, -1) and (-1, -151): their dot product is 1.
  const QPoint from = c + QPoint(150, down ? 1 : -1), to = c + QPoint(-1, down ? 151 : -151);
  const QRect inside = w.view->rect().adjusted(20, 20, -20, -20);
  ASSERT_TRUE(inside.contains(from) && inside.contains(to)) << c.x() << "," << c.y();
  w.Drag(from, to, 1);
}

}  // namespace

TEST(QuarterTurnWalk, APictureOfUnequalResolutionsTurnedKeepsItsProportions) {
  const std::vector<Turn> turns = {
      {"Bitmap > rotate 90", [](RoadWindow& w) { ThroughTheMenu(w, cmd::kRotateImage90); }, true},
      {"Bitmap > rotate 270", [](RoadWindow& w) { ThroughTheMenu(w, cmd::kRotateImage270); }, true},
      {"Bitmap > rotate 180", [](RoadWindow& w) { ThroughTheMenu(w, cmd::kRotateImage180); }, false},
      {"Bitmap > rotate by an angle, 90 typed", [](RoadWindow& w) { ThroughTheAngleAsked(w, "90"); }, true},
      {"Bitmap > rotate by an angle, -90 typed", [](RoadWindow& w) { ThroughTheAngleAsked(w, "-90"); }, true},
      {"transformation panel, 90", [](RoadWindow& w) { ThroughThePanel(w, "90"); }, true},
      {"transformation panel, -90", [](RoadWindow& w) { ThroughThePanel(w, "-90"); }, true},
      {"transformation panel, 270", [](RoadWindow& w) { ThroughThePanel(w, "270"); }, true},
      {"transformation panel, -270", [](RoadWindow& w) { ThroughThePanel(w, "-270"); }, true},
      {"transformation panel, 180", [](RoadWindow& w) { ThroughThePanel(w, "180"); }, false},
  };
  for (const char* language : {"fr", "en"}) {
    for (const Turn& t : turns) {
      SCOPED_TRACE(std::string(language) + ", " + t.what);
      RoadWindow w("quarter_turn");
      LanguageForScope inLanguage(language);
      ScopedMessageRecorder messages;
      const fs::path file = w.box.dir / "scan.png";
      ASSERT_TRUE(WriteScan(file));
      w.Import(filecmd::kImportImage, file);
      ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
      ASSERT_NE(OnlyPicture(w), nullptr);
      EXPECT_EQ(Sides(w.Box(OnlyPicture(w))), std::pair(3200, 2400));
      EXPECT_EQ(ShownAtRealSize(w), std::pair(kWide, kHigh));

      const int steps = w.doc->m_undoStep;
      t.make(w);
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      EXPECT_EQ(w.doc->m_undoStep, steps + 1);
      const bool panel = std::string(t.what).find("panel") != std::string::npos;
      const bool french = language[0] == 'f';
      EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(),
                panel ? (french ? "&Annule   Rotation\tCtrl+Z" : "&Undo   Rotate\tCtrl+Z")
                      : (french ? "&Annule   Transformation sur l'image\tCtrl+Z" : "&Undo   Bitmap Transformation\tCtrl+Z"));
      EXPECT_TRUE(w.child->Document().IsModified());
      const std::pair<int, int> lies = t.quarter ? std::pair(2400, 3200) : std::pair(3200, 2400);
      const std::pair<int, int> pixels = t.quarter ? std::pair(kHigh, kWide) : std::pair(kWide, kHigh);
      auto expectAsTurned = [&](const char* when) {
        SCOPED_TRACE(when);
        EBitmap* picture = OnlyPicture(w);
        ASSERT_NE(picture, nullptr);
        const RasterImage& img = picture->m_pImage->m_bitmap;
        EXPECT_EQ(std::pair(img.Width(), img.Height()), pixels);
        // Within a ten-thousandth of an inch: the turned corners are truncated.
        EXPECT_NEAR(Sides(w.Box(picture)).first, lies.first, 1);
        EXPECT_NEAR(Sides(w.Box(picture)).second, lies.second, 1);
        // The dots per inch go with the sides they measure.
        EXPECT_EQ(img.XResolution(), t.quarter ? kDown : kAcross);
        EXPECT_EQ(img.YResolution(), t.quarter ? kAcross : kDown);
        EXPECT_EQ(ShownAtRealSize(w), pixels) << "the real size is not the picture's";
      };
      expectAsTurned("turned");

      // Undone: as it came in; redone: turned again.
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
      ASSERT_NE(OnlyPicture(w), nullptr);
      EXPECT_EQ(OnlyPicture(w)->m_pImage->m_bitmap.XResolution(), kAcross);
      EXPECT_EQ(Sides(w.Box(OnlyPicture(w))), std::pair(3200, 2400));
      EXPECT_EQ(ShownAtRealSize(w), std::pair(kWide, kHigh));
      w.Key(Qt::Key_Y, Qt::ControlModifier);
      expectAsTurned("redone");

      w.SaveAndReopen("turned.ovn");
      expectAsTurned("reopened");
      EXPECT_FALSE(w.child->Document().IsModified());

      // "Bitmap > Exporter l'image" of the turned picture (selected above):
      // its pixels as they lie. (The PNG written holds no resolution.)
      const fs::path exported = w.box.dir / "turned.png";
      WhenModal<QFileDialog>([exported](QFileDialog* d) {
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(exported.string()));
        QTest::keyClick(edit, Qt::Key_Return);
      });
      w.Choose(cmd::kExportImagePng);
      w.Focus();
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      const QImage written(QString::fromStdString(exported.string()));
      ASSERT_FALSE(written.isNull());
      EXPECT_EQ(std::pair(written.width(), written.height()), pixels);
    }
  }
}

// Turned at an angle that is no quarter turn, the picture of unequal
// resolutions is turned whole: the rectangle its pixels are painted in is
// the box of its turned outline, not a picture leaning inside it (5700 by
// 2850 in a 3958 square for 45 degrees).
TEST(QuarterTurnWalk, APictureOfUnequalResolutionsTurnedAtAnAngleDoesNotLean) {
  struct Case {
    const char* what;
    std::function<void(RoadWindow&)> make;
    double degrees;
  };
  const Case cases[] = {
      {"transformation panel, 45", [](RoadWindow& w) { ThroughThePanel(w, "45"); }, 45},
      {"Bitmap > rotate by an angle, 30 typed", [](RoadWindow& w) { ThroughTheAngleAsked(w, "30"); }, 30},
      {"Bitmap > rotate by an angle, -120 typed", [](RoadWindow& w) { ThroughTheAngleAsked(w, "-120"); }, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadWindow w("quarter_turn_angle");
    ScopedMessageRecorder messages;
    const fs::path file = w.box.dir / "scan.png";
    ASSERT_TRUE(WriteScan(file));
    w.Import(filecmd::kImportImage, file);
    ASSERT_NE(OnlyPicture(w), nullptr);
    const int steps = w.doc->m_undoStep;
    c.make(w);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    auto expectWhole = [&](const char* when) {
      SCOPED_TRACE(when);
      EBitmap* picture = OnlyPicture(w);
      ASSERT_NE(picture, nullptr);
      // The box of a 0.32 by 0.24 inch picture turned by the angle.
      const double a = c.degrees * 3.14159265358979 / 180;
      const double wide = 3200 * std::fabs(std::cos(a)) + 2400 * std::fabs(std::sin(a));
      const double high = 3200 * std::fabs(std::sin(a)) + 2400 * std::fabs(std::cos(a));
      EXPECT_NEAR(Sides(w.Box(picture)).first, wide, 2);
      EXPECT_NEAR(Sides(w.Box(picture)).second, high, 2);
      // Painted over that box, give or take a pixel (0.005 inch).
      const CRect& painted = picture->m_placement;
      EXPECT_NEAR(painted.right - painted.left, wide, 60);
      EXPECT_NEAR(std::abs(painted.bottom - painted.top), high, 60);
      const RasterImage& img = picture->m_pImage->m_bitmap;
      EXPECT_EQ(img.XResolution(), img.YResolution());
    };
    expectWhole("turned");
    // Undone: the picture as it came in, its resolutions with it; redone.
    w.Focus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(OnlyPicture(w), nullptr);
    const RasterImage& back = OnlyPicture(w)->m_pImage->m_bitmap;
    EXPECT_EQ(std::pair(back.Width(), back.Height()), std::pair(kWide, kHigh));
    EXPECT_EQ(std::pair(back.XResolution(), back.YResolution()), std::pair(kAcross, kDown));
    EXPECT_EQ(Sides(w.Box(OnlyPicture(w))), std::pair(3200, 2400));
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    expectWhole("redone");
    w.SaveAndReopen("turned.ovn");
    expectWhole("reopened");
  }
}

// Slanted, the picture of unequal resolutions leans as its outline does: the
// rectangle its pixels are painted in is as wide as the slanted outline's
// box, not as wide as pixels twice as tall as wide, sheared as they are,
// would make it (4947 instead of 4074 for 20 degrees).
TEST(QuarterTurnWalk, APictureOfUnequalResolutionsSlantedLeansAsItsOutline) {
  struct Case {
    const char* what;
    std::function<void(RoadWindow&)> make;
    const char* undo[2];  // French, English
  };
  auto throughTheSlantTool = [](const char* angle) {
    return [angle](RoadWindow& w) {
      WhenModal<SDlgGetReal>([angle](SDlgGetReal* d) {
        d->Edit()->setText(angle);
        d->accept();
      });
      ThroughTheMenu(w, cmd::kSlantImage);
    };
  };
  const char* picture[2] = {"&Annule   Transformation sur l'image\tCtrl+Z", "&Undo   Bitmap Transformation\tCtrl+Z"};
  const Case cases[] = {
      {"Bitmap > slant, 20 typed", throughTheSlantTool("20"), {picture[0], picture[1]}},
      {"Bitmap > slant, -20,5 typed", throughTheSlantTool("-20,5"), {picture[0], picture[1]}},
      {"transformation panel, italic 20", [](RoadWindow& w) { ThroughThePanel(w, "20", STransformDlg::kItalic); },
       {"&Annule   Italique\tCtrl+Z", "&Undo   Italic\tCtrl+Z"}},
      {"Outils > Italique, handle dragged", ThroughTheItalicHandle,
       {"&Annule   Italique\tCtrl+Z", "&Undo   Italic\tCtrl+Z"}},
  };
  for (const char* language : {"fr", "en"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ", " + c.what);
      RoadWindow w("slant_unequal");
      LanguageForScope inLanguage(language);
      ScopedMessageRecorder messages;
      const fs::path file = w.box.dir / "scan.png";
      ASSERT_TRUE(WriteScan(file));
      w.Import(filecmd::kImportImage, file);
      ASSERT_NE(OnlyPicture(w), nullptr);
      const int steps = w.doc->m_undoStep;
      c.make(w);
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
      EXPECT_EQ(w.doc->m_undoStep, steps + 1);
      EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), c.undo[language[0] == 'f' ? 0 : 1]);
      EXPECT_TRUE(w.child->Document().IsModified());
      auto expectLeaning = [&](const char* when) {
        SCOPED_TRACE(when);
        EBitmap* slanted = OnlyPicture(w);
        ASSERT_NE(slanted, nullptr);
        const std::pair<int, int> outline = Sides(w.Box(slanted));
        EXPECT_GT(outline.first, 3200 + 100) << "not slanted";
        EXPECT_NEAR(outline.second, 2400, 2);
        // Painted over the outline's box, give or take a pixel (0.005 inch).
        const CRect& painted = slanted->m_placement;
        EXPECT_NEAR(painted.right - painted.left, outline.first, 60);
        EXPECT_NEAR(std::abs(painted.bottom - painted.top), 2400, 2);
        const RasterImage& img = slanted->m_pImage->m_bitmap;
        EXPECT_EQ(img.XResolution(), img.YResolution());
        EXPECT_EQ(img.Height(), 48);  // 0.24 inch at 200 dots per inch
      };
      expectLeaning("slanted");
      w.Focus();
      w.Key(Qt::Key_Z, Qt::ControlModifier);
      ASSERT_NE(OnlyPicture(w), nullptr);
      const RasterImage& back = OnlyPicture(w)->m_pImage->m_bitmap;
      EXPECT_EQ(std::pair(back.Width(), back.Height()), std::pair(kWide, kHigh));
      EXPECT_EQ(std::pair(back.XResolution(), back.YResolution()), std::pair(kAcross, kDown));
      EXPECT_EQ(Sides(w.Box(OnlyPicture(w))), std::pair(3200, 2400));
      EXPECT_EQ(Sides(OnlyPicture(w)->m_placement), std::pair(3200, 2400));
      w.Key(Qt::Key_Y, Qt::ControlModifier);
      expectLeaning("redone");
      w.SaveAndReopen("slanted.ovn");
      expectLeaning("reopened");
    }
  }
}

// Turned a hair short of a quarter turn (89.996 degrees typed, a drag of
// the rotation tool that ends just off the vertical), the pixels are given a
// quarter turn, and so is the rectangle they are painted in: not stretched
// to 4800 by 1600.
TEST(QuarterTurnWalk, APictureTurnedAHairShortOfAQuarterTurnKeepsItsProportions) {
  struct Case {
    const char* what;
    std::function<void(RoadWindow&)> make;
  };
  const Case cases[] = {
      {"transformation panel, 89.996", [](RoadWindow& w) { ThroughThePanel(w, "89.996"); }},
      {"transformation panel, 269,996", [](RoadWindow& w) { ThroughThePanel(w, "269,996"); }},
      {"transformation panel, -90.004", [](RoadWindow& w) { ThroughThePanel(w, "-90.004"); }},
      {"Outils > Rotation, dragged up, just short of a quarter turn", [](RoadWindow& w) { ThroughTheRotationDrag(w, false); }},
      {"Outils > Rotation, dragged down, just short of a quarter turn", [](RoadWindow& w) { ThroughTheRotationDrag(w, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadWindow w("quarter_turn_hair");
    ScopedMessageRecorder messages;
    const fs::path file = w.box.dir / "scan.png";
    ASSERT_TRUE(WriteScan(file));
    w.Import(filecmd::kImportImage, file);
    ASSERT_NE(OnlyPicture(w), nullptr);
    const int steps = w.doc->m_undoStep;
    c.make(w);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    auto expectTurned = [&](const char* when) {
      SCOPED_TRACE(when);
      EBitmap* picture = OnlyPicture(w);
      ASSERT_NE(picture, nullptr);
      const RasterImage& img = picture->m_pImage->m_bitmap;
      EXPECT_EQ(std::pair(img.Width(), img.Height()), std::pair(kHigh, kWide));
      EXPECT_EQ(std::pair(img.XResolution(), img.YResolution()), std::pair(kDown, kAcross));
      const std::pair<int, int> outline = Sides(w.Box(picture));
      EXPECT_NEAR(outline.first, 2400, 2);
      EXPECT_NEAR(outline.second, 3200, 2);
      const std::pair<int, int> painted = Sides(picture->m_placement);
      EXPECT_NEAR(painted.first, 2400, 2);
      EXPECT_NEAR(painted.second, 3200, 2);
      EXPECT_EQ(ShownAtRealSize(w), std::pair(kHigh, kWide));
    };
    expectTurned("turned");
    w.Focus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(OnlyPicture(w), nullptr);
    EXPECT_EQ(Sides(OnlyPicture(w)->m_placement), std::pair(3200, 2400));
    EXPECT_EQ(OnlyPicture(w)->m_pImage->m_bitmap.Width(), kWide);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    expectTurned("redone");
    w.SaveAndReopen("turned.ovn");
    expectTurned("reopened");
  }
}

}  // namespace quarter_turn_walk_gui_test
