// The palette window and each kind of the gradient editor's preview: each
// case checks what the picture must show, worked out from the colours and
// the geometry it is given, and compares the whole picture with a reference
// committed in the tree. The test never writes a reference unless
// PAVRINO_UPDATE_SCREENSHOTS=1 asks for it (never set in CI); that run then
// fails, so that the new pictures are looked at before they are committed.
// Text is drawn in DejaVu Sans, the one family the set-up installs.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "color/widgets/gradient_editor.h"
#include "app/colour/palette_window.h"
#include "color/widgets/tests/widget_test_support.h"

namespace {

using namespace colortest;

std::filesystem::path Reference(const char* name) { return std::filesystem::path(PAVRINO_SOURCE_DIR) / "app/colour/tests/data" / name; }

// Pixels whose channels differ by more than 24 from the reference, in
// thousandths of the picture (sizes must match).
int DifferingPerMille(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 1000;
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      differing += d > 24;
    }
  return static_cast<int>(1000LL * differing / (a.width() * a.height()));
}

void CompareWithReference(const QImage& shown, const char* name) {
  const std::filesystem::path ref = Reference(name);
  const QImage image = shown.convertToFormat(QImage::Format_RGB32);
  if (qEnvironmentVariableIntValue("PAVRINO_UPDATE_SCREENSHOTS") == 1) {
    ASSERT_TRUE(image.save(QString::fromStdString(ref.string())));
    ADD_FAILURE() << "wrote the reference " << ref << ": look at it, then run again without PAVRINO_UPDATE_SCREENSHOTS";
    return;
  }
  const QImage want = QImage(QString::fromStdString(ref.string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(want.isNull()) << "missing reference " << ref;
  const int off = DifferingPerMille(image, want);
  if (off > 5) image.save(QString::fromStdString((std::filesystem::path(PAVRINO_TEST_OUTPUT) / name).string()));
  EXPECT_LE(off, 5) << name << ": " << off << " per mille of the pixels differ (picture in the test output)";
}

// The widest channel difference between a pixel and a colour.
int Distance(QRgb p, COLORREF c) {
  return std::max({std::abs(qRed(p) - static_cast<int>(GetRValue(c))), std::abs(qGreen(p) - static_cast<int>(GetGValue(c))),
                   std::abs(qBlue(p) - static_cast<int>(GetBValue(c)))});
}

std::string Rgb(QRgb p) {
  return "(" + std::to_string(qRed(p)) + ", " + std::to_string(qGreen(p)) + ", " + std::to_string(qBlue(p)) + ")";
}

// The text font of a case: the family the set-up installs, 12 pixels (the
// 9 points of the default font at 96 dots an inch), whatever else the
// machine has; the application's font comes back after the case.
class FixedFont {
 public:
  FixedFont() : saved_((App(), QApplication::font())) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    QApplication::setFont(f);
  }
  ~FixedFont() { QApplication::setFont(saved_); }

 private:
  QFont saved_;
};

// ---------------------------------------------------------------- palette window

// The first twelve colours of the built-in palette, in swatch order.
constexpr COLORREF kFirstTwelve[12] = {
    RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 255), RGB(255, 0, 255), RGB(192, 192, 192), RGB(128, 128, 128),
    RGB(0, 128, 128),   RGB(128, 0, 128), RGB(0, 128, 0),   RGB(0, 0, 128),   RGB(255, 255, 0),   RGB(0, 0, 0),
};

TEST(Screenshots, PaletteWindow) {
  FixedFont font;
  Sandbox box("screenshot_palette");
  box.profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  CurrentBrush.lbColor = RGB(0, 128, 128);
  CurrentPen.lopnColor = RGB(255, 0, 0);
  CDlgColorSetting w;
  w.show();
  QApplication::processEvents();
  const QImage shot = w.Render().convertToFormat(QImage::Format_RGB32);
  auto at = [&](QPoint p) { return shot.pixel(p); };

  // The current colours fill their swatches.
  const QRect fill = w.ControlRect(kCtlFillSwatch), outline = w.ControlRect(kCtlOutlineSwatch);
  EXPECT_EQ(Distance(at(fill.center()), RGB(0, 128, 128)), 0) << Rgb(at(fill.center()));
  EXPECT_EQ(Distance(at(outline.center()), RGB(255, 0, 0)), 0) << Rgb(at(outline.center()));
  // The fill is the colour being edited: its swatch is framed three pixels
  // out, red above and to the left, dark red below and to the right; the
  // outline's frame is light grey all round.
  struct Side {
    QPoint (*point)(const QRect&);
    bool lit;  // top or left
  };
  const Side sides[] = {
      {[](const QRect& r) { return QPoint(r.center().x(), r.top() - 3); }, true},
      {[](const QRect& r) { return QPoint(r.left() - 3, r.center().y()); }, true},
      {[](const QRect& r) { return QPoint(r.center().x(), r.bottom() + 3); }, false},
      {[](const QRect& r) { return QPoint(r.right() + 3, r.center().y()); }, false},
  };
  for (const Side& s : sides) {
    const QPoint f = s.point(fill), o = s.point(outline);
    EXPECT_EQ(Distance(at(f), s.lit ? RGB(255, 0, 0) : RGB(128, 0, 0)), 0) << f.x() << "," << f.y() << " " << Rgb(at(f));
    EXPECT_EQ(Distance(at(o), RGB(192, 192, 192)), 0) << o.x() << "," << o.y() << " " << Rgb(at(o));
  }
  // Twelve swatches, each filled with its palette colour; the thirteenth
  // colour (light green) waits for the next group and shows nowhere.
  for (int k = 0; k < 12; ++k) {
    ASSERT_TRUE(w.SlotShown(k)) << k;
    const QRect slot = w.SwatchSlot(k);
    for (const QPoint p : {slot.center(), slot.topLeft() + QPoint(1, 1), slot.bottomRight() - QPoint(1, 1)})
      EXPECT_EQ(Distance(at(p), kFirstTwelve[k]), 0) << "swatch " << k << " " << Rgb(at(p));
  }
  const QRect swatches = w.ControlRect(kCtlSwatchGroup);
  int lightGreen = 0;
  for (int y = swatches.top(); y <= swatches.bottom(); ++y)
    for (int x = swatches.left(); x <= swatches.right(); ++x) lightGreen += Distance(at(QPoint(x, y)), RGB(0, 255, 0)) == 0;
  EXPECT_EQ(lightGreen, 0);
  // The fill colour's components, as red, green and blue.
  const char* components[3] = {"0", "128", "128"};
  const int edits[3] = {kCtlComp1, kCtlComp2, kCtlComp3};
  for (int i = 0; i < 3; ++i) {
    auto* edit = qobject_cast<QLineEdit*>(w.Control(edits[i]));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), components[i]) << i;
  }
  // The pen width, 30 units, is 0.003 inch: 0,00762 cm in a French window.
  auto* width = qobject_cast<QLineEdit*>(w.Control(kCtlWidthEdit));
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->text(), "0,00762");
  // The pen style group's title, in French: the group's frame line is broken
  // over the title's width plus 4, and the title is drawn in black there.
  {
    QFont f = w.font();
    f.setPixelSize(10);
    const int titleWidth = QFontMetrics(f).horizontalAdvance(QString::fromUtf8("Plume style")) + 4;
    ASSERT_GT(QFontMetrics(f).horizontalAdvance(QString::fromUtf8("Plume style")),
              QFontMetrics(f).horizontalAdvance(QString::fromUtf8("Pen style")));
    const QRect group = w.ControlRect(4900);
    const int line = group.top() + 5;
    int gap = 0, dark = 0;
    for (int x = group.left() + 1; x < group.right(); ++x) {
      if (Distance(at(QPoint(x, line)), RGB(128, 128, 128)) != 0) ++gap;
      for (int y = group.top(); y < group.top() + 11; ++y) dark += qGray(at(QPoint(x, y))) < 64;
    }
    EXPECT_EQ(gap, titleWidth);
    EXPECT_GT(dark, 20);
  }
  CompareWithReference(shot, "palette_window.png");
}

// ---------------------------------------------------------------- gradient previews

// The stops every geometric preview is given: black at 0, orange at 35, blue
// at 70, white at 100.
struct Stop {
  double position;
  int r, g, b;
};
constexpr Stop kStops[] = {{0, 0, 0, 0}, {35, 255, 160, 0}, {70, 0, 90, 200}, {100, 255, 255, 255}};

CColor& Editor(CColor& d, int kind, int level, int angle) {
  d.Stops().m_stops = {{0, RGB(0, 0, 0), 0}, {35, RGB(255, 160, 0), 0}, {70, RGB(0, 90, 200), 0},
                       {100, RGB(255, 255, 255), 0}};
  d.Stops().m_angle = angle;
  d.LevelSlider()->setValue(level);
  d.SetKindIndex(kind);
  return d;
}

// The colour of the gradient at a position (percent), mixed straight between
// the two stops around it.
COLORREF Mix(double p) {
  p = std::clamp(p, 0.0, 100.0);
  for (std::size_t i = 0; i + 1 < std::size(kStops); ++i) {
    const Stop &a = kStops[i], &b = kStops[i + 1];
    if (p > b.position) continue;
    const double t = (p - a.position) / (b.position - a.position);
    return RGB(static_cast<int>(std::lround(a.r + t * (b.r - a.r))), static_cast<int>(std::lround(a.g + t * (b.g - a.g))),
               static_cast<int>(std::lround(a.b + t * (b.b - a.b))));
  }
  return RGB(255, 255, 255);
}

// Which band (0: black to orange, 1: orange to blue, 2: blue to white) a
// pixel's colour lies on, within a tolerance in each channel; -1 for none.
int BandOf(QRgb pixel, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    const Stop &a = kStops[i], &b = kStops[i + 1];
    for (int step = 0; step <= 256; ++step) {
      const double t = step / 256.0;
      if (Distance(pixel, RGB(static_cast<int>(a.r + t * (b.r - a.r)), static_cast<int>(a.g + t * (b.g - a.g)),
                              static_cast<int>(a.b + t * (b.b - a.b)))) <= tolerance)
        return i;
    }
  }
  return -1;
}

constexpr COLORREF kBackground = RGB(236, 233, 216);  // the dialog's face, where nothing is painted

// Every pixel is a colour of one of the three bands, or, outside the
// painted shapes, the dialog's face; returns the face pixels.
std::vector<QPoint> ExpectOnlyBandColours(const QImage& shot) {
  std::vector<QPoint> face;
  int stray = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (Distance(p, kBackground) == 0) {
        face.emplace_back(x, y);
      } else if (BandOf(p, 3) < 0) {
        if (++stray <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " " << Rgb(p) << " is no colour of the gradient";
      }
    }
  EXPECT_EQ(stray, 0);
  return face;
}

TEST(Screenshots, LinearPreview) {
  FixedFont font;
  Sandbox box("preview_linear");
  CColor d;
  const QImage shot = Editor(d, 0, 0, 30).RenderPreview().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(231, 86));  // 154 x 53 dialog units
  // The lines cover the preview; at most a pixel of a corner is left out.
  for (const QPoint p : ExpectOnlyBandColours(shot))
    EXPECT_TRUE((p.x() <= 1 || p.x() >= 229) && (p.y() <= 1 || p.y() >= 84)) << p.x() << "," << p.y();
  // At level 0 the gradient is smooth: each pixel shows the colour of its
  // position along the axis, which is turned 30 degrees clockwise on the
  // screen. The axis spans the box around the turned preview,
  // 231 cos 30 + 86 sin 30 = 243.05 pixels wide, centred on the preview's
  // centre (position 50).
  const double a = 30 * 3.14159265358979323846 / 180;
  const double span = 231 * std::cos(a) + 86 * std::sin(a);
  int checked = 0;
  for (int y = 4; y < 86; y += 13)
    for (int x = 4; x < 231; x += 13) {
      const double along = (x + 0.5 - 115.5) * std::cos(a) + (y + 0.5 - 43) * std::sin(a);
      const COLORREF want = Mix(50 + 100 * along / span);
      const QRgb got = shot.pixel(x, y);
      EXPECT_LE(Distance(got, want), 10) << x << "," << y << " shows " << Rgb(got) << " for " << GetRValue(want)
                                          << ", " << GetGValue(want) << ", " << GetBValue(want);
      ++checked;
    }
  EXPECT_EQ(checked, 126);
  // The centre is half way from orange to blue: 15 / 35 of the way. Lines
  // two pixels wide a quarter of a pixel apart, ends cut to whole pixels:
  // a pixel shows a line up to two pixels further along, three units of red
  // a pixel here.
  EXPECT_LE(Distance(shot.pixel(115, 43), RGB(146, 130, 86)), 10) << Rgb(shot.pixel(115, 43));
  CompareWithReference(shot, "preview_linear.png");
}

TEST(Screenshots, RectangularPreview) {
  FixedFont font;
  Sandbox box("preview_rectangular");
  CColor d;
  const QImage shot = Editor(d, 1, 10, 0).RenderPreview().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(231, 86));
  for (const QPoint p : ExpectOnlyBandColours(shot))
    EXPECT_TRUE((p.x() <= 3 || p.x() >= 227) && (p.y() <= 3 || p.y() >= 82)) << "only the outer corners are left";
  // The black-to-orange band lies between the outer edge and the rectangle
  // inset by 231 x 35 / 200 = 40 and 86 x 35 / 200 = 15 pixels (cut to whole
  // pixels); its ramp holds trunc(|(255, 160, 0)|) + 1 = 302 colours. At
  // level 10 of 50 the outlines are w = 42.72 x (1 / 302 + 0.2 x 301 / 302)
  // = 8.66 apart along the corner's diagonal (pens 10 wide), that is 8.1
  // pixels across and 3.04 down, the first half a step in, each
  // 1 + 301 x 0.2 = 61.2 colours further. The first (black) outline stays
  // on the left and right sides; on the top and bottom the second one,
  // 3 pixels further in, covers it: colour 61, (255 x 61 / 301,
  // 160 x 61 / 301, 0) in integers.
  for (const QPoint p : {QPoint(2, 43), QPoint(228, 43)})
    EXPECT_EQ(Distance(shot.pixel(p), RGB(0, 0, 0)), 0) << p.x() << "," << p.y() << " " << Rgb(shot.pixel(p));
  for (const QPoint p : {QPoint(115, 1), QPoint(115, 84)})
    EXPECT_EQ(Distance(shot.pixel(p), RGB(51, 32, 0)), 0) << p.x() << "," << p.y() << " " << Rgb(shot.pixel(p));
  // At level 10 of 50 the blue-to-white band (a ramp of 309 colours) takes
  // five outlines, each 1 + 308 x 10 / 50 = 62.6 colours further; the last,
  // colour 250, covers the centre: 250 x 255 / 308, 90 + 250 x 165 / 308,
  // 200 + 250 x 55 / 308 in integers.
  EXPECT_LE(Distance(shot.pixel(115, 43), RGB(206, 223, 244)), 2) << Rgb(shot.pixel(115, 43));
  // From the left edge to the centre the bands come in the stops' order.
  int last = 0;
  for (int x = 1; x <= 115; ++x) {
    const int band = BandOf(shot.pixel(x, 43), 3);
    ASSERT_GE(band, last) << x;
    last = band;
  }
  EXPECT_EQ(last, 2);
  CompareWithReference(shot, "preview_rectangular.png");
}

TEST(Screenshots, CircularPreview) {
  FixedFont font;
  Sandbox box("preview_circular");
  CColor d;
  const QImage shot = Editor(d, 2, 20, 0).RenderPreview().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(231, 86));
  ExpectOnlyBandColours(shot);
  // At level 20 of 50 the colour steps by 40 % of the ramp at least, so the
  // innermost rings reach the end of the last ramp: the centre is white.
  EXPECT_EQ(Distance(shot.pixel(115, 43), RGB(255, 255, 255)), 0) << Rgb(shot.pixel(115, 43));
  // Rings about the centre: from the edges to the centre the bands come in
  // the stops' order, the same way along the four half axes.
  struct Ray {
    QPoint from;
    QPoint step;
    int steps;
  };
  for (const Ray& r : {Ray{QPoint(0, 43), QPoint(1, 0), 115}, Ray{QPoint(230, 43), QPoint(-1, 0), 115},
                       Ray{QPoint(115, 0), QPoint(0, 1), 43}, Ray{QPoint(115, 85), QPoint(0, -1), 42}}) {
    int last = 0;
    for (int i = 0; i <= r.steps; ++i) {
      const QPoint p = r.from + r.step * i;
      const int band = BandOf(shot.pixel(p), 3);
      ASSERT_GE(band, last) << p.x() << "," << p.y();
      last = band;
    }
    EXPECT_EQ(last, 2);
  }
  // Points at the same distance from the centre share their colour.
  int same = 0;
  for (int dd = 0; dd < 40; ++dd) {
    const QRgb c[4] = {shot.pixel(115 - dd, 43), shot.pixel(115 + dd, 43), shot.pixel(115, 43 - dd),
                       shot.pixel(115, 43 + dd)};
    same += Distance(c[0], RGB(qRed(c[1]), qGreen(c[1]), qBlue(c[1]))) <= 8 &&
            Distance(c[0], RGB(qRed(c[2]), qGreen(c[2]), qBlue(c[2]))) <= 8 &&
            Distance(c[0], RGB(qRed(c[3]), qGreen(c[3]), qBlue(c[3]))) <= 8;
  }
  EXPECT_GE(same, 36) << "of 40 distances";
  CompareWithReference(shot, "preview_circular.png");
}

TEST(Screenshots, TiledImagePreview) {
  FixedFont font;
  Sandbox box("screenshot_image");
  constexpr COLORREF kDark = RGB(40, 50, 70), kOrange = RGB(230, 100, 20);
  RasterImage img;
  ASSERT_TRUE(img.Create(8, 8, 24));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) img.SetPixelColor(x, y, (x + y) % 2 ? kOrange : kDark);
  const std::filesystem::path file = box.dir / "checker.bmp";
  ASSERT_TRUE(img.Save(file.string(), "BMP"));
  CColor d;
  d.AttachView(&box.view->View());
  ColorServices().chooseTextureFile = [&](QWidget*, const std::filesystem::path&) -> std::optional<std::filesystem::path> {
    return file;
  };
  d.SetKindIndex(3);
  d.OnImport();
  ASSERT_TRUE(d.ImageLoaded());
  const QImage shot = d.RenderPreview().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(231, 86));
  // Tiled: four by four copies, each cell a quarter of 231 x 86
  // (57.75 x 21.5, cut to whole pixels), each holding the 8 x 8 checker, its
  // top-left square dark. The middle of every square shows its colour.
  int squares = 0;
  for (int cy = 0; cy < 4; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      const int left = static_cast<int>(cx * 57.75), right = static_cast<int>((cx + 1) * 57.75);
      const int top = static_cast<int>(cy * 21.5), bottom = static_cast<int>((cy + 1) * 21.5);
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
          const QPoint p(left + static_cast<int>((i + 0.5) * (right - left) / 8),
                         top + static_cast<int>((j + 0.5) * (bottom - top) / 8));
          const COLORREF want = (i + j) % 2 ? kOrange : kDark;
          EXPECT_LE(Distance(shot.pixel(p), want), 2) << "cell " << cx << "," << cy << " square " << i << "," << j
                                                       << " at " << p.x() << "," << p.y() << " " << Rgb(shot.pixel(p));
          ++squares;
        }
    }
  EXPECT_EQ(squares, 1024);
  CompareWithReference(shot, "preview_image.png");
}

}  // namespace
