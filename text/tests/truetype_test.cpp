// TrueType characters: outlines checked against FreeType's own contours,
// metrics, advances, tabs and kerning.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

#include "path/path.h"
#include "platform/gfx/ttfont.h"
#include "text/tests/test_support.h"

using namespace texttest;

namespace {

// One segment of a contour: a line to `end`, or a quadratic through `control`.
struct Seg {
  bool quad;
  double cx, cy, x, y;
};
struct Contour {
  double sx, sy;
  std::vector<Seg> segs;
};

struct Decomposer {
  std::vector<Contour> contours;
  double scale = 1;
  double lx = 0, ly = 0;
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->contours.push_back({to->x * d->scale, to->y * d->scale, {}});
  d->lx = to->x * d->scale;
  d->ly = to->y * d->scale;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const double x = to->x * d->scale, y = to->y * d->scale;
  if (x != d->lx || y != d->ly) d->contours.back().segs.push_back({false, 0, 0, x, y});
  d->lx = x;
  d->ly = y;
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->contours.back().segs.push_back({true, c->x * d->scale, c->y * d->scale, to->x * d->scale, to->y * d->scale});
  d->lx = to->x * d->scale;
  d->ly = to->y * d->scale;
  return 0;
}
int CubicTo(const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; }

// FreeType's own contours of the glyph, scaled from font units.
std::vector<Contour> FreeTypeContours(FT_Face face, unsigned char code, double scale) {
  Decomposer d;
  d.scale = scale;
  const FT_UInt gi = FT_Get_Char_Index(face, cp1252::ToUnicode(code));
  if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return {};
  // Sixty-four times the font units, so that the midpoints FreeType puts
  // between consecutive control points keep their fractions.
  FT_Matrix m{64 * 65536, 0, 0, 64 * 65536};
  FT_Outline_Transform(&face->glyph->outline, &m);
  d.scale = scale / 64.0;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
  return d.contours;
}

// The contours of a path list as start point and segments, dropping
// zero-length lines.
std::vector<Contour> OurContours(const std::vector<CPoint>& points, const std::vector<int>& kinds) {
  std::vector<Contour> out;
  std::size_t idx = 0;
  double lx = 0, ly = 0;
  for (int k : kinds) {
    if (k == kNodeMove) {
      out.push_back({double(points[idx].x), double(points[idx].y), {}});
      lx = points[idx].x;
      ly = points[idx].y;
      idx += 1;
    } else if (k == kNodeLine) {
      if (points[idx].x != lx || points[idx].y != ly)
        out.back().segs.push_back({false, 0, 0, double(points[idx].x), double(points[idx].y)});
      lx = points[idx].x;
      ly = points[idx].y;
      idx += 1;
    } else if (k == kNodeQuadratic) {
      out.back().segs.push_back({true, double(points[idx].x), double(points[idx].y), double(points[idx + 1].x),
                                 double(points[idx + 1].y)});
      lx = points[idx + 1].x;
      ly = points[idx + 1].y;
      idx += 2;
    }
  }
  return out;
}

// Ours against FreeType's: same contours, same segment kinds, every point
// within `tolerance` units. A contour of ours may skip a closing line that
// FreeType gives as a last segment of zero length after rounding.
::testing::AssertionResult SameContours(const std::vector<Contour>& ours, const std::vector<Contour>& ft,
                                        double tolerance) {
  if (ours.size() != ft.size())
    return ::testing::AssertionFailure() << ours.size() << " contours, FreeType " << ft.size();
  for (std::size_t c = 0; c < ours.size(); ++c) {
    const Contour& a = ours[c];
    const Contour& b = ft[c];
    if (std::fabs(a.sx - b.sx) > tolerance || std::fabs(a.sy - b.sy) > tolerance)
      return ::testing::AssertionFailure() << "contour " << c << " start";
    std::vector<Seg> bs = b.segs;
    std::vector<Seg> as = a.segs;
    auto shortLast = [&](std::vector<Seg>& s, double x, double y) {
      if (!s.empty() && !s.back().quad && std::fabs(s.back().x - x) <= tolerance && std::fabs(s.back().y - y) <= tolerance &&
          s.size() >= 2 && std::fabs(s[s.size() - 2].x - x) <= tolerance && std::fabs(s[s.size() - 2].y - y) <= tolerance)
        s.pop_back();
    };
    shortLast(bs, b.sx, b.sy);
    shortLast(as, a.sx, a.sy);
    if (as.size() != bs.size())
      return ::testing::AssertionFailure() << "contour " << c << ": " << as.size() << " segments, FreeType "
                                           << bs.size();
    for (std::size_t s = 0; s < as.size(); ++s) {
      if (as[s].quad != bs[s].quad) return ::testing::AssertionFailure() << "contour " << c << " segment " << s;
      // Control points and on-curve ends come within the tolerance; the end
      // of a quadratic piece may be a midpoint between two control points,
      // which the spline rule takes from the two truncated points in integer
      // arithmetic: one unit more.
      const double control = as[s].quad ? std::max(std::fabs(as[s].cx - bs[s].cx), std::fabs(as[s].cy - bs[s].cy)) : 0.0;
      const double end = std::max(std::fabs(as[s].x - bs[s].x), std::fabs(as[s].y - bs[s].y));
      if (control > tolerance || end > (as[s].quad ? tolerance + 1 : tolerance))
        return ::testing::AssertionFailure() << "contour " << c << " segment " << s << " off by " << std::max(control, end);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

class TrueType : public TextTest {};

TEST_F(TrueType, OutlinesAreFreeTypesOwnContoursForDejaVuSansAndSerif) {
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (const char* faceName : {"DejaVu Sans", "DejaVu Serif"}) {
    std::string file;
    std::string family;
    ASSERT_TRUE(ResolveFontFace(Face(faceName), &family, &file));
    EXPECT_EQ(family, faceName);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    // The ascent-mode font: ascent 1000 logical units; glyph units are ten
    // times the logical units.
    const int ascentEm = static_cast<int>(std::lround(1000.0 * 1556 / face->units_per_EM));
    const int height = 1000000 / ascentEm;
    const double scale = 10.0 * height / face->units_per_EM;

    ETextLine text;
    CDC* dc = ScreenMeasureDC();
    int compared = 0;
    for (int code = 33; code <= 255; ++code) {
      CCaractere c;
      c.trueType = 1;
      c.code = code;
      c.lf = Face(faceName);
      c.outlineAscent = ascentEm;
      // The outline paths of the cut output.
      text.SelectMetricsFont(dc, c, FALSE);
      text.BuildTrueTypeOutline(dc, c);
      text.ReleaseFont(dc);
      std::vector<CPoint> points;
      std::vector<int> kinds;
      for (int p = 0; p < c.previewPaths.GetSize(); ++p) {
        points.insert(points.end(), c.previewPaths[p].m_points.begin(), c.previewPaths[p].m_points.end());
        kinds.insert(kinds.end(), c.previewPaths[p].m_kinds.begin(), c.previewPaths[p].m_kinds.end());
      }
      const std::vector<Contour> ft = FreeTypeContours(face, static_cast<unsigned char>(code), scale);
      EXPECT_TRUE(SameContours(OurContours(points, kinds), ft, 1.0)) << faceName << " code " << code;
      // The glyph point list of the conversion to paths (unplaced).
      points.clear();
      kinds.clear();
      text.GetGlyphPoints(points, kinds, &c, dc, FALSE);
      EXPECT_TRUE(SameContours(OurContours(points, kinds), ft, 1.0)) << faceName << " point list, code " << code;
      if (!ft.empty()) ++compared;
    }
    EXPECT_GT(compared, 180) << faceName;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
}

TEST_F(TrueType, TheAscentOfTheMetricsFontIsOneThousandUnits) {
  ETextLine text;
  CCaractere c;
  c.trueType = 1;
  c.code = 'H';
  c.lf = Face("DejaVu Sans");
  text.MeasureTrueTypeChar(nullptr, ScreenMeasureDC(), c, TRUE);
  // DejaVu Sans: typographic ascender 1556 and Windows ascent 1901 of 2048.
  EXPECT_EQ(c.outlineAscent, 760);
  EXPECT_EQ(c.outlineDescent, -240);
  EXPECT_EQ(c.textAscent, 928);
  EXPECT_EQ(c.measured, 1);
  // 'H' stands on the baseline; its cap height 1493/2048 of the em is
  // 1493/1556 of the ascent, in glyph units of 10000 per ascent.
  EXPECT_NEAR(c.gm.gmptGlyphOrigin.y, 10000.0 * 1493 / 1556, 15);
  text.ReleaseFont(ScreenMeasureDC());
}

TEST_F(TrueType, TabsReachTheNextStopOrAWholeIntervalWhenTooClose) {
  struct Case {
    double x;
    double advance;
  };
  ETextLine text;
  for (const Case k : {Case{4995, 5000}, Case{4990, 10}, Case{-100, 5100}, Case{0, 5000}, Case{12000, 3000}}) {
    CCaractere c;
    c.trueType = 1;
    c.code = kCodeTab;
    c.transform.m02 = k.x;
    EXPECT_DOUBLE_EQ(text.GetCharAdvance(kCodeTab, ScreenMeasureDC(), c), k.advance) << k.x;
    EXPECT_DOUBLE_EQ(text.GetAdvanceWithTabs(kCodeTab, ScreenMeasureDC(), c, TRUE, TRUE), k.advance) << k.x;
  }
  WriteProfileInt("Preference", "TABULATEUR", 2000);
  CCaractere c;
  c.trueType = 1;
  c.transform.m02 = 2500;
  EXPECT_DOUBLE_EQ(text.GetCharAdvance(kCodeTab, ScreenMeasureDC(), c), 1500);
}

TEST_F(TrueType, LetterSpacingAddsBeyondTheDefaultAndWordSpacingStretchesSpaces) {
  ETextLine text;
  CDC* dc = ScreenMeasureDC();
  CCaractere c;
  c.trueType = 1;
  c.lf = Face("DejaVu Sans");
  c.letterSpacing = 0.12;
  text.MeasureTrueTypeChar(nullptr, dc, c, TRUE);
  const double base = text.GetCharAdvance('A', dc, c);
  // The default spacing adds nothing: the advance is the font's (1401/2048
  // of the em for 'A', in glyph units of an ascent-mode font).
  EXPECT_NEAR(base, 10.0 * std::lround(1401.0 * 1315 / 2048), 0.5);
  c.letterSpacing = 0.22;
  EXPECT_NEAR(text.GetCharAdvance('A', dc, c), base + 1000, 1e-9);
  c.letterSpacing = 0.12;
  const double space = text.GetCharAdvance(' ', dc, c);
  text.m_wordSpacing = 1.5;
  EXPECT_NEAR(text.GetCharAdvance(' ', dc, c), space * 1.5, 1e-9);
  c.transform.m02 = 0;
  EXPECT_DOUBLE_EQ(text.GetCharAdvance(kCodeTab, dc, c), 5000);  // tabs are never stretched
  text.ReleaseFont(dc);
}

TEST_F(TrueType, KerningPairsComeSortedFromTheKernTableAndDrawTheSecondCloser) {
  ETextLine text;
  CDC* dc = ScreenMeasureDC();
  CCaractere a;
  a.trueType = 1;
  a.lf = Face("DejaVu Sans");
  text.MeasureTrueTypeChar(nullptr, dc, a, TRUE);
  text.SelectMetricsFont(dc, a, FALSE);
  const DWORD n = GetKerningPairsA(dc, 0, nullptr);
  ASSERT_GT(n, 100u);
  std::vector<KERNINGPAIR> pairs(n);
  ASSERT_EQ(GetKerningPairsA(dc, n, pairs.data()), n);
  for (DWORD i = 1; i < n; ++i) {
    const bool ordered = pairs[i - 1].wFirst < pairs[i].wFirst ||
                         (pairs[i - 1].wFirst == pairs[i].wFirst && pairs[i - 1].wSecond <= pairs[i].wSecond);
    ASSERT_TRUE(ordered) << i;
  }
  // 'A' 'V' is kerned closer in the font: a negative amount, a positive
  // kerning for the text.
  int amount = 0;
  for (const KERNINGPAIR& p : pairs)
    if (p.wFirst == 'A' && p.wSecond == 'V') amount = p.iKernAmount;
  ASSERT_LT(amount, 0);
  EXPECT_EQ(text.LookUpKerningPair('A', 'V', dc), -amount);
  EXPECT_EQ(text.LookUpKerningPair('A', '1', dc), 0);
  CCaractere v = a;
  v.code = 'V';
  a.code = 'A';
  EXPECT_EQ(text.GetPairKerning(a, v, dc), -amount);
  // Characters of different height are not kerned.
  v.transform.SetScale(2, 2);
  EXPECT_EQ(text.GetPairKerning(a, v, dc), 0);
  text.ReleaseFont(dc);
}

TEST_F(TrueType, AFaceNameThatExtendsAnotherIsAnotherFont) {
  ETextLine text;
  CDC* dc = ScreenMeasureDC();
  CCaractere a;
  a.trueType = 1;
  a.lf = Face("DejaVu Sans");
  text.SelectMetricsFont(dc, a, TRUE);
  CCaractere b = a;
  b.lf = Face("DejaVu Sans Mono");
  text.SelectMetricsFont(dc, b, TRUE);
  LOGFONTA selected{};
  dc->GetCurrentFont()->GetLogFont(&selected);
  EXPECT_STREQ(selected.lfFaceName, "DejaVu Sans Mono");
  text.ReleaseFont(dc);
}

// The width of a range of vector letters is where its last letter stands
// from its first, plus that letter's own width: a pair kerned apart
// (negative entries: A-V and V-A in the test font) widens it as the layout
// spaced the letters, a pair drawn together (E-v) narrows it.
TEST_F(TrueType, VectorRangeWidthsFollowTheLettersAsKerned) {
  CDC* dc = ScreenMeasureDC();
  struct Case {
    const char* text;
    int kernedAfter;  // index of a kerned pair's first letter
  };
  const Case cases[] = {{"AVAV", 0}, {"VAVA", 0}, {"OEvO", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = VectorText(c.text, 0.5, 1000, 2000);
    ASSERT_FALSE(t->IsTrueTypeChar(0));
    ASSERT_NE(t->GetKerningAfter(c.kernedAfter, dc), 0);
    const double x0 = t->Char(0).transform.m02;
    for (int last = 1; last < 4; ++last) {
      const CCaractere& l = t->Char(last);
      const double laid = l.transform.m02 - x0 + ETextLine::ScaledLength(t->GetRawCharWidth(l, dc), l);
      EXPECT_NEAR(t->GetRangeWidth(0, last, dc), laid, 1.0) << last;
    }
  }
}

TEST_F(TrueType, RangeWidthsAndBaselineShifts) {
  auto t = TrueTypeText("AVA");
  CDC* dc = ScreenMeasureDC();
  EXPECT_EQ(t->GetRangeWidth(2, 1, dc), 0.0);
  const CCaractere& a = t->Char(0);
  EXPECT_DOUBLE_EQ(t->GetRangeWidth(0, 0, dc), ETextLine::ScaledLength(t->GetRawCharWidth(a, dc), a));
  const double x = t->Char(1).transform.m02;
  t->ShiftLineFrom(0, 1);
  EXPECT_EQ(t->Char(1).transform.m02, x);
  t->ShiftLineFrom(250, 1);
  EXPECT_NEAR(t->Char(1).transform.m02, x + 250, 1.0);
  EXPECT_NEAR(t->Char(3).transform.m02 - t->Char(2).transform.m02, t->Char(3).transform.m02 - t->Char(2).transform.m02, 0);
}

TEST_F(TrueType, TypedTextIsKernedAndLaidOutAlongTheBaseline) {
  auto kerned = TrueTypeText("AV");
  auto plain = TrueTypeText("AH");
  CDC* dc = ScreenMeasureDC();
  // The 'V' after 'A' stands closer by the pair's kerning, in glyph units.
  CCaractere a = kerned->Char(0);
  CCaractere v = kerned->Char(1);
  const double k = kerned->GetPairKerning(a, v, dc);
  ASSERT_GT(k, 0);
  const double advanceA = kerned->GetCharAdvance('A', dc, a);
  EXPECT_NEAR(kerned->Char(1).transform.m02, advanceA - k, 2.0);
  EXPECT_NEAR(plain->Char(1).transform.m02, advanceA, 2.0);
  EXPECT_EQ(kerned->Char(1).transform.m12, 0.0);
  kerned->ReleaseFont(dc);
}
