// Tracing the selection's image back into paths: the cut conversion's scale,
// the superposition of nested outlines, and the double line's margin, image
// and outlines.
#include "raster/commands/selection_trace.h"

#include <cstdlib>

#include "path/path.h"
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/vectorize/tool_take_col_bmp.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace selection_trace_test {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 160, 0);

class SelectionTrace : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    savedPlacement = TakeColBmpTool().m_placeOnImage;
    savedMode = TakeColBmpTool().m_mode;
  }
  void TearDown() override {
    TakeColBmpTool().m_placeOnImage = savedPlacement;
    TakeColBmpTool().m_mode = savedMode;
    RasterToolFixture::TearDown();
  }
  EPath* FilledBox(int left, int bottom, int width, int height, COLORREF fill, bool selected) {
    EPath* p = AddSelectedBlackBox(left, bottom, width, height);
    p->SetBrushColor(fill, 0);
    p->SetPenColor(RGB(1, 2, 3), 0);
    p->SetPenStyle(5, 0);
    p->Select(selected ? TRUE : FALSE);
    return p;
  }
  std::vector<SElem*> LiveAfter(size_t first) const {
    std::vector<SElem*> out;
    size_t i = 0;
    for (SElem* e : doc.m_elements)
      if (i++ >= first && !e->m_erased) out.push_back(e);
    return out;
  }
  static CRect Bounds(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    b.NormalizeRect();
    return b;
  }
  bool AnyBitmap() const {
    for (SElem* e : doc.m_elements)
      if (e->IsBitmap()) return true;
    return false;
  }
  int savedPlacement = 0, savedMode = 0;
};

TEST(CutConversionScale, TheLargerSideBecomesEightSixteenOrTwentyFourInches) {
  struct Case {
    int quality, width, height;
    double factor;
  };
  const Case cases[] = {
      {1, 20000, 10000, 4.0},      // 2 x 1 inches at low quality: 8 inches wide
      {2, 10000, 40000, 4.0},      // the height is the larger side
      {3, -30000, 5000, 8.0},      // a side's sign does not count
      {2, 0, 0, 160000.0},         // a side of 0 counts as 1
      {1, 200000000, 10, 0.0004},  // enormous: below the scaling threshold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.quality << ": " << c.width << " x " << c.height);
    EXPECT_DOUBLE_EQ(CutConversionFactor(c.quality, c.width, c.height), c.factor);
  }
  EXPECT_EQ(CutConversionSide(1), 80000);
  EXPECT_EQ(CutConversionSide(3), 240000);
}

TEST_F(SelectionTrace, SuperpositionGivesANestedPathThePenOfItsEnclosingFill) {
  struct Case {
    const char* what;
    COLORREF outer, middle;  // middle == 0: no middle path
    bool outerSelected;
    COLORREF innerPen;  // expected; RGB(1, 2, 3): unchanged
    int innerPenStyle;
  };
  const Case cases[] = {
      {"same fill", kRed, 0, true, kRed, 0},
      {"another fill", kBlue, 0, true, RGB(1, 2, 3), 5},
      {"enclosing path not selected", kRed, 0, false, RGB(1, 2, 3), 5},
      // The first enclosing path decides the same-fill test; the smaller one
      // inside it then gives its colour.
      {"smaller enclosing path of another fill", kRed, kGreen, true, kGreen, 0},
      {"first enclosing path of another fill", kBlue, kRed, true, RGB(1, 2, 3), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_elements.clear();
    EPath* outer = FilledBox(0, 0, 40000, 40000, c.outer, c.outerSelected);
    if (c.middle) FilledBox(5000, 5000, 30000, 30000, c.middle, true);
    EPath* inner = FilledBox(10000, 10000, 10000, 10000, kRed, true);
    ApplySuperposition(doc);
    EXPECT_EQ(inner->GetPenColor(), c.innerPen);
    EXPECT_EQ(inner->GetPenStyle(), c.innerPenStyle);
    EXPECT_EQ(outer->GetPenColor(), RGB(1, 2, 3)) << "nothing encloses the outer path";
  }
}

TEST_F(SelectionTrace, CutConversionTracesAFilledShapeAnInchRightAndGivesTheSelectionBack) {
  EPath* source = AddSelectedBlackBox(10000, 10000, 10000, 5000);  // 1 x 0.5 inch
  EPath* other = FilledBox(0, 30000, 5000, 5000, kBlue, false);     // not selected: left alone
  const CRect before = Bounds(source);
  const CRect otherBefore = Bounds(other);
  const size_t first = doc.m_elements.size();
  doc.ResetAllTags();
  doc.TagSelection();
  ASSERT_TRUE(ConvertSelectionForCut(doc, view.get(), 1, false));
  EXPECT_EQ(view->m_drawingSuspended, 0);
  const std::vector<SElem*> traced = LiveAfter(first);
  ASSERT_EQ(traced.size(), 1u);
  auto* path = dynamic_cast<EPath*>(traced[0]);
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(AnyBitmap()) << "the image stays out of the document";
  // The traced outline: the box's own size, an inch right of it, bottom
  // edges level; filled with its colour and without pen.
  const CRect b = Bounds(path);
  EXPECT_NEAR(b.left, before.right + 10000, 20);
  EXPECT_NEAR(b.top, before.top, 20);
  EXPECT_NEAR(b.Width(), before.Width(), 20);
  EXPECT_NEAR(b.Height(), before.Height(), 20);
  EXPECT_EQ(path->GetBrushColor(), RGB(0, 0, 0));
  EXPECT_EQ(path->GetPenStyle(), 5);
  // The source selected again at its size; every tag cleared.
  EXPECT_TRUE(source->IsSelected());
  EXPECT_FALSE(path->IsSelected());
  EXPECT_FALSE(other->IsSelected());
  EXPECT_TRUE(doc.IsPathSelected());
  EXPECT_EQ(Bounds(source), before);
  EXPECT_EQ(Bounds(other), otherBefore);
  for (SElem* e : doc.m_elements) EXPECT_EQ(e->m_classIndices[0], -999);
  // Two steps: the placing, then the tracing.
  doc.Undo(view.get());
  ASSERT_EQ(LiveAfter(first).size(), 1u);
  const CRect unplaced = Bounds(LiveAfter(first)[0]);
  EXPECT_GT(std::abs(unplaced.left - b.left), 1000) << "back where it was traced";
  EXPECT_NEAR(unplaced.Width(), b.Width(), 2);
  doc.Undo(view.get());
  EXPECT_TRUE(LiveAfter(first).empty());
  EXPECT_EQ(Bounds(source), before);
}

// Scaled up for its image and down again, the selection keeps every point
// where it was, whatever its size and place: the sizes and corners below
// do not divide evenly by the scale. The two steps undone give the drawing
// back byte for byte.
TEST_F(SelectionTrace, CutConversionLeavesTheSourceExactlyWhereItWas) {
  struct Case {
    int left, bottom, width, height;
  };
  for (const Case c : {Case{10003, 10007, 9997, 3331}, Case{7, 13, 2993, 7001}, Case{12345, 6789, 1234, 567}}) {
    SCOPED_TRACE(::testing::Message() << c.left << " " << c.bottom << " " << c.width << " " << c.height);
    doc.DeselectAll(nullptr);
    EPath* source = AddSelectedBlackBox(c.left, c.bottom, c.width, c.height);
    // A slanted side too, so that both coordinates of a point are rounded.
    source->m_points[2] += CPoint(c.width / 3, c.height / 7);
    source->RecalcBounds(1);
    const std::vector<CPoint> points = source->m_points;
    const CRect box = Bounds(source);
    const auto drawn = doc.StoreToBytes();
    const int steps = doc.m_undoStep;
    doc.ResetAllTags();
    doc.TagSelection();
    ASSERT_TRUE(ConvertSelectionForCut(doc, view.get(), 1, false));
    EXPECT_EQ(source->m_points, points);
    EXPECT_EQ(Bounds(source), box);
    EXPECT_TRUE(source->IsSelected());
    EXPECT_EQ(source->m_classIndices[0], -999);
    ASSERT_EQ(doc.m_undoStep, steps + 2);
    doc.Undo(view.get());
    doc.Undo(view.get());
    EXPECT_EQ(doc.StoreToBytes(), drawn);
  }
}

TEST_F(SelectionTrace, CutConversionWithoutExtentDoesNothing) {
  doc.ResetAllTags();
  doc.TagSelection();
  EXPECT_FALSE(ConvertSelectionForCut(doc, view.get(), 2, true));
  EXPECT_TRUE(doc.m_elements.empty());
  EXPECT_EQ(view->m_drawingSuspended, 0);
}

TEST(DoubleLineMargin, WidestPenInInchesTimesResolutionPlusTwelve) {
  struct Case {
    int pen, resolution, margin;
  };
  const Case cases[] = {{2000, 100, 32}, {1, 100, 12}, {2500, 75, 30}, {3333, 300, 111}};
  for (const Case& c : cases) EXPECT_EQ(DoubleLineMargin(c.pen, c.resolution), c.margin) << c.pen << "@" << c.resolution;
}

TEST_F(SelectionTrace, DoubleLineOutlinesAWidePenBesideTheSelection) {
  struct Case {
    int placeOnImage;
    int resolution;
  };
  for (const Case& c : {Case{1, 100}, Case{0, 100}, Case{1, 75}}) {
    SCOPED_TRACE(::testing::Message() << "placement " << c.placeOnImage << " at " << c.resolution);
    doc.m_elements.clear();
    TakeColBmpTool().m_placeOnImage = c.placeOnImage;
    TakeColBmpTool().m_mode = 0;
    EPath* line = MakePolyline({CPoint(10000, 20000), CPoint(40000, 20000)});
    line->SetPenWidth(2000, 0);  // a fifth of an inch
    line->Select(TRUE);
    doc.AddElement(line, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    CRect sel = doc.GetSelectionBounds(true, 1, true);
    sel.NormalizeRect();
    const int steps = doc.m_undoStep;
    ASSERT_TRUE(MakeDoubleLine(doc, view.get(), c.resolution));
    EXPECT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kAutomatic);
    EXPECT_FALSE(AnyBitmap()) << "the working image never joins the document";
    EXPECT_EQ(doc.m_undoStep, steps + 1) << "one undo step";
    const std::vector<SElem*> traced = LiveAfter(1);
    ASSERT_EQ(traced.size(), 1u);
    auto* outline = dynamic_cast<EPath*>(traced[0]);
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->m_closed);
    EXPECT_FALSE(outline->IsSelected());
    EXPECT_EQ(outline->GetPenColor(), RGB(0, 0, 0));
    // The image: the selection grown by the margin, a tenth of an inch right
    // of it, top edges level; the outline inside its margin, or one image
    // width further right when the tool puts outlines beside the image.
    const int pixel = 10000 / c.resolution;
    const int grow = static_cast<int>(DoubleLineMargin(2000, c.resolution) / static_cast<double>(c.resolution) * 10000);
    const int imageLeft = sel.right + grow + 1000, imageWidth = sel.Width() + 2 * grow;
    const CRect b = Bounds(outline);
    EXPECT_NEAR(b.left, imageLeft + grow + (c.placeOnImage ? 0 : imageWidth), 2 * pixel);
    EXPECT_NEAR(b.bottom, sel.bottom, 2 * pixel) << "top-aligned with the selection";
    EXPECT_NEAR(b.Width(), sel.Width(), 2 * pixel);
    EXPECT_NEAR(b.Height(), 2000, 2 * pixel) << "the pen's width: a line on each side";
    // Undone in one step.
    doc.Undo(view.get());
    EXPECT_TRUE(LiveAfter(1).empty());
    EXPECT_FALSE(line->m_erased);
  }
}

TEST_F(SelectionTrace, DoubleLineWithoutSelectionDoesNothing) {
  EPath* line = MakePolyline({CPoint(10000, 20000), CPoint(40000, 20000)});
  line->SetPenWidth(2000, 0);
  doc.AddElement(line, false);  // not selected
  EXPECT_FALSE(MakeDoubleLine(doc, view.get(), 100));
  EXPECT_EQ(doc.m_elements.size(), 1u);
}

}  // namespace

}  // namespace selection_trace_test
