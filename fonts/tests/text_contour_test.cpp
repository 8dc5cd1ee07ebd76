// Contours of lettering kept in the characters: the letter O's outline and
// counter offset the right way for each choice of sides, a counter left out
// with outer outlines only, the thin side of a stem skipped, nothing at a
// negligible distance, and the contours following the text when it moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fonts/text_contour.h"
#include "offset/booleans.h"
#include "path/path.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_contour_test {

using namespace fonts;

namespace {

class TextContour : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallOffsetEngine();
    ResetTextSettings();
    std::strncpy(lf.lfFaceName, "DejaVu Sans", 31);
    lf.lfWeight = 400;
  }
  std::unique_ptr<ETextLine> Text(const char* s) {
    auto t = std::make_unique<ETextLine>();
    t->InitText(s, 1.0, 0, 0, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
    t->RecalcBounds(1);
    return t;
  }
  static CRect Bounds(EPath& p) {
    p.RecalcBounds(0);
    CRect r;
    p.GetBounds(&r, FALSE);
    r.NormalizeRect();
    return r;
  }
  // The glyph outlines of the first character, widest first.
  static std::vector<CRect> Glyph(ETextLine& t) {
    std::vector<EPath*> g;
    t.CharToPaths(ScreenMeasureDC(), g, TRUE, t.Char(0), 1, TRUE);
    std::vector<CRect> out;
    for (EPath* p : g) {
      out.push_back(Bounds(*p));
      delete p;
    }
    std::sort(out.begin(), out.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
    return out;
  }
  // The contours the text keeps, placed, widest first.
  static std::vector<CRect> Kept(ETextLine& t) {
    std::vector<CRect> out;
    for (int i = 0; i < t.GetCount(); ++i) {
      CCaractere& c = t.Char(i);
      if (!t.IsDrawableChar(c)) continue;
      for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
        std::unique_ptr<EPath> p(static_cast<EPath*>(c.outlinePaths[k].Clone()));
        t.PlacePathNodes(*p, c);
        out.push_back(Bounds(*p));
      }
    }
    std::sort(out.begin(), out.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
    return out;
  }
  static CRect Grown(const CRect& r, int d) { return CRect(r.left - d, r.top - d, r.right + d, r.bottom + d); }

  LOGFONTA lf{};
  ScopedMessageRecorder messages;
};

void ExpectNear(const CRect& got, const CRect& want) {
  EXPECT_NEAR(got.left, want.left, 20);
  EXPECT_NEAR(got.right, want.right, 20);
  EXPECT_NEAR(got.top, want.top, 20);
  EXPECT_NEAR(got.bottom, want.bottom, 20);
}

}  // namespace

TEST_F(TextContour, TheLetterOGetsItsOutlineAndCounterOffsetByTheSidesAsked) {
  constexpr int d = 300;
  struct Case {
    const char* name;
    bool outward, inward, outerOnly;
    // Grow (+) or shrink (−) of the outline and of the counter, for each contour.
    std::vector<std::pair<int, int>> rings;  // (which: 0 outline 1 counter, signed distance), widest first
  };
  const Case cases[] = {
      {"outward", true, false, false, {{0, d}, {1, -d}}},
      {"inward", false, true, false, {{0, -d}, {1, d}}},
      {"both", true, true, false, {{0, d}, {0, -d}, {1, d}, {1, -d}}},
      {"outer only", false, false, true, {{0, d}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto t = Text("O");
    const std::vector<CRect> glyph = Glyph(*t);
    ASSERT_EQ(glyph.size(), 2u);
    TextCutContour c;
    c.distance = d;
    c.outward = k.outward;
    c.inward = k.inward;
    c.outerOnly = k.outerOnly;
    c.attribute = 2;
    c.colour = RGB(0, 0, 255);
    EXPECT_EQ(ConvertTextForCutting(*t, ScreenMeasureDC(), c), static_cast<int>(k.rings.size()));
    const std::vector<CRect> kept = Kept(*t);
    ASSERT_EQ(kept.size(), k.rings.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectNear(kept[i], Grown(glyph[static_cast<std::size_t>(k.rings[i].first)], k.rings[i].second));
    }
    const CCaractere& o = t->Char(0);
    EXPECT_DOUBLE_EQ(o.contourDist1, k.inward && !k.outward && !k.outerOnly ? -d : d);
    for (int i = 0; i < o.outlinePaths.GetSize(); ++i) {
      EXPECT_EQ(o.outlinePaths[i].GetPenColor(), RGB(0, 0, 255));
      EXPECT_EQ(o.outlinePaths[i].m_pathMark, 2);
    }
  }
}

TEST_F(TextContour, ThinStemsNegligibleDistancesAndMovingTheText) {
  // An I's stem is narrower than twice 800 units: no inner contour.
  auto i = Text("I");
  const CRect stem = Glyph(*i)[0];
  ASSERT_LT(stem.Width(), 1600);
  TextCutContour c;
  c.distance = 800;
  c.outward = c.inward = true;
  EXPECT_EQ(ConvertTextForCutting(*i, ScreenMeasureDC(), c), 1);
  ExpectNear(Kept(*i)[0], Grown(stem, 800));

  // 0.0005 units: nothing at all.
  auto o = Text("OO");
  const CRect before = Glyph(*o)[0];
  c.distance = 0.0005;
  EXPECT_EQ(ConvertTextForCutting(*o, ScreenMeasureDC(), c), 0);
  EXPECT_TRUE(Kept(*o).empty());
  EXPECT_EQ(o->Char(0).contourDist1, 0.0);

  // Both letters get theirs; moving the text moves them along.
  c.distance = 300;
  c.inward = false;
  EXPECT_EQ(ConvertTextForCutting(*o, ScreenMeasureDC(), c), 4);
  o->Move(0, 0, 5000, 2000);
  const std::vector<CRect> kept = Kept(*o);
  const CRect moved = *std::min_element(kept.begin(), kept.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
  ExpectNear(moved, Grown(CRect(before.left + 5000, before.top + 2000, before.right + 5000, before.bottom + 2000), 300));
}

}  // namespace text_contour_test
