// The element's records, life cycle, character geometry and line queries.
#include <cmath>

#include "color/gradient.h"
#include "path/path.h"
#include "text/tests/test_support.h"

using namespace texttest;

class Core : public TextTest {};

TEST_F(Core, ANewTextIsUnstartedEmptyWithItsCaretOutOfSight) {
  ETextLine t;
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_EQ(t.m_unstarted, 1);
  EXPECT_EQ(t.m_caret, 0);
  EXPECT_EQ(t.m_classPoints[0], CPoint(-1000, -1000));
  EXPECT_EQ(t.m_classPoints[1], CPoint(-1000, -1000));
  EXPECT_EQ(t.m_engravePasses, 1);
  EXPECT_DOUBLE_EQ(t.m_lineSpacing, 1.2);
  EXPECT_DOUBLE_EQ(t.m_letterSpacing, 0.12);
  EXPECT_EQ(t.m_fontKind, 1);
  EXPECT_TRUE(t.IsTextLine());
  EXPECT_EQ(t.GetTextLine(), &t);
}

TEST_F(Core, CopyConstructionDropsPenStylesFromSevenOnAssignmentKeepsThem) {
  struct Case {
    int style, copied, assigned;
  };
  // The limit lies between 6 and 7: styles 5 and 6 survive both ways of copying, while 7 and 9
  // become 0 in the copy constructor and stay as they are in an assignment. Code that copies
  // records must therefore choose its way with care.
  for (const Case c : {Case{7, 0, 7}, Case{6, 6, 6}, Case{9, 0, 9}, Case{5, 5, 5}}) {
    CCaractere a;
    a.penStyle = c.style;
    CCaractere copy(a);
    CCaractere assigned;
    assigned = a;
    EXPECT_EQ(copy.penStyle, c.copied) << c.style;
    EXPECT_EQ(assigned.penStyle, c.assigned) << c.style;
  }
}

// Changing a point in the copy must leave the source's path alone; a shared path would show (99,
// 99) in both records.
TEST_F(Core, RecordsCopyTheirPathsDeeply) {
  CCaractere a;
  auto* p = new EPath;
  p->SetGeometry({kNodeMove, kNodeLine}, {CPoint(0, 0), CPoint(10, 0)});
  a.outlinePaths.AddOwned(p);
  CCaractere b = a;
  b.outlinePaths[0].m_points[1] = CPoint(99, 99);
  EXPECT_EQ(a.outlinePaths[0].m_points[1], CPoint(10, 0));
}

TEST_F(Core, BoxWithPenGrowsByThePenWidth) {
  CCaractere c;
  c.box = CRect(0, 0, 100, 50);
  c.penWidth = 10;
  EXPECT_EQ(c.GetBox(true), CRect(-10, -10, 110, 60));
  EXPECT_EQ(c.GetBox(false), CRect(0, 0, 100, 50));
}

TEST_F(Core, CharacterScaleIsTheHeightWhateverTheRotation) {
  // The scale cannot be read from one matrix element: at 90 degrees the diagonal of a matrix
  // scaled by 2 is 0, and at 211 degrees it is negative, yet the result has to stay 2.
  for (double angle : {0.0, 30.0, 90.0, 211.0}) {
    CCaractere c;
    Matrice s, r;
    s.SetScale(2, 2);
    r.SetRotation(angle);
    c.transform = ETextLine::ComposeMatrices(r, s);
    EXPECT_NEAR(ETextLine::GetCharScale(c), 2.0, 1e-12) << angle;
  }
}

TEST_F(Core, VectorGlyphWordsPlaceThroughTheFontOrigin) {
  ETextLine t;
  CCaractere c;
  c.trueType = 0;
  // The font origin (4064, 5473) maps to zero and 12192 glyph words make 10000 units. So 5000
  // gives 936 * 10000 / 12192 = 767.7 across and -473 * 10000 / 12192 = -387.96 up, both cut
  // towards zero to 767 and -387. A TrueType character's coordinates pass through unchanged.
  EXPECT_EQ(t.GlyphToDoc(4064, 5473, c), CPoint(0, 0));
  EXPECT_EQ(t.GlyphToDoc(16256, 5473, c), CPoint(10000, 0));
  EXPECT_EQ(t.GlyphToDoc(5000, 5000, c), CPoint(767, -387));
  c.trueType = 1;
  EXPECT_EQ(t.GlyphToDoc(5000, 5000, c), CPoint(5000, 5000));
}

TEST_F(Core, CaretOfATrueTypeCharacterIsEightTenthsHigh) {
  ETextLine t;
  CCaractere c;
  c.trueType = 1;
  t.PlaceCaretAtChar(c);
  EXPECT_EQ(t.m_classPoints[0], CPoint(0, 0));
  EXPECT_EQ(t.m_classPoints[1], CPoint(0, 8000));
  c.trueType = 0;
  t.PlaceCaretAtChar(c);
  EXPECT_EQ(t.m_classPoints[1], CPoint(0, 10000));
}

TEST_F(Core, OffsetAlongTheCharacterFollowsItsRotation) {
  CCaractere c;
  c.transform.SetRotation(90);
  c.transform.m02 = 100;
  // Fifty units along a character turned by 90 degrees point up the page: m02 stays at 100 and m12
  // goes from 0 to 50.
  ETextLine::OffsetCharLocal(c, 50, 0);
  EXPECT_NEAR(c.transform.m02, 100, 1e-9);
  EXPECT_NEAR(c.transform.m12, 50, 1e-9);
}

TEST_F(Core, ACloneOwnsItsOwnGradientAndCopyOntoATextDropsOne) {
  auto a = TrueTypeText("AB");
  auto* g = new SGradient;
  a->SetGradient(g);
  a->m_fillMode = 1;
  std::unique_ptr<ETextLine> b(static_cast<ETextLine*>(a->Clone()));
  ASSERT_NE(b->m_gradient, nullptr);
  // The clone needs a gradient object of its own, not the source's pointer, since each text
  // outlives or drops its gradient independently.
  EXPECT_NE(b->m_gradient, a->m_gradient);
  EXPECT_EQ(b->GetString(), "AB");
  EXPECT_EQ(b->GetCount(), a->GetCount());
  auto plain = TrueTypeText("C");
  // Copying from a text without a gradient must clear the one the target had, not keep it beside
  // the new characters.
  b->CopyFrom(plain.get());
  EXPECT_EQ(b->m_gradient, nullptr);
  EXPECT_EQ(b->GetString(), "C");
}

TEST_F(Core, LineQueriesFollowTheLineBreaks) {
  auto t = TrueTypeText("AB\rC");
  ASSERT_EQ(t->GetCount(), 5);
  const int lines[] = {0, 0, 0, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t->LineOfIndex(i), lines[i]) << i;
  EXPECT_EQ(t->LineOfIndex(9), 0);
  EXPECT_EQ(t->GetLineCount(), 2);
  // Lines are counted from 1 here but from 0 in LineOfIndex, so a result of one cannot be passed
  // straight to the other. Line numbers outside 1 to 2 give -1.
  EXPECT_EQ(t->LineStartIndex(1), 0);
  EXPECT_EQ(t->LineStartIndex(2), 3);
  EXPECT_EQ(t->LineStartIndex(0), -1);
  EXPECT_EQ(t->LineStartIndex(3), -1);
  // Neither the line break nor the placeholder counts towards a line's length.
  EXPECT_EQ(t->GetLineLength(1), 2);
  EXPECT_EQ(t->GetLineLength(2), 1);
  // Without the placeholder a final line break starts no line.
  t->Chars().pop_back();
  t->Chars().pop_back();
  EXPECT_EQ(t->LineStartIndex(2), -1);
}

TEST_F(Core, ThePlaceholderAloneIsOneEmptyLine) {
  auto t = TrueTypeText("");
  ASSERT_EQ(t->GetCount(), 1);
  EXPECT_EQ(t->Chars()[0].code, kCodePlaceholder);
  EXPECT_EQ(t->GetLineCount(), 1);
  EXPECT_EQ(t->LineStartIndex(1), 0);
  EXPECT_EQ(t->LineStartIndex(2), -1);
  EXPECT_EQ(t->GetString(), "");
  EXPECT_EQ(t->IsBlank(), 1);
}

TEST_F(Core, AnIndexOutsideTheCharactersRaisesTheInvalidArgumentException) {
  // "A" and its placeholder occupy indexes 0 and 1, so 2 is the first index past the end.
  auto t = TrueTypeText("A");
  EXPECT_THROW(t->Char(2), CInvalidArgException);
  EXPECT_THROW(t->Char(-1), CInvalidArgException);
  // A text built by the bare constructor lacks even the placeholder, so calls that need a
  // character to work from raise the exception too.
  ETextLine empty;
  EXPECT_THROW(empty.SyncInsertionPoint(), CInvalidArgException);
  EXPECT_THROW(empty.SetString("x", ScreenMeasureDC(), nullptr, 0), CInvalidArgException);
}

TEST_F(Core, BoundsOfCharactersWithoutAGlyphCountTenUnitsAround) {
  auto t = TrueTypeText("A");
  CCaractere& a = t->Char(0);
  a.box = CRect(500, 700, 500, 700);  // an empty box at the character's place
  const CRect r = t->GetCharsBounds(0, FALSE, FALSE);
  EXPECT_EQ(r, CRect(490, 690, 510, 710));
}

// The placement along a path is read back as it was kept; what a damaged
// drawing leaves in its place that is not a number, or that no int holds,
// reads as 0 (it used to be converted to an int as it stood).
TEST_F(Core, ThePathPlacementReadsBackAsNumbersWhateverTheDrawingHolds) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    double offset, distance, position, direction, inside, fitted;
    ETextLine::PathPlacement want;  // position, direction, inside, offset, distance, fitted
  } cases[] = {
      {12.5, -3.0, 2.0, 1.0, 0.0, 1.0, {2, 1, 0, 12.5, -3.0, 1}},
      {0.0, 0.0, 3.9, -1.0, 1.5, 0.5, {3, -1, 1, 0.0, 0.0, 0}},
      {nan, inf, nan, nan, nan, nan, {0, 0, 0, 0.0, 0.0, 0}},
      {-inf, 4.0, inf, -inf, 1e300, -3e9, {0, 0, 0, 0.0, 4.0, 0}},
      {1.0, 1.0, 2147483647.0, -2147483648.0, 2147483648.0, 0.0, {2147483647, -2147483647 - 1, 0, 1.0, 1.0, 0}},
  };
  // Whole-number fields are cut towards zero: 3.9 reads as 3, 1.5 as 1 and 0.5 as 0. The last row
  // tests the limits: both ends of the int range are kept, while 2147483648, one above it, reads
  // as 0. Offset and distance stay doubles and become 0 only when they are infinite or not a
  // number.
  for (const Case& c : cases) {
    ETextLine t;
    t.m_effectParams.first[0] = c.offset;
    t.m_effectParams.first[1] = c.distance;
    t.m_effectParams.first[2] = c.position;
    t.m_effectParams.first[3] = c.direction;
    t.m_effectParams.second[0] = c.inside;
    t.m_effectParams.second[1] = c.fitted;
    const ETextLine::PathPlacement p = t.GetPathPlacement();
    const auto ctx = testing::Message() << c.offset << " " << c.distance << " " << c.position << " " << c.direction
                                        << " " << c.inside << " " << c.fitted;
    EXPECT_EQ(p.position, c.want.position) << ctx;
    EXPECT_EQ(p.direction, c.want.direction) << ctx;
    EXPECT_EQ(p.inside, c.want.inside) << ctx;
    EXPECT_EQ(p.fitted, c.want.fitted) << ctx;
    EXPECT_EQ(p.startOffset, c.want.startOffset) << ctx;
    EXPECT_EQ(p.distance, c.want.distance) << ctx;
  }
}
