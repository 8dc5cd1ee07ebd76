#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gfx/graphics.h"
#include "platform/gfx/qt_surface.h"
#include "test_util.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace graphics_test {

using namespace gdiplus;

namespace {

bool near(COLORREF a, COLORREF b, int tol) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

// Document units (y up) mapped like a view: x' = x / 2 + 10, y' = 110 - y / 2.
Matrix viewMatrix() { return Matrix(0.5f, 0.0f, 0.0f, -0.5f, 10.0f, 110.0f); }

TEST(Graphics, FilledPathLandsWhereTheWorldTransformPutsIt) {
  QImage img = makeImage(120, 120, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  Matrix m = viewMatrix();
  ASSERT_EQ(g.SetWorldTransform(&m), Status::Ok);
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  GraphicsPath path;
  path.AddRectangle(RectF{20, 40, 100, 60});  // document x 20..120, y 40..100
  SolidBrush brush(FromCOLORREF(RGB(0, 0, 255)));
  ASSERT_EQ(g.FillPath(&brush, &path), Status::Ok);
  // Device: x 20..70, y 60..90.
  struct Case { int x, y; bool blue; } cases[] = {
      {21, 61, true}, {68, 88, true}, {45, 75, true}, {18, 75, false}, {72, 75, false}, {45, 58, false}, {45, 92, false}};
  for (const auto& c : cases)
    EXPECT_EQ(near(px(img, c.x, c.y), RGB(0, 0, 255), 8), c.blue) << c.x << "," << c.y;
}

TEST(Graphics, AntiAliasingBlendsEdgesAndCanBeTurnedOff) {
  for (bool aa : {true, false}) {
    QImage img = makeImage(60, 60, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    Graphics g(dc.get());
    g.SetSmoothingMode(aa ? SmoothingModeAntiAlias : SmoothingModeNone);
    GraphicsPath path;
    path.AddEllipse(5.3f, 5.3f, 47.1f, 47.1f);
    SolidBrush black(MakeARGB(255, 0, 0, 0));
    g.FillPath(&black, &path);
    int partial = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        const COLORREF c = px(img, x, y);
        partial += c != RGB(0, 0, 0) && c != RGB(255, 255, 255);
      }
    if (aa) EXPECT_GT(partial, 20);
    else EXPECT_EQ(partial, 0);
    EXPECT_EQ(px(img, 29, 29), RGB(0, 0, 0));
    EXPECT_EQ(px(img, 2, 2), RGB(255, 255, 255));
  }
}

TEST(Graphics, ArcAnglesRunClockwiseOnTheDevice) {
  struct Case {
    float start, sweep;
    PointF first, last;
  } cases[] = {
      {0, 90, {100, 50}, {50, 100}},    // east to south (y down)
      {0, -90, {100, 50}, {50, 0}},     // east to north
      {180, 90, {0, 50}, {50, 0}},      // west to north
      {90, 180, {50, 100}, {50, 0}},    // south through west to north
  };
  for (const auto& c : cases) {
    GraphicsPath p;
    ASSERT_EQ(p.AddArc(0, 0, 100, 100, c.start, c.sweep), Status::Ok);
    const auto& pts = p.Points();
    ASSERT_GE(pts.size(), 4u);
    EXPECT_NEAR(pts.front().X, c.first.X, 1e-3) << c.start << "/" << c.sweep;
    EXPECT_NEAR(pts.front().Y, c.first.Y, 1e-3) << c.start << "/" << c.sweep;
    EXPECT_NEAR(pts.back().X, c.last.X, 1e-3) << c.start << "/" << c.sweep;
    EXPECT_NEAR(pts.back().Y, c.last.Y, 1e-3) << c.start << "/" << c.sweep;
  }
  // On an ellipse the angle is that of the ray from the centre.
  GraphicsPath e;
  e.AddArc(0, 0, 200, 100, 0, 45);
  const PointF end = e.Points().back();
  EXPECT_NEAR(end.X - 100, end.Y - 50, 1e-2);
}

TEST(Graphics, ArcPathIsDrawnOnTheExpectedSide) {
  QImage img = makeImage(110, 110, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  GraphicsPath p;
  p.AddArc(5, 5, 100, 100, 0, 90);
  Pen pen(MakeARGB(255, 0, 0, 0), 3);
  g.DrawPath(&pen, &p);
  EXPECT_TRUE(near(px(img, 90, 90), RGB(0, 0, 0), 100)) << "south-east quarter drawn";
  EXPECT_EQ(px(img, 90, 20), RGB(255, 255, 255)) << "north-east quarter empty";
}

TEST(Graphics, PenCapsJoinsAndDashes) {
  struct Case {
    LineCap cap;
    int firstX;  // first dark column of a horizontal line from x 20 to 80, width 10
  } cases[] = {{LineCapFlat, 20}, {LineCapSquare, 15}, {LineCapRound, 15}};
  for (const auto& c : cases) {
    QImage img = makeImage(100, 40, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    Graphics g(dc.get());
    Pen pen(MakeARGB(255, 0, 0, 0), 10);
    pen.SetStartCap(c.cap);
    pen.SetEndCap(c.cap);
    g.DrawLine(&pen, 20, 20, 80, 20);
    int first = -1;
    for (int x = 0; x < 100 && first < 0; ++x)
      if (px(img, x, 20) != RGB(255, 255, 255)) first = x;
    EXPECT_NEAR(first, c.firstX, 1) << "cap " << c.cap;
    if (c.cap == LineCapRound) {
      EXPECT_EQ(px(img, 15, 15), RGB(255, 255, 255)) << "round corner stays empty";
    }
    if (c.cap == LineCapSquare) {
      EXPECT_NE(px(img, 16, 16), RGB(255, 255, 255));
    }
  }
  QImage dashed = makeImage(100, 20, RGB(255, 255, 255));
  auto dc = CreateImageDC(&dashed);
  Graphics g(dc.get());
  Pen pen(MakeARGB(255, 0, 0, 0), 2);
  pen.SetDashStyle(DashStyleDash);
  g.DrawLine(&pen, 0, 10, 100, 10);
  int dark = 0;
  for (int x = 0; x < 100; ++x) dark += px(dashed, x, 10) != RGB(255, 255, 255);
  EXPECT_GT(dark, 40);
  EXPECT_LT(dark, 90) << "dashes leave gaps";
}

TEST(Graphics, ClipIntersectsWithPreviousClipAndContextClip) {
  QImage img = makeImage(50, 50, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  dc->IntersectClipRect(0, 0, 40, 50);
  Graphics g(dc.get());
  g.SetClip(RectF{10, 10, 35, 35});
  g.SetClip(RectF{0, 20, 50, 30}, CombineModeIntersect);
  SolidBrush red(FromCOLORREF(RGB(255, 0, 0)));
  g.FillRectangle(&red, RectF{0, 0, 50, 50});
  EXPECT_EQ(px(img, 30, 30), RGB(255, 0, 0));
  EXPECT_EQ(px(img, 30, 15), RGB(255, 255, 255)) << "outside the second clip";
  EXPECT_EQ(px(img, 5, 30), RGB(255, 255, 255)) << "outside the first clip";
  EXPECT_EQ(px(img, 42, 30), RGB(255, 255, 255)) << "outside the context's clip";
}

TEST(Graphics, BadArgumentsGiveStatusesAndDrawNothing) {
  QImage img = makeImage(10, 10, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  EXPECT_EQ(g.FillPath(nullptr, nullptr), Status::InvalidParameter);
  EXPECT_EQ(g.GetLastStatus(), Status::InvalidParameter);
  GraphicsPath p;
  EXPECT_EQ(p.AddArc(0, 0, 0, 10, 0, 90), Status::InvalidParameter);
  EXPECT_EQ(p.AddBeziers(nullptr, 4), Status::InvalidParameter);
  EXPECT_EQ(p.GetPointCount(), 0);
  Graphics none(nullptr);
  SolidBrush b(0xFF000000);
  EXPECT_EQ(none.FillPath(&b, &p), Status::InvalidParameter);
  EXPECT_EQ(countDiff(img, makeImage(10, 10, RGB(255, 255, 255))), 0);
}

TEST(Graphics, PathFiguresConnectAndClose) {
  GraphicsPath p;
  p.AddLine(0, 0, 10, 0);
  p.AddLine(10, 10, 0, 10);  // joins the open figure with a line
  p.CloseFigure();
  p.AddLine(50, 50, 60, 60);  // new figure after a close
  const auto& t = p.Types();
  ASSERT_EQ(p.GetPointCount(), 6);
  EXPECT_EQ(t[0], PathPointTypeStart);
  EXPECT_EQ(t[2], PathPointTypeLine);
  EXPECT_EQ(t[3] & PathPointTypeCloseSubpath, PathPointTypeCloseSubpath);
  EXPECT_EQ(t[4], PathPointTypeStart);
  RectF b;
  p.GetBounds(&b);
  EXPECT_FLOAT_EQ(b.Width, 60);
  EXPECT_FLOAT_EQ(b.Height, 60);
}

}  // namespace

namespace {

TEST(Graphics, RegionClipIsTakenThroughTheWorldTransform) {
  QImage img = makeImage(120, 120, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  Matrix m = viewMatrix();
  g.SetWorldTransform(&m);
  GraphicsPath circle;
  circle.AddEllipse(40, 40, 120, 120);  // document centre (100, 100), radius 60
  gdiplus::Region region(&circle);
  ASSERT_EQ(g.SetClip(&region, CombineModeIntersect), Status::Ok);
  SolidBrush green(FromCOLORREF(RGB(0, 255, 0)));
  GraphicsPath all;
  all.AddRectangle(RectF{0, 0, 220, 220});
  g.FillPath(&green, &all);
  // Device centre (60, 60), radius 30.
  EXPECT_EQ(px(img, 60, 60), RGB(0, 255, 0));
  EXPECT_EQ(px(img, 60, 85), RGB(0, 255, 0));
  EXPECT_EQ(px(img, 60, 95), RGB(255, 255, 255));
  EXPECT_EQ(px(img, 35, 35), RGB(255, 255, 255)) << "corner of the circle's box";
  gdiplus::Region empty;
  g.SetClip(&empty);
  SolidBrush red(FromCOLORREF(RGB(255, 0, 0)));
  g.FillPath(&red, &all);
  EXPECT_EQ(px(img, 60, 60), RGB(0, 255, 0)) << "an empty region clips everything";
}

}  // namespace

namespace {

TEST(Graphics, DashesStayFlatWhileTheLineEndsTakeTheirCaps) {
  QImage img = makeImage(220, 40, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  Pen pen(MakeARGB(255, 0, 0, 0), 10);
  pen.SetDashStyle(DashStyleDash);  // dashes of 4 widths, gaps of 2
  pen.SetStartCap(LineCapRound);
  pen.SetEndCap(LineCapSquare);
  pen.SetDashCap(DashCapFlat);
  g.DrawLine(&pen, 20, 20, 200, 20);
  EXPECT_NE(px(img, 17, 20), RGB(255, 255, 255)) << "round start cap";
  EXPECT_EQ(px(img, 15, 16), RGB(255, 255, 255)) << "round, not square";
  EXPECT_EQ(px(img, 64, 20), RGB(255, 255, 255)) << "first dash ends flat at 60";
  EXPECT_NE(px(img, 40, 20), RGB(255, 255, 255));
  EXPECT_NE(px(img, 203, 16), RGB(255, 255, 255)) << "square end cap";
}

TEST(Graphics, HairlinesStayVisibleWhenZoomedOut) {
  QImage img = makeImage(100, 20, RGB(255, 255, 255));
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  Matrix m(0.01f, 0, 0, 0.01f, 0, 0);  // 100 units per pixel
  g.SetWorldTransform(&m);
  Pen pen(MakeARGB(255, 0, 0, 0), 1);
  g.DrawLine(&pen, 500, 1050, 9500, 1050);
  int dark = 0;
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 20; ++y) dark += px(img, x, y) != RGB(255, 255, 255);
  EXPECT_GE(dark, 85);
}

}  // namespace

// Shapes lying just beyond the image whose pen, caps, miters or smoothing
// still reach into it: a small image must show exactly the pixels that the
// same corner of a large image shows.
TEST(Graphics, ShapesJustOutsideTheImageStillPaintWhatReachesIn) {
  struct Case {
    const char* name;
    float width;  // 0: fill only
    LineCap cap;
    LineJoin join;
    bool scaled;  // world scale 0.5 (pen width in world units)
    std::vector<PointF> pts;
    bool closed;
  } cases[] = {
      {"thick vertical line", 12, LineCapFlat, LineJoinMiter, false, {{45, 5}, {45, 35}}, false},
      {"round cap", 8, LineCapRound, LineJoinRound, false, {{43, 20}, {70, 20}}, false},
      {"square cap", 6, LineCapSquare, LineJoinRound, false, {{42.5f, 12}, {42.5f, 90}}, false},
      {"miter spike", 6, LineCapFlat, LineJoinMiter, false, {{80, 10}, {47, 20}, {80, 30}}, false},
      {"fill edge", 0, LineCapFlat, LineJoinMiter, false, {{39.6f, 3}, {70, 3}, {70, 37}, {39.6f, 37}}, true},
      {"hairline", 0.3f, LineCapFlat, LineJoinMiter, false, {{40.2f, 1}, {40.2f, 39}}, false},
      {"scaled thick pen", 16, LineCapRound, LineJoinRound, true, {{86, 10}, {86, 70}}, false},
      {"below the image", 10, LineCapRound, LineJoinRound, false, {{5, 44}, {35, 44}}, false},
  };
  for (const auto& c : cases) {
    for (bool aa : {true, false}) {
      QImage small = makeImage(40, 40, RGB(255, 255, 255));
      QImage large = makeImage(200, 200, RGB(255, 255, 255));
      for (QImage* img : {&small, &large}) {
        auto dc = CreateImageDC(img);
        Graphics g(dc.get());
        g.SetSmoothingMode(aa ? SmoothingModeAntiAlias : SmoothingModeNone);
        Matrix half(0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f);
        if (c.scaled) g.SetWorldTransform(&half);
        GraphicsPath path;
        if (c.closed) path.AddPolygon(c.pts.data(), static_cast<int>(c.pts.size()));
        else path.AddLines(c.pts.data(), static_cast<int>(c.pts.size()));
        if (c.width > 0) {
          Pen pen(MakeARGB(255, 0, 0, 0), c.width);
          pen.SetStartCap(c.cap);
          pen.SetEndCap(c.cap);
          pen.SetLineJoin(c.join);
          pen.SetMiterLimit(10);
          ASSERT_EQ(g.DrawPath(&pen, &path), Status::Ok);
        } else {
          SolidBrush brush(MakeARGB(255, 0, 0, 0));
          ASSERT_EQ(g.FillPath(&brush, &path), Status::Ok);
        }
      }
      int painted = 0, differ = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          painted += px(large, x, y) != RGB(255, 255, 255);
          differ += px(large, x, y) != px(small, x, y);
        }
      // Without smoothing the thinnest reaches stop short of a pixel centre.
      if (aa) {
        EXPECT_GT(painted, 0) << c.name << ": the case must reach into the corner";
      }
      EXPECT_EQ(differ, 0) << c.name << " aa=" << aa;
    }
  }
}

// A point that is not a finite number (from a damaged drawing or a mapping
// gone wild) is left out of the path, as the toolkit's own paths leave it
// out, and a curve that has one is left out whole; the rest of the figure
// paints as if the point had never been there. Immediately and in a batch
// (traced on the painting threads), smoothed and plain, filled, stroked
// and as a hairline; through our rasteriser and through the toolkit's.
TEST(Graphics, PointsThatAreNotFiniteAreLeftOutOfThePath) {
  const float nan = std::nanf(""), inf = HUGE_VALF;
  const PointF a{8, 6}, b{52, 10}, c{40, 54}, d{6, 40};
  enum Build { Line, FirstPoint, Curve };
  struct Case {
    const char* name;
    Build build;
    PointF bad;
  } cases[] = {
      {"line to nan x", Line, {nan, 30}},
      {"line to nan y", Line, {30, nan}},
      {"line to +inf", Line, {inf, 30}},
      {"line to -inf", Line, {30, -inf}},
      {"first point nan", FirstPoint, {nan, nan}},
      {"first point inf", FirstPoint, {-inf, 20}},
      {"curve with a nan handle", Curve, {nan, 20}},
      {"curve with an infinite handle", Curve, {20, inf}},
  };
  // 0: fill, else the pen's width (0.5: a hairline).
  const float widths[] = {0.0f, 0.5f, 5.0f};
  auto draw = [&](CDC* dc, const Case* bad, float width, bool aa) {
    Graphics g(dc);
    g.SetSmoothingMode(aa ? SmoothingModeAntiAlias : SmoothingModeNone);
    GraphicsPath path;
    if (!bad) {
      const PointF pts[] = {a, b, c, d};
      path.AddPolygon(pts, 4);
    } else if (bad->build == Line) {
      const PointF pts[] = {a, b, bad->bad, c, d};
      path.AddPolygon(pts, 5);
    } else if (bad->build == FirstPoint) {
      const PointF pts[] = {bad->bad, a, b, c, d};
      path.AddLines(pts, 5);
      path.CloseFigure();
    } else {
      const PointF pts[] = {a, b, c, d};
      path.AddLines(pts, 4);
      path.AddBezier(d.X, d.Y, bad->bad.X, bad->bad.Y, 4.0f, 20.0f, a.X, a.Y);
      path.CloseFigure();
    }
    if (width > 0) {
      Pen pen(MakeARGB(255, 0, 0, 160), width);
      pen.SetLineJoin(LineJoinRound);
      EXPECT_EQ(g.DrawPath(&pen, &path), Status::Ok);
    } else {
      SolidBrush brush(MakeARGB(255, 160, 0, 0));
      EXPECT_EQ(g.FillPath(&brush, &path), Status::Ok);
    }
  };
  for (bool toolkit : {false, true}) {
    SetToolkitPathPainting(toolkit);
    for (const Case& k : cases)
      for (float width : widths)
        for (bool aa : {true, false}) {
          const auto ctx = testing::Message() << k.name << " width " << width << " aa " << aa << " toolkit " << toolkit;
          QImage want = makeImage(60, 60, RGB(255, 255, 255)), now = want;
          draw(CreateImageDC(&want).get(), nullptr, width, aa);
          draw(CreateImageDC(&now).get(), &k, width, aa);
          EXPECT_EQ(countDiff(now, want), 0) << ctx;
          EXPECT_GT(countDiff(now, makeImage(60, 60, RGB(255, 255, 255))), 100) << ctx << ": the rest is painted";
          const QImage batched = drawnInABatch(60, 60, 3, [&](CDC* dc) { draw(dc, &k, width, aa); });
          const QImage batchedWant = drawnInABatch(60, 60, 3, [&](CDC* dc) { draw(dc, nullptr, width, aa); });
          EXPECT_EQ(countDiff(batched, batchedWant), 0) << ctx << " in a batch";
        }
  }
  SetToolkitPathPainting(false);
}

// A world mapping whose scale is not finite (a zoom that overflowed) maps
// every point out of the numbers: nothing is painted, and nothing breaks.
TEST(Graphics, AWorldMappingThatIsNotFinitePaintsNothing) {
  const float inf = HUGE_VALF, nan = std::nanf("");
  const Matrix mappings[] = {Matrix(inf, 0, 0, inf, 0, 0), Matrix(1, 0, 0, 1, nan, 0), Matrix(-inf, 0, 0, 1, 0, 0)};
  for (bool toolkit : {false, true}) {
    SetToolkitPathPainting(toolkit);
    for (const Matrix& m : mappings)
      for (bool batch : {false, true})
        for (float width : {0.0f, 0.5f, 5.0f}) {
          auto draw = [&](CDC* dc) {
            Graphics g(dc);
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            ASSERT_EQ(g.SetWorldTransform(&m), Status::Ok);
            GraphicsPath path;
            path.AddEllipse(5, 5, 40, 30);
            if (width > 0) {
              Pen pen(MakeARGB(255, 0, 0, 0), width);
              EXPECT_EQ(g.DrawPath(&pen, &path), Status::Ok);
            } else {
              SolidBrush brush(MakeARGB(255, 0, 0, 0));
              EXPECT_EQ(g.FillPath(&brush, &path), Status::Ok);
            }
          };
          const QImage blank = noiseImage(50, 50, 5);
          QImage img = blank;
          if (batch) img = drawnInABatch(50, 50, 5, draw);
          else draw(CreateImageDC(&img).get());
          EXPECT_EQ(countDiff(img, blank), 0) << "width " << width << " batch " << batch << " toolkit " << toolkit;
        }
  }
  SetToolkitPathPainting(false);
}

// A context keeps drawing on the picture it was given through whatever
// happens to it between calls: a copy taken keeps the pixels of the moment
// (the next path is painted on the picture's own pixels, not the copy's),
// and a picture replaced by a larger one is drawn on all over.
TEST(Graphics, PathsLandOnThePictureAsItIsNotAsItWas) {
  const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255);
  auto square = [](float x, float y) {
    GraphicsPath p;
    p.AddRectangle(RectF{x, y, 10, 10});
    return p;
  };
  SolidBrush brush(FromCOLORREF(blue));
  QImage img = makeImage(40, 40, white);
  auto dc = CreateImageDC(&img);
  Graphics g(dc.get());
  GraphicsPath first = square(2, 2);
  ASSERT_EQ(g.FillPath(&brush, &first), Status::Ok);

  const QImage copy = img;  // shares the pixels until one is written
  GraphicsPath second = square(20, 20);
  ASSERT_EQ(g.FillPath(&brush, &second), Status::Ok);
  EXPECT_EQ(px(img, 25, 25), blue);
  EXPECT_EQ(px(copy, 25, 25), white);
  EXPECT_EQ(px(copy, 5, 5), blue);

  img = makeImage(80, 60, white);
  GraphicsPath third = square(60, 45);
  ASSERT_EQ(g.FillPath(&brush, &third), Status::Ok);
  EXPECT_EQ(px(img, 65, 50), blue);
  EXPECT_EQ(px(img, 25, 25), white);
  EXPECT_EQ(px(copy, 25, 25), white);
}

}  // namespace graphics_test
