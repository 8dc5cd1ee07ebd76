#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/shell/guides.h"
#include "app/shell/rulers.h"
#include "app/shell/units.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace rulers_guides_test {

using namespace pavrino::app;

TEST(RulerStep, SmallestPowerOfTenSpanningTheMinimumSpacing) {
  struct Case {
    int unit;
    double scale;
    double step;
    int decimals;
  };
  const Case cases[] = {
      {kUnitInch, 100.0, 10000.0, 0},        // 1000 units would be 10 px only
      {kUnitInch, 10.0, 1000.0, 1},          // 100 px for a tenth of an inch
      {kUnitInch, 1.0, 100.0, 2},
      {kUnitInch, 1000.0, 100000.0, 0},
      // Every unit counts in decades of its own: the labels read 1, 2, 3 or
      // 10, 20, 30 of it.
      {kUnitMm, 100.0, 100000.0 / 25.4, 0},  // 10 mm = 39 px >= 20; 1 mm is 4 px
      {kUnitMm, 1.0, 1000.0 / 25.4, 1},      // a tenth of a millimetre = 39 px
      {kUnitCm, 100.0, 10000.0 / 2.54, 0},   // one centimetre = 39 px >= 20
      {kUnitCm, 10.0, 1000.0 / 2.54, 1},
      {kUnitPoint, 100.0, 1000000.0 / 72, 0},  // 10 points are 14 px, 100 are 139
      {kUnitPica, 10.0, 1000.0 / 6, 1},        // one pica = 167 px, a tenth 17 px
      {kUnitPica, 100.0, 10000.0 / 6, 0},
  };
  for (const auto& c : cases) {
    const double step = RulerMajorStep(c.unit, kUnitsPerInch, c.scale);
    EXPECT_NEAR(step, c.step, 1e-6 * c.step) << c.unit << " " << c.scale;
    EXPECT_EQ(RulerDecimals(step, kUnitsPerInch, c.unit), c.decimals) << c.unit << " " << c.scale;
  }
  EXPECT_EQ(RulerMajorStep(kUnitInch, kUnitsPerInch, 0.0), 0.0);
  EXPECT_EQ(RulerMajorStep(kUnitInch, kUnitsPerInch, -5.0), 0.0);
}

TEST(RulerLabels, AbsoluteValueInTheDisplayUnit) {
  struct Case {
    double pos;
    int unit;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {10000, kUnitInch, 0, "1 "},
      {-20000, kUnitInch, 0, "2 "},
      {2540, kUnitCm, 1, "0.6 "},      // a quarter inch is 0.635 cm
      {10000, kUnitMm, 1, "25.4 "},
      {5000, kUnitPoint, 0, "36 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RulerLabelText(c.pos, c.unit, kUnitsPerInch, c.decimals), c.text) << c.pos;
}

TEST(RulerLayout, HorizontalRulerInchesAtOneHundredPixelsPerInch) {
  ViewMapping v;
  v.scaleX = v.scaleY = 100;
  v.clientWidth = 500;
  v.clientHeight = 300;
  const RulerLayout l = LayoutHorizontalRuler(v, kUnitInch, kUnitsPerInch);
  ASSERT_EQ(l.labels.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(l.labels[k].pos, 100 * (k + 1));
    EXPECT_EQ(l.labels[k].text, std::to_string(k + 1) + " ");
    EXPECT_FALSE(l.labels[k].negative);
  }
  // Majors of 7 px at each label, quarter ticks 4, 5, 4 after each graduation
  // from 0 on; nothing at or left of the view's left edge.
  int majors = 0, quarters = 0, halves = 0;
  for (const auto& t : l.ticks) {
    EXPECT_GT(t.pos, 0);
    if (t.length == 7) ++majors;
    if (t.length == 4) ++quarters;
    if (t.length == 5) {
      ++halves;
      EXPECT_EQ(t.pos % 100, 50);
    }
  }
  EXPECT_EQ(majors, 4);
  EXPECT_EQ(halves, 5);
  EXPECT_EQ(quarters, 10);
}

TEST(RulerLayout, CentimetresGetTenTicksPerStep) {
  ViewMapping v;
  v.scaleX = v.scaleY = 100;
  v.clientWidth = 400;
  v.clientHeight = 100;
  const RulerLayout l = LayoutHorizontalRuler(v, kUnitCm, kUnitsPerInch);
  ASSERT_FALSE(l.labels.empty());
  EXPECT_EQ(l.labels[0].text, "1 ");
  int minor = 0;
  for (const auto& t : l.ticks)
    if (t.length == 4) ++minor;
  // 400 px is 10.16 cm: nine tenths after each graduation from 0 to 10 cm.
  EXPECT_GE(minor, 9 * 10);
  for (const auto& t : l.ticks) EXPECT_NE(t.length, 5);
}

TEST(RulerLayout, VerticalRulerLabelsNegativePositionsInRed) {
  ViewMapping v;
  v.originY = -25000;
  v.scaleX = v.scaleY = 100;
  v.clientWidth = 100;
  v.clientHeight = 500;  // document y from -25000 up to 25000
  const RulerLayout l = LayoutVerticalRuler(v, kUnitInch, kUnitsPerInch);
  ASSERT_GE(l.labels.size(), 5u);
  int negatives = 0;
  for (const auto& lab : l.labels) {
    EXPECT_EQ(lab.negative, lab.position < 0);
    negatives += lab.negative;
    EXPECT_EQ(lab.pos, v.DocToDevY(lab.position));
  }
  EXPECT_GE(negatives, 2);
  EXPECT_EQ(l.labels.front().text, "3 ");  // one step below -2 inches, shown as 3
}

TEST(RulerLayout, StepStaysOnMultiplesAndIterationsStayBounded) {
  ViewMapping v;
  v.originX = 123456789;  // far to the right, much zoomed in
  v.scaleX = v.scaleY = 0.05;
  v.clientWidth = 800;
  v.clientHeight = 10;
  const RulerLayout l = LayoutHorizontalRuler(v, kUnitInch, kUnitsPerInch);
  ASSERT_GT(l.step, 0);
  EXPECT_LT(l.labels.size(), 100u);
  for (const auto& lab : l.labels) {
    const double k = lab.position / l.step;
    EXPECT_NEAR(k, std::round(k), 1e-6);
  }
}

// A layout of graduations one step apart, from `first` to `last` steps, as
// the layout functions make it.
RulerLayout Graduations(int first, int last, double stepPixels) {
  RulerLayout l;
  l.step = 10000;
  l.stepPixels = stepPixels;
  for (int k = first; k <= last; ++k)
    l.labels.push_back({static_cast<int>(std::lround(k * stepPixels)), k * 10000.0, std::to_string(std::abs(k)) + " ", k < 0});
  return l;
}

TEST(RulerLabels, LabelsKeepOneStepOfOneTwoOrFiveGraduations) {
  struct Case {
    double stepPixels;
    int labelWidth;
    int every;  // graduations from one label to the next
  };
  // A label and half of it (at least 6 px) free before the next one.
  const Case cases[] = {{16, 10, 1}, {16, 12, 2}, {16, 20, 2}, {16, 22, 5}, {4, 10, 5}, {4, 30, 20}, {100, 60, 1}};
  for (const Case& c : cases) {
    const RulerLayout l = Graduations(-12, 40, c.stepPixels);
    EXPECT_EQ(RulerLabelEvery(l, c.labelWidth), c.every) << c.stepPixels << " " << c.labelWidth;
    auto extent = [&](const std::string&) { return std::pair<int, int>{c.labelWidth, 13}; };
    const auto placed = PlaceHorizontalLabels(l, 20, 22, extent);
    ASSERT_FALSE(placed.empty());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const RulerLabel& label = l.labels[placed[i].label];
      // Every label on a multiple of the interval, 0 among them, and none
      // between: the values read at one step.
      EXPECT_EQ(std::llround(label.position / 10000.0) % c.every, 0);
      EXPECT_EQ(placed[i].x, label.pos + 20 - c.labelWidth / 2);
      EXPECT_EQ(placed[i].y, 4);
      if (i == 0) continue;
      EXPECT_EQ(placed[i].label - placed[i - 1].label, static_cast<std::size_t>(c.every));
      EXPECT_GE(placed[i].x - placed[i - 1].x, c.labelWidth + 6);
    }
    EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [&](const PlacedText& t) { return l.labels[t.label].position == 0; }));
  }
}

TEST(RulerLabels, VerticalLabelsStackCharactersAndTuckDots) {
  RulerLayout l;
  l.step = 1000;
  l.stepPixels = 25;
  l.labels.push_back({300, 2000.0, "0.2 ", false});
  l.labels.push_back({275, 3000.0, "0.3 ", false});  // between two labels: left out
  l.labels.push_back({250, 4000.0, "0.4 ", false});
  l.labels.push_back({8, 12000.0, "1.2 ", false});  // would be cut by the ruler's top
  auto extent = [](const std::string&) { return std::pair<int, int>{8, 13}; };
  const auto placed = PlaceVerticalLabels(l, 0, 30, extent);
  // "0.2 ": 3 lines of pitch 10, height 30, starts at 300 - 15. A label of
  // 30 px wants 45 px before the next: every other graduation (50 px).
  ASSERT_EQ(placed.size(), 8u);
  EXPECT_EQ(placed[0].text, "0");
  EXPECT_EQ(placed[0].x, 13);
  EXPECT_EQ(placed[0].y, 285);
  EXPECT_EQ(placed[1].text, ".");
  EXPECT_EQ(placed[1].x, 19);
  EXPECT_EQ(placed[1].y, 285);  // after "0" advanced to 295, the dot goes back a line
  EXPECT_EQ(placed[2].text, "2");
  EXPECT_EQ(placed[2].y, 295);
  EXPECT_EQ(placed[4].label, 2u);
  EXPECT_EQ(placed[4].text, "0");
  EXPECT_EQ(placed[4].y, 235);
  EXPECT_EQ(placed[7].label, 2u);
}

TEST(Guides, HitTestUsesTwoAndAHalfPixelsAndPrefersTheLaterGuide) {
  struct Case {
    std::vector<int> xs;
    int x;
    double scale;
    int expect;
  };
  const Case cases[] = {
      {{102}, 100, 1.0, -1},       // tolerance 2: 2 units away does not match
      {{101}, 100, 1.0, 0},
      {{99, 101}, 100, 1.0, 1},    // both within: the later one
      {{}, 100, 1.0, -1},
      {{349}, 100, 100.0, 0},      // tolerance 250 at 100 units per pixel
      {{350}, 100, 100.0, -1},
      {{-149}, 100, 100.0, 0},
  };
  for (const auto& c : cases) {
    GuideLines g;
    for (int x : c.xs) g.Add(true, 0, x);
    g.Add(false, 0, 5000);
    const auto [i, j] = g.HitTest(c.x, 0, c.scale, c.scale);
    EXPECT_EQ(i, c.expect) << c.x << " " << c.scale;
    EXPECT_EQ(j, -1);
  }
}

TEST(Guides, PositionsIgnoreBadIndexes) {
  GuideLines g;
  g.Add(true, RGB(255, 0, 0), 10.9);
  g.Add(false, 0, -20.7);
  EXPECT_EQ(g.GetPositions(0, 0), (std::pair<int, int>{10, -20}));  // truncated toward zero
  EXPECT_EQ(g.GetPositions(-1, 1), (std::pair<int, int>{-1, -1}));
  g.SetPositions(-1, 0, 999, 55);
  EXPECT_EQ(g.GetPositions(0, 0), (std::pair<int, int>{10, 55}));
  g.SetPositions(0, 3, 77, 88);
  EXPECT_EQ(g.GetPositions(0, 0), (std::pair<int, int>{77, 55}));
  EXPECT_EQ(g.Vertical()[0].colour, RGB(255, 0, 0));
  EXPECT_TRUE(g.IsLeftOfGuide(0, 76));
  EXPECT_FALSE(g.IsLeftOfGuide(0, 77));
  EXPECT_FALSE(g.IsLeftOfGuide(1, -100000));
  EXPECT_TRUE(g.IsAboveGuide(0, 56));
  EXPECT_FALSE(g.IsAboveGuide(0, 55));
  EXPECT_FALSE(g.IsAboveGuide(-1, 1000));
}

TEST(Guides, SnapMovesTheNearEdgeOntoGuidesBetweenAQuarterAndHalfTheSize) {
  struct Case {
    bool vertical;
    int guide;
    CRect in;
    CRect out;
  };
  const Case cases[] = {
      {true, 80, {0, 0, 100, 100}, {-20, 0, 80, 100}},     // right edge onto 80
      {true, 20, {0, 0, 100, 100}, {20, 0, 120, 100}},     // left edge onto 20
      {true, 75, {0, 0, 100, 100}, {0, 0, 100, 100}},      // exactly w/4: no move
      {true, 100, {0, 0, 100, 100}, {0, 0, 100, 100}},     // exactly w/2: no move
      {true, 800, {500, 0, 500, 100}, {800, 0, 800, 100}}, // zero width counts as 1000
      {false, 80, {0, 0, 100, 100}, {0, -20, 100, 80}},    // larger-y edge onto 80
      {false, 10, {0, 0, 100, 100}, {0, 10, 100, 110}},    // smaller-y edge onto 10
      {false, 40, {0, 0, 100, 100}, {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    GuideLines g;
    g.Add(c.vertical, 0, c.guide);
    CRect r = c.in;
    g.SnapRect(r);
    EXPECT_EQ(r, c.out) << c.vertical << " " << c.guide;
  }
}

}  // namespace rulers_guides_test
