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

// The transformation panel's rotation of the selection by the angle typed.
void ThroughThePanel(RoadWindow& w, const char* angle) {
  w.Choose(kSelectionTool);
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.Choose(cmd::kTransformPosition);
  STransformDlg* p = TransformPanel(w);
  ASSERT_NE(p, nullptr);
  p->Tree()->setCurrentItem(p->Tree()->topLevelItem(0)->child(STransformDlg::kRotation - 1));
  p->AngleEdit()->selectAll();
  QTest::keyClicks(p->AngleEdit(), angle);
  QTest::mouseClick(p->ApplyButton(), Qt::LeftButton);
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

}  // namespace quarter_turn_walk_gui_test
