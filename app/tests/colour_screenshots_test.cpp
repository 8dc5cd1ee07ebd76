// The palette window and each kind of the gradient editor's preview compared
// with reference pictures. PAVRINO_UPDATE_SCREENSHOTS=1 writes the pictures
// anew (look at them before committing).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <cstdlib>

#include "color/widgets/gradient_editor.h"
#include "app/palette_window.h"
#include "color/widgets/tests/widget_test_support.h"

namespace {

using namespace colortest;

std::filesystem::path Reference(const char* name) { return std::filesystem::path(PAVRINO_TEST_DATA) / name; }

// Pixels whose channels differ by more than 24 from the reference, in
// thousandths of the picture (sizes must match).
int DifferingPerMille(const QImage& a, const QImage& b) {
  // Pictures of different sizes count as wholly different, the highest result there is, and the
  // loops below never read past the edge of the smaller one.
  if (a.size() != b.size()) return 1000;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // The channel that is furthest off decides: a pixel off by 24 in all three channels passes,
      // one off by 25 in red alone counts.
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      differing += d > 24;
    }
  // The multiplication is done in 64 bits so that a large picture cannot overflow it. The division
  // rounds down: in a 100 x 100 picture 59 differing pixels give 5, which still passes, and 60
  // give 6.
  return static_cast<int>(1000LL * differing / (a.width() * a.height()));
}

// Returns void because the ASSERT macros need it; a failed one leaves this function only, not the
// test that called it.
void CompareWithReference(const QImage& shown, const char* name) {
  const std::filesystem::path ref = Reference(name);
  const QImage image = shown.convertToFormat(QImage::Format_RGB32);
  // Only the variable's presence is tested, so even an empty value or 0 rewrites the reference,
  // and nothing is compared in that run.
  if (std::getenv("PAVRINO_UPDATE_SCREENSHOTS")) {
    ASSERT_TRUE(image.save(QString::fromStdString(ref.string())));
    return;
  }
  // A file that is absent or cannot be read gives a null image, which stays null through the
  // conversion and is caught below.
  const QImage want = QImage(QString::fromStdString(ref.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(want.isNull()) << "missing reference " << ref;
  const int off = DifferingPerMille(image, want);
  if (off > 5) image.save(QString::fromStdString((std::filesystem::path(PAVRINO_TEST_OUTPUT) / name).string()));
  EXPECT_LE(off, 5) << name << ": " << off << " per mille of the pixels differ (picture in the test output)";
}

TEST(Screenshots, PaletteWindow) {
  Sandbox box("screenshot_palette");
  box.profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  CurrentBrush.lbColor = RGB(0, 128, 128);
  CurrentPen.lopnColor = RGB(255, 0, 0);
  CDlgColorSetting w;
  w.show();
  QApplication::processEvents();
  CompareWithReference(w.Render(), "palette_window.png");
}

// The name serves both as the sandbox's name and as the reference picture's file name.
void PreviewOf(int kind, int level, int angle, const char* name) {
  Sandbox box(name);
  CColor d;
  d.Stops().m_stops = {{0, RGB(0, 0, 0), 0}, {35, RGB(255, 160, 0), 0}, {70, RGB(0, 90, 200), 0},
                       {100, RGB(255, 255, 255), 0}};
  d.Stops().m_angle = angle;
  d.LevelSlider()->setValue(level);
  d.SetKindIndex(kind);
  CompareWithReference(d.RenderPreview(), name);
}

TEST(Screenshots, LinearPreview) { PreviewOf(0, 0, 30, "preview_linear.png"); }
TEST(Screenshots, RectangularPreview) { PreviewOf(1, 10, 0, "preview_rectangular.png"); }
TEST(Screenshots, CircularPreview) { PreviewOf(2, 20, 0, "preview_circular.png"); }

TEST(Screenshots, TiledImagePreview) {
  Sandbox box("screenshot_image");
  RasterImage img;
  ASSERT_TRUE(img.Create(8, 8, 24));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) img.SetPixelColor(x, y, (x + y) % 2 ? RGB(230, 100, 20) : RGB(40, 50, 70));
  const std::filesystem::path file = box.dir / "checker.bmp";
  ASSERT_TRUE(img.Save(file.string(), "BMP"));
  CColor d;
  d.AttachView(&box.view->View());
  // Stands in for the file dialog, so that OnImport gets the checkerboard's path without anyone
  // choosing it.
  ColorServices().chooseTextureFile = [&](QWidget*, const std::filesystem::path&) -> std::optional<std::filesystem::path> {
    return file;
  };
  d.SetKindIndex(3);
  d.OnImport();
  // Stops here when the import failed, rather than comparing a preview that has no picture in it.
  ASSERT_TRUE(d.ImageLoaded());
  CompareWithReference(d.RenderPreview(), "preview_image.png");
}

}  // namespace
