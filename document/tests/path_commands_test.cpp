// The document's path commands: closing and chaining open paths, direction
// and conversions, pen and fill attributes, the colour list and fill order,
// colour-cut copies and the property list. Every command that changes the
// drawing is checked through Undo and Redo against the stored bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "document/doc_tangent.h"
#include "document/tests/test_support.h"
#include "document/tests/undo_walk.h"
#include "elements/shapes/circle.h"
#include "elements/display_settings.h"
#include "elements/shapes/registre.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace path_commands_test {

namespace {

// A COLORREF holds red in its lowest byte and blue in its third, so red is 0x0000FF.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kWhite = 0xFFFFFF;

// Builds a path of straight lines with one point for each node, the first being the move. The
// closed argument only sets the flag: the caller has to repeat the first point at the end, as
// Square does. The caller owns the result until a document or list takes it.
EPath* MakePath(std::vector<CPoint> pts, bool closed = false) {
  auto* p = new EPath();
  std::vector<int> kinds(pts.size(), kNodeLine);
  if (!kinds.empty()) kinds[0] = kNodeMove;
  p->SetGeometry(kinds, pts);
  p->m_closed = closed ? 1 : 0;
  p->RecalcBounds(1);
  return p;
}

EPath* Segment(int x1, int y1, int x2, int y2) { return MakePath({CPoint(x1, y1), CPoint(x2, y2)}); }

EPath* Square(int x, int y, int size) {
  return MakePath({CPoint(x, y), CPoint(x + size, y), CPoint(x + size, y + size), CPoint(x, y + size),
                   CPoint(x, y)},
                  true);
}

// Shared ground of the path tests: one document, one view and English texts for the undo labels
// and messages. Tests that need several independent drawings make their own SDoc and use only the
// view.
class PathCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStringLanguage("en"); }
  void TearDown() override { SetStringLanguage(""); }

  template <typename T>
  T* Add(T* e, bool selected = false) {
    e->Select(selected ? TRUE : FALSE);
    doc.AppendElement(e);
    return e;
  }
  // A registration mark that sets the origin of what is cut, at (x, y).
  CRegistre* AddOriginMark(int x, int y) {
    auto* mark = new CRegistre(3);
    mark->m_anchorX = x;
    mark->m_anchorY = y;
    mark->m_originFlag = 1;
    return Add(mark);
  }
  // A recorded join leaves absorbed paths in the list marked as erased, so counting m_elements
  // alone would not show how many paths are left. The result keeps the list order.
  std::vector<EPath*> LivePaths() {
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }

  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
};

// ---------------------------------------------------------------------------
// Undo table


class PathCommandUndoTest : public PathCommandsTest, public ::testing::WithParamInterface<UndoCase> {};

// The fixture function fills the document, then the shared helper runs the command of the case,
// undoes it and redoes it. A new command is covered by adding a row to the table below, with a
// fixture in which it has something to change.
TEST_P(PathCommandUndoTest, OneStepThatUndoAndRedoRestoreByteForByte) {
  const UndoCase& c = GetParam();
  c.fixture(doc);
  ExpectOneStepUndoneAndRedoneByteForByte(doc, view, c);
}

// The end at (10000, 10000) and the start at (10300, 10000) are 300 apart, within the 500 units
// that JoinAllOpenPaths bridges, and each path is open by itself, so closing the selection finds
// work too.
void TwoOpenSelected(SDoc& d) {
  EPath* a = Segment(0, 0, 10000, 0);
  a->AppendLinePoint(10000, 10000);
  a->Select(TRUE);
  d.AppendElement(a);
  EPath* b = Segment(10300, 10000, 20000, 10000);
  b->Select(TRUE);
  d.AppendElement(b);
}

void ChainOfThree(SDoc& d) {
  // Laid out of order: the middle piece first.
  for (EPath* p : {Segment(1000, 0, 2000, 0), Segment(0, 0, 1000, 0), Segment(2000, 0, 3000, 500)}) {
    p->Select(TRUE);
    d.AppendElement(p);
  }
}

// A square and a circle with different pens, so that a command has to handle both a path and
// another shape. The green pen and the blue fill applied by the table differ from what the
// elements have, which keeps those commands from being without effect.
void MixedSelection(SDoc& d) {
  EPath* sq = Square(0, 0, 4000);
  sq->SetPenColor(kRed, 0);
  sq->SetBrushColor(kGreen, 0);
  sq->SetBrushStyle(0, 0);
  sq->Select(TRUE);
  d.AppendElement(sq);
  auto* circle = new ECircle(10000, 0, 14000, 4000);
  circle->SetPenColor(kBlue, 0);
  circle->Select(TRUE);
  d.AppendElement(circle);
  EPath* other = Square(20000, 0, 1000);  // not selected: untouched
  d.AppendElement(other);
  // The elements were selected one by one and not through the document, so it has to work out
  // again what kinds are selected.
  d.RecomputeSelectionKinds(d.m_elements);
}

void CurvySelection(SDoc& d) {
  // A polyline along a half circle, which the refit turns into curves.
  std::vector<CPoint> pts;
  // 36 steps of 5 degrees at radius 10000 give 37 points, short enough chords for a refit to
  // follow the arc closely.
  for (int i = 0; i <= 36; ++i) {
    const double a = 3.14159265358979 * i / 36;
    pts.push_back(CPoint(static_cast<int>(10000 * std::cos(a)), static_cast<int>(10000 * std::sin(a))));
  }
  EPath* p = MakePath(pts);
  p->Select(TRUE);
  d.AppendElement(p);
  d.AppendElement(Square(20000, 0, 1000));
  d.RecomputeSelectionKinds(d.m_elements);
}

void ShortStepsSelected(SDoc& d) {
  // Twenty steps of 500 units along a line with a wobble of 5 units, then a
  // corner and ten more steps up.
  std::vector<CPoint> pts;
  // The last even step lands on (10000, 0), the corner itself; the second loop starts at 1 so that
  // the corner is not entered twice. In all there are 31 points for 30 steps.
  for (int i = 0; i <= 20; ++i) pts.push_back(CPoint(i * 500, (i % 2) * 5));
  for (int i = 1; i <= 10; ++i) pts.push_back(CPoint(10000, i * 500));
  EPath* p = MakePath(pts);
  p->Select(TRUE);
  d.AppendElement(p);
  d.AppendElement(Square(20000, 0, 1000));
  d.RecomputeSelectionKinds(d.m_elements);
}

// Corners to round: a selected square, an unselected staircase with its
// node at (3000, 13000) selected, and an unselected square left alone. The
// radius is 0.254 cm in the default display unit (1000 units), the angle
// limit 45 degrees.
void CornersToSmooth(SDoc& d) {
  // The key holds ten-thousandths of the display unit: 2540 stands for 0.254. The same key
  // therefore means another length as soon as the unit changes, which the smoothing test at the
  // end makes use of.
  WriteProfileInt("Preference", "RAYON", 2540);
  WriteProfileInt("Preference", "ANGLE", 45);
  EPath* sq = Square(0, 0, 10000);
  sq->Select(TRUE);
  d.AppendElement(sq);
  EPath* stairs = MakePath({CPoint(0, 10000), CPoint(3000, 10000), CPoint(3000, 13000), CPoint(6000, 13000),
                            CPoint(6000, 16000)});
  // Both indices are 2 because each node of this path has one point; with curves in the path, the
  // point index and the node index would differ.
  stairs->m_selPoints = {2};
  stairs->m_selNodes = {2};
  d.AppendElement(stairs);
  d.AppendElement(Square(20000, 0, 1000));
  d.RecomputeSelectionKinds(d.m_elements);
}

void NestedSameFill(SDoc& d) {
  // The inner square comes first in the list and shares the outer's fill.
  for (EPath* p : {Square(1000, 1000, 1000), Square(0, 0, 5000)}) {
    // Both squares get the same white fill, and the inner one, from 1000 to 2000, lies wholly
    // within the outer one, from 0 to 5000. Sorting thus has both an order and a colour to change.
    p->SetBrushStyle(0, 0);
    p->SetBrushColor(kWhite, 0);
    d.AppendElement(p);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PathCommandUndoTest,
    ::testing::Values(
        UndoCase{"close selected", TwoOpenSelected, [](SDoc& d, FakeView& v) { d.CloseSelectedPaths(&v); }},
        UndoCase{"enclose all", TwoOpenSelected, [](SDoc& d, FakeView&) { d.JoinAllOpenPaths(); }},
        UndoCase{"join ends", ChainOfThree, [](SDoc& d, FakeView& v) { d.JoinPathEnds(&v, 1, true); }},
        UndoCase{"reverse", MixedSelection, [](SDoc& d, FakeView& v) { d.ReverseSelectedPaths(&v); }},
        UndoCase{"to segments", MixedSelection,
                 [](SDoc& d, FakeView& v) { d.ConvertSelectionToSegments(&v); }},
        UndoCase{"to Beziers", CurvySelection, [](SDoc& d, FakeView& v) { d.ConvertSelectionToBeziers(&v); }},
        UndoCase{"to arcs", CurvySelection, [](SDoc& d, FakeView& v) { d.ConvertSelectionToArcs(&v, 32); }},
        UndoCase{"merge short segments", ShortStepsSelected,
                 [](SDoc& d, FakeView& v) { d.MergeSelectedShortSegments(&v, 30); }},
        UndoCase{"Beziers and segments", CurvySelection,
                 [](SDoc& d, FakeView& v) { d.ConvertSelectionToBeziersAndSegments(&v); }},
        UndoCase{"smooth small angles", CornersToSmooth, [](SDoc& d, FakeView& v) { d.SmoothSmallAngles(&v); }},
        UndoCase{"small segments", MixedSelection,
                 [](SDoc& d, FakeView& v) { d.SplitSelectionIntoSmallSegments(&v); }},
        UndoCase{"pen colour", MixedSelection, [](SDoc& d, FakeView& v) { d.ApplyPenColor(&v, kGreen, true); }},
        UndoCase{"fill colour", MixedSelection, [](SDoc& d, FakeView& v) { d.ApplyBrushColor(&v, kBlue); }},
        UndoCase{"pen from fill", MixedSelection, [](SDoc& d, FakeView& v) { d.SetPenColorFromBrush(&v); }},
        UndoCase{"fill from pen", MixedSelection, [](SDoc& d, FakeView& v) { d.SetBrushColorFromPen(&v); }},
        UndoCase{"pen width", MixedSelection, [](SDoc& d, FakeView&) { d.ApplyPenWidth(250); }},
        UndoCase{"pen style", MixedSelection, [](SDoc& d, FakeView&) { d.SetPenStyle(1); }},
        UndoCase{"fill style", MixedSelection, [](SDoc& d, FakeView&) { d.ApplyBrushStyle(1); }},
        UndoCase{"fill order", NestedSameFill, [](SDoc& d, FakeView& v) { d.SortByColor(&v); }},
        UndoCase{"router-bit tangents", CornersToSmooth,
                 [](SDoc& d, FakeView& v) { ASSERT_EQ(ApplyTangentToSelectedPaths(d, &v), 1); }}),
    [](const ::testing::TestParamInfo<UndoCase>& info) {
      // Test names may hold only letters, digits and underscores, so "to Beziers" becomes
      // "to_Beziers". Two cases must not become equal by this, because the names have to be unique
      // in the suite.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Commands that find nothing to change leave no undo step.
TEST_F(PathCommandsTest, CommandsThatChangeNothingLeaveNoStep) {
  // Neither square is open and they lie apart, so there is nothing to close, to join or to sort,
  // whether selected or not.
  Add(Square(0, 0, 1000));  // closed, unselected
  Add(Square(5000, 0, 1000), true);  // selected and closed
  const std::vector<std::pair<const char*, std::function<void()>>> commands = {
      {"close selected", [&] { doc.CloseSelectedPaths(&view); }},
      {"enclose all", [&] { doc.JoinAllOpenPaths(); }},
      {"join ends", [&] { doc.JoinPathEnds(&view, 1, true); }},
      {"fill order", [&] { doc.SortByColor(&view); }},
  };
  const auto bytes = doc.StoreToBytes();
  for (const auto& [name, run] : commands) {
    run();
    // Both checks are needed: a command could record an empty step without touching the drawing,
    // or change the drawing without recording it.
    EXPECT_EQ(doc.m_undoStep, 0) << name;
    EXPECT_EQ(doc.StoreToBytes(), bytes) << name;
  }
  // With nothing selected the selection commands find no target.
  doc.DeselectAll(&view);
  // The bytes are taken again after deselecting, so that the comparison measures the commands
  // alone.
  const auto unselected = doc.StoreToBytes();
  // Commands with a return value are held to that as well: no path treated, or a null rectangle
  // because no area has changed.
  const std::vector<std::pair<const char*, std::function<void()>>> onSelection = {
      {"reverse", [&] { doc.ReverseSelectedPaths(&view); }},
      {"to segments", [&] { doc.ConvertSelectionToSegments(&view); }},
      {"small segments", [&] { doc.SplitSelectionIntoSmallSegments(&view); }},
      {"to Beziers", [&] { doc.ConvertSelectionToBeziers(&view); }},
      {"to arcs", [&] { doc.ConvertSelectionToArcs(&view, 32); }},
      {"merge short segments", [&] { doc.MergeSelectedShortSegments(&view, 30); }},
      {"Beziers and segments", [&] { doc.ConvertSelectionToBeziersAndSegments(&view); }},
      {"smooth small angles", [&] { doc.SmoothSmallAngles(&view); }},
      {"router-bit tangents", [&] { EXPECT_EQ(ApplyTangentToSelectedPaths(doc, &view), 0); }},
      {"pen colour", [&] { doc.ApplyPenColor(&view, kRed, true); }},
      {"fill colour", [&] { doc.ApplyBrushColor(&view, kRed); }},
      {"pen width", [&] { EXPECT_TRUE(doc.ApplyPenWidth(10).IsRectNull()); }},
      {"pen style", [&] { EXPECT_TRUE(doc.SetPenStyle(2).IsRectNull()); }},
  };
  for (const auto& [name, run] : onSelection) {
    run();
    EXPECT_EQ(doc.m_undoStep, 0) << name;
    EXPECT_EQ(doc.StoreToBytes(), unselected) << name;
  }
}

// Arc fitting, segment merging and the Bezier copy, each on what it should
// change and nothing else.
TEST_F(PathCommandsTest, FittingArcsMergingSegmentsAndTheBezierCopy) {
  CurvySelection(doc);
  auto* curve = static_cast<EPath*>(doc.m_elements.front());
  auto* square = static_cast<EPath*>(doc.m_elements.back());
  // Copied before the command runs, as the square's own list would show only the state afterwards.
  const std::vector<CPoint> squarePoints = square->m_points;
  doc.ConvertSelectionToArcs(&view, 32);
  int arcs = 0;
  for (int k : curve->m_kinds) arcs += k == kNodeArc;
  EXPECT_GE(arcs, 1);
  // The polyline had 37 nodes, a move and 36 lines; having fewer now shows that arcs replaced
  // lines instead of being added to them.
  EXPECT_LT(curve->m_kinds.size(), 37u);
  EXPECT_EQ(curve->m_points.front(), CPoint(10000, 0));
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_FIT_ARCS);
  EXPECT_EQ(square->m_points, squarePoints) << "an unselected path is left alone";

  SDoc merged;
  ShortStepsSelected(merged);
  auto* steps = static_cast<EPath*>(merged.m_elements.front());
  merged.MergeSelectedShortSegments(&view, 30);
  // The 30 steps shrink to a few segments that stay on the L the steps
  // followed, within the tolerance.
  EXPECT_LE(steps->m_points.size(), 6u);
  // The smaller of the two distances is the one to the nearer leg of the L: the horizontal leg has
  // y = 0, the upright one x = 10000. A point (10000, 2500) gives min(2500, 0) = 0 and passes.
  for (const CPoint& q : steps->m_points)
    EXPECT_LE(std::min(std::abs(q.y), std::abs(q.x - 10000)), 30) << q.x << "," << q.y;
  EXPECT_EQ(steps->m_points.front(), CPoint(0, 0));
  EXPECT_EQ(steps->m_points.back(), CPoint(10000, 5000));
  EXPECT_EQ(merged.m_undoLabels.back(), IDS_UNDO_SIMPLIFY_SEGMENTS);

  // The Bezier copy takes the path's place in the stacking order; the path
  // is erased, kept for Undo.
  SDoc bez;
  CurvySelection(bez);
  SElem* original = bez.m_elements.front();
  bez.ConvertSelectionToBeziersAndSegments(&view);
  // Three elements: the copy, the erased original behind it and the square that was not selected.
  ASSERT_EQ(bez.m_elements.size(), 3u);
  auto* copy = dynamic_cast<EPath*>(bez.m_elements.front());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_TRUE(copy->IsSelected());
  EXPECT_EQ(*std::next(bez.m_elements.begin()), original);
  EXPECT_TRUE(original->m_erased);
  int curves = 0;
  for (int k : copy->m_kinds) curves += k == kNodeBezier;
  EXPECT_GE(curves, 1);
  EXPECT_EQ(bez.m_undoLabels.back(), IDS_UNDO_CURVE_SEGMENT);
}

// A selected text among the paths: its letters take its place in the same
// step as the refitted path; one Undo brings back text and path.
TEST_F(PathCommandsTest, BeziersAndSegmentsTurnsSelectedTextsIntoTheirLettersInTheSameStep) {
  // The outline function is static and shared by all documents, so the previous one is kept here
  // and put back at the end.
  const auto keep = SDoc::s_textOutlines;
  int asked = 0;
  SDoc::s_textOutlines = [&asked](SElem* text, DocView*, CDC*, std::vector<EPath*>& out) {
    ++asked;
    const CRect b = BoundsOf(text);
    // The width tells the two texts apart: the first is 2000 wide and gets letters, the second is
    // 500 wide and gets none.
    if (b.Width() < 1000) return;  // a text with nothing to draw
    out.push_back(Square(b.left, b.top, 400));
    out.push_back(Square(b.left + 500, b.top, 400));
    // Only the second letter comes selected. The checks below want both selected, so the command
    // has to see to the selection itself.
    out.back()->Select(TRUE);
    out.push_back(MakePath({CPoint(b.left, b.top)}));  // a lone point is no letter
  };
  CurvySelection(doc);
  SElem* curve = doc.m_elements.front();
  auto* text = Add(new KindBox(30000, 0, 32000, 1000, 2), true);
  auto* blank = Add(new KindBox(40000, 0, 40500, 1000, 2), true);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const auto before = doc.StoreToBytes();
  doc.ConvertSelectionToBeziersAndSegments(&view);
  // The text without letters was asked for its outlines too; only the empty answer keeps it in the
  // drawing.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_TRUE(text->m_erased);
  EXPECT_TRUE(curve->m_erased);
  EXPECT_FALSE(blank->m_erased) << "a text without letters stays";
  // The letters lie just before the text, selected.
  auto at = std::find(doc.m_elements.begin(), doc.m_elements.end(), text);
  ASSERT_NE(at, doc.m_elements.begin());
  // Two places and one place before the text. If the lone point had been put in as a third letter,
  // it would stand directly before the text and these two would be the wrong elements.
  std::vector<SElem*> letters = {*std::prev(at, 2), *std::prev(at)};
  for (SElem* l : letters) {
    EXPECT_TRUE(l->IsPath());
    EXPECT_FALSE(l->m_erased);
    EXPECT_TRUE(l->IsSelected());
  }
  EXPECT_EQ(BoundsOf(letters[0]).left, 30000);
  EXPECT_EQ(BoundsOf(letters[1]).left, 30500);
  const auto after = doc.StoreToBytes();
  doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_FALSE(text->m_erased);
  EXPECT_FALSE(curve->m_erased);
  // Redo, then Undo, Redo, Undo: each state the stored bytes of its match.
  for (int i = 0; i < 4; ++i) {
    // The drawing has just been undone, so the even turns redo and the odd ones undo.
    if (i % 2 == 0)
      doc.Redo(&view);
    else
      doc.Undo(&view);
    EXPECT_EQ(doc.StoreToBytes(), i % 2 == 0 ? after : before) << i;
  }

  // Only a text without letters selected: nothing changes, no step.
  SDoc alone;
  auto* lone = new KindBox(40000, 0, 40500, 1000, 2);
  lone->Select(TRUE);
  alone.AppendElement(lone);
  alone.RecomputeSelectionKinds(alone.m_elements);
  alone.ConvertSelectionToBeziersAndSegments(&view);
  EXPECT_EQ(alone.m_undoStep, 0);
  EXPECT_FALSE(lone->m_erased);
  SDoc::s_textOutlines = keep;
}

// ---------------------------------------------------------------------------
// Chaining

TEST_F(PathCommandsTest, JoinPathEndsChainsSegmentsInAnyOrderAndDeletesWithoutRecording) {
  // Three segments end to end; every order of the list gives one path.
  std::vector<int> order = {0, 1, 2};
  // The order starts sorted, which lets next_permutation pass through all six arrangements before
  // it returns false and ends the loop.
  do {
    SDoc d;
    const CPoint pts[] = {CPoint(0, 0), CPoint(1000, 0), CPoint(2000, 0), CPoint(3000, 700)};
    for (int i : order) d.AppendElement(Segment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
    // The last argument turns recording off: absorbed paths are removed from the list at once and
    // no undo step is made, which the checks on the list size and the step counter rely on.
    d.JoinPathEnds(&view, 1, false);
    ASSERT_EQ(d.m_elements.size(), 1u) << "absorbed paths are deleted for good";
    auto* p = static_cast<EPath*>(d.m_elements.front());
    // Three segments have six ends; the two shared joints are each stored once, which leaves four
    // points.
    ASSERT_EQ(p->m_points.size(), 4u);
    // Whichever piece led, the outline runs through the four points in order.
    std::vector<CPoint> got = p->m_points;
    // The direction depends on which piece came first, so an outline running backwards is turned
    // round before comparing.
    if (got.front() != pts[0]) std::reverse(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<CPoint>(std::begin(pts), std::end(pts)));
    EXPECT_TRUE(p->IsOpenPath());
    EXPECT_EQ(d.m_undoStep, 0);
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(PathCommandsTest, JoinPathEndsBridgesGapsUpToTheTolerance) {
  struct Gap {
    int gap;
    size_t livePaths;
  };
  // The gap is applied to x and y alike. With a gap of 1 the ends are 1.41 apart in a straight
  // line, yet they join at tolerance 1, because each axis is compared by itself; a gap of 2 is
  // refused.
  for (const Gap g : {Gap{0, 1}, Gap{1, 1}, Gap{2, 2}}) {
    SDoc d;
    d.AppendElement(Segment(0, 0, 1000, 0));
    d.AppendElement(Segment(1000 + g.gap, g.gap, 2000, 500));
    d.JoinPathEnds(&view, 1, true);
    size_t live = 0;
    // With recording on, the absorbed path stays in the list as erased, so only the others are
    // counted.
    for (SElem* e : d.m_elements) live += e->m_erased ? 0 : 1;
    EXPECT_EQ(live, g.livePaths) << "gap " << g.gap;
    EXPECT_EQ(d.m_undoStep, g.livePaths == 1 ? 1 : 0) << "gap " << g.gap;
  }
}

TEST_F(PathCommandsTest, JoinPathEndsClosesAChainWhoseEndsMeet) {
  Add(Segment(0, 0, 1000, 0));
  // This piece is listed second but comes last in the chain, so the ends can be found to meet only
  // after the third piece has been joined in between.
  Add(Segment(1000, 1000, 0, 1));  // ends within 1 of the first start
  Add(Segment(1000, 0, 1000, 1000));
  doc.JoinPathEnds(&view, 1, true);
  const auto live = LivePaths();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_FALSE(live[0]->IsOpenPath());
  // The last point lay at distance 1 from the first; equality here shows that it is brought onto
  // the start exactly and not merely flagged as closed.
  EXPECT_EQ(live[0]->m_points.front(), live[0]->m_points.back());
  doc.Undo(&view);
  EXPECT_EQ(LivePaths().size(), 3u) << "Undo brings the absorbed paths back";
}

// The walk of the list as it reads: restart from the head after every join.
void LiteralJoinWalk(SElemList& list, int tol) {
  // Same measure as in the command: the difference in x and in y must each stay within the
  // tolerance.
  auto near = [tol](CPoint a, CPoint b) { return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol; };
  auto openPath = [](SElem* e) { return !e->m_erased && e->IsPath() && e->IsOpenPath(); };
  bool again = true;
  while (again) {
    again = false;
    for (SElem* ea : list) {
      if (!openPath(ea)) continue;
      auto* A = static_cast<EPath*>(ea);
      EPath* partner = nullptr;
      int end = 0;
      for (SElem* ec : list) {
        if (!openPath(ec)) continue;
        auto* C = static_cast<EPath*>(ec);
        // The path meets itself at its own place in the list. A partner standing earlier has
        // already ended the loop by then, so it wins over closing; one standing later is still
        // looked at after the closing.
        if (C == A) {
          if (near(A->m_points.back(), A->m_points.front())) {
            A->Join(A);
            A->m_points.back() = A->m_points.front();
            A->m_closed = 1;
          }
          continue;
        }
        // Only the last point of A is tried, first against the start of C, then against its end. A
        // value of 1 stands for the partner's first point, 2 for its last.
        if (near(A->m_points.back(), C->m_points.front())) {
          partner = C, end = 1;
          break;
        }
        if (near(A->m_points.back(), C->m_points.back())) {
          partner = C, end = 2;
          break;
        }
      }
      // A keeps its place and takes in the partner's points. If the join is refused, both stay and
      // the outer walk goes on with the next path.
      if (partner && A->JoinAtEnds(partner, 2, end)) {
        list.remove(partner);
        delete partner;
        if (near(A->m_points.front(), A->m_points.back())) {
          A->m_points.back() = A->m_points.front();
          A->m_closed = 1;
        }
        // The list has changed and A now ends elsewhere, so it may meet paths already passed; the
        // walk begins again from the head. This is slow but leaves no doubt about the order of the
        // joins.
        again = true;
        break;
      }
    }
  }
}

TEST_F(PathCommandsTest, IndexedJoinMatchesTheLiteralWalkOnRandomSegments) {
  // A fixed seed gives the same segments on each run, so a failing round can be repeated.
  std::mt19937 rng(1234);
  for (int round = 0; round < 60; ++round) {
    // Tolerances 0, 1 and 2 take turns, and the number of segments runs from 5 to 29.
    const int tol = round % 3;
    const int n = 5 + round % 25;
    SDoc d;
    SElemList reference;
    std::uniform_int_distribution<int> coord(0, 6);
    for (int i = 0; i < n; ++i) {
      // Coordinates on a coarse grid so that many ends meet or nearly meet.
      const int x1 = coord(rng) * 3, y1 = coord(rng) * 3;
      // The grid step is 3 and the end may be shifted by 1. Ends can thus meet, miss by 1 or miss
      // by 2, as 4 and 6 do, so each tolerance decides differently.
      int x2 = coord(rng) * 3 + (rng() % 2), y2 = coord(rng) * 3;
      // Keeps a segment from having no length, which would make its two ends meet from the outset.
      if (x1 == x2 && y1 == y2) x2 += 5;
      d.AppendElement(Segment(x1, y1, x2, y2));
      // Equal but separate objects: both sides change and delete their paths, so the two lists
      // must not share them.
      reference.push_back(Segment(x1, y1, x2, y2));
    }
    d.JoinPathEnds(nullptr, tol, false);
    LiteralJoinWalk(reference, tol);
    // The loop below walks both lists in step, so their lengths must agree before the reference
    // iterator is followed.
    ASSERT_EQ(d.m_elements.size(), reference.size()) << "round " << round;
    auto it = reference.begin();
    for (SElem* e : d.m_elements) {
      auto* got = static_cast<EPath*>(e);
      auto* want = static_cast<EPath*>(*it++);
      // Points are compared in order, and path by path in list order. The command therefore has to
      // choose the same partners in the same sequence as the walk; the same outlines in another
      // order would fail.
      EXPECT_EQ(got->m_points, want->m_points) << "round " << round;
      EXPECT_EQ(got->m_kinds, want->m_kinds) << "round " << round;
      EXPECT_EQ(got->m_closed, want->m_closed) << "round " << round;
    }
    // The reference list belongs to the test and is freed here.
    SDoc::DeleteListObjects(reference);
  }
}

// The chaining of a list as it reads: the first path that goes to the
// result, closes or joins a later one, then again from the head.
void LiteralChainWalk(SElemList& list, int tolerance, int closeAll) {
  auto near = [tolerance](CPoint a, CPoint b) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
  };
  auto asPath = [](SElem* e) { return e && e->IsPath() ? static_cast<EPath*>(e) : nullptr; };
  SElemList result;
  bool again = true;
  while (again) {
    again = false;
    for (auto it = list.begin(); it != list.end(); ++it) {
      SElem* a = *it;
      // An erased path is neither moved nor joined; it waits in the list until the last loop.
      if (a->m_erased) continue;
      EPath* A = asPath(a);
      // A closed path, or an element that is not a path, goes to the result as soon as it is met.
      // This is why finished pieces come before the ones left open.
      if (!a->IsOpenPath() || !A) {
        result.push_back(a);
        list.erase(it);
        again = true;
        break;
      }
      if (!A->m_points.empty() && near(A->m_points.back(), A->m_points.front())) {
        // Here the gap is closed by a further line to the start, whereas LiteralJoinWalk moves the
        // last point. With ends at (0, 1) and (0, 0) and tolerance 1, the point (0, 0) is added
        // after (0, 1).
        if (A->m_points.back() != A->m_points.front()) A->AppendLinePoint(A->m_points.front().x, A->m_points.front().y);
        A->m_closed = 1;
        result.push_back(a);
        list.erase(it);
        again = true;
        break;
      }
      if (A->m_points.empty()) continue;
      // Partners are looked for only behind A; earlier ones have already had their turn with A as
      // a candidate.
      for (auto jt = std::next(it); jt != list.end(); ++jt) {
        EPath* X = asPath(*jt);
        if (!X || X->m_erased || !X->IsOpenPath() || X->m_points.empty()) continue;
        int end = 0;
        bool reverse = false;
        const CPoint af = A->m_points.front(), al = A->m_points.back();
        const CPoint xf = X->m_points.front(), xl = X->m_points.back();
        // The last point of A is tried before its first. The order counts when several ends meet
        // in one place, since the first match decides.
        if (near(al, xf)) end = 1;
        else if (near(al, xl)) end = 2;
        else if (near(af, xl)) end = 2, reverse = true;
        else if (near(af, xf)) end = 1, reverse = true;
        if (!end) continue;
        // The join is made at the last point of A, so a match at its first point needs A turned
        // round beforehand.
        if (reverse) A->Reverse();
        // X has passed its points to A, so it is taken out of the list and then deleted; the walk
        // starts anew because both list iterators now belong to a changed list.
        if (A->JoinAtEnds(X, 2, end)) {
          list.erase(jt);
          delete X;
          again = true;
          break;
        }
        // The join was refused, so A gets its former direction back before the next candidate is
        // compared.
        if (reverse) A->Reverse();
      }
      if (again) break;
    }
  }
  // What is left here found no partner: open paths and erased ones, in list order. With closeAll
  // set, erased ones are deleted and the others are closed by a line to their start; otherwise all
  // of them are passed on unchanged.
  for (SElem* e : list) {
    if (!closeAll) {
      result.push_back(e);
      continue;
    }
    if (e->m_erased) {
      delete e;
      continue;
    }
    if (EPath* p = asPath(e); p && !p->m_points.empty() && p->m_points.back() != p->m_points.front())
      p->AppendLinePoint(p->m_points.front().x, p->m_points.front().y);
    e->m_closed = 1;
    result.push_back(e);
  }
  // The caller's list receives the result, and the bounds are worked out last, when the points are
  // final.
  list.swap(result);
  for (SElem* e : list) e->RecalcBounds(1);
}

// Open segments and polylines on a coarse grid (many ends meet or nearly
// meet), a few closed squares and erased paths among them.
TEST_F(PathCommandsTest, IndexedChainingOfAListMatchesTheLiteralWalkOnRandomPaths) {
  std::mt19937 rng(4321);
  std::uniform_int_distribution<int> coord(0, 6);
  int roundsWithJoins = 0;
  for (int round = 0; round < 120; ++round) {
    const int tol = round % 3;
    // Changes every three rounds, so six rounds in a row cover each tolerance both with and
    // without closing.
    const int closeAll = (round / 3) % 2;
    const int n = 4 + round % 30;
    SElemList got, want;
    for (int i = 0; i < n; ++i) {
      const int kind = static_cast<int>(rng() % 10);
      std::vector<CPoint> pts;
      bool closed = false;
      if (kind == 0) {
        const int x = coord(rng) * 3, y = coord(rng) * 3;
        // Three corners with the first repeated: a closed piece, which should go to the result
        // untouched.
        pts = {CPoint(x, y), CPoint(x + 3, y), CPoint(x + 3, y + 3), CPoint(x, y)};
        closed = true;
      } else {
        const int count = 2 + static_cast<int>(rng() % 3);
        for (int k = 0; k < count; ++k) pts.push_back(CPoint(coord(rng) * 3 + static_cast<int>(rng() % 2), coord(rng) * 3));
        // Shifting the last point keeps a random path from ending exactly on its start, although
        // it may still end within the tolerance.
        if (pts.front() == pts.back()) pts.back().x += 5;
      }
      const bool erased = kind == 1;
      // Both lists get their own path from the same points, with the same erased flag, because
      // each side takes over and deletes its objects.
      for (SElemList* l : {&got, &want}) {
        EPath* p = MakePath(pts, closed);
        p->m_erased = erased ? 1 : 0;
        l->push_back(p);
      }
    }
    SDoc d;
    d.ChainListPaths(nullptr, tol, got, closeAll);
    LiteralChainWalk(want, tol, closeAll);
    ASSERT_EQ(got.size(), want.size()) << "round " << round;
    // Counts the rounds in which more than about a quarter of the paths went: with 20 paths, fewer
    // than 15 must be left.
    if (static_cast<int>(got.size()) < n - n / 4) ++roundsWithJoins;
    auto it = want.begin();
    for (SElem* e : got) {
      auto* g = static_cast<EPath*>(e);
      auto* w = static_cast<EPath*>(*it++);
      EXPECT_EQ(g->m_points, w->m_points) << "round " << round;
      EXPECT_EQ(g->m_kinds, w->m_kinds) << "round " << round;
      EXPECT_EQ(g->m_closed, w->m_closed) << "round " << round;
      EXPECT_EQ(g->m_erased, w->m_erased) << "round " << round;
    }
    SDoc::DeleteListObjects(got);
    SDoc::DeleteListObjects(want);
  }
  // Guards the test itself: if the random inputs hardly joined, both sides would agree without
  // showing anything.
  EXPECT_GT(roundsWithJoins, 60) << "the inputs chain";
}

// The tangents take the router bit of the settings (1000 units when unset)
// on each selected path, at its first segment's end; other paths stay.
TEST_F(PathCommandsTest, RouterBitTangentsOnTheSelectedPaths) {
  for (int bit : {0, 2000}) {
    SDoc d;
    if (bit)
      WriteProfileInt("Preference", "RouterBitSize", bit);
    else
      WriteProfileString("Preference", "RouterBitSize", nullptr);
    EPath* selected = Square(0, 0, 10000);
    selected->Select(TRUE);
    d.AppendElement(selected);
    EPath* other = Square(20000, 0, 10000);
    d.AppendElement(other);
    const auto otherPoints = other->m_points;
    // The expected shape comes from applying the path's own tangent command to a copy. It is made
    // before the document command, which changes the selected path in place.
    EPath expected;
    expected.m_kinds = selected->m_kinds;
    expected.m_points = selected->m_points;
    expected.m_closed = selected->m_closed;
    expected.TangentToolCommand(bit ? bit : 1000, 1, 1);
    expected.RecalcBounds(1);
    ASSERT_EQ(ApplyTangentToSelectedPaths(d, &view), 1) << bit;
    EXPECT_EQ(selected->m_points, expected.m_points) << bit;
    EXPECT_EQ(selected->m_closed, 0) << "opened for the lead-in and lead-out";
    // One arc leads in and one leads out; the square itself has none.
    EXPECT_EQ(std::count(selected->m_kinds.begin(), selected->m_kinds.end(), static_cast<int>(kNodeArc)), 2) << bit;
    EXPECT_EQ(other->m_points, otherPoints);
    EXPECT_EQ(d.m_undoLabels.back(), 2765u);
    EXPECT_TRUE(d.IsModified());
  }
  // The key is stored outside the document, so it is removed again for whatever reads it next.
  WriteProfileString("Preference", "RouterBitSize", nullptr);
}

TEST_F(PathCommandsTest, EncloseAllJoinsNearestEndsUnder500Units) {
  struct Case {
    const char* name;
    int gap;
    bool joined;
  };
  // 300 lies under the limit of 500 and 600 above it. Ends that already touch are not joined by
  // this command either, so the gap of 0 leaves both paths and makes no step.
  for (const Case c : {Case{"300 apart", 300, true}, Case{"600 apart", 600, false},
                       Case{"touching", 0, false}}) {
    SDoc d;
    EPath* a = Segment(0, 0, 10000, 0);
    EPath* b = Segment(10000 + c.gap, 0, 20000 + c.gap, 0);
    d.AppendElement(a);
    d.AppendElement(b);
    d.JoinAllOpenPaths();
    EXPECT_EQ(b->m_erased != 0, c.joined) << c.name;
    // Two segments have four end points; three are left because the two near ends become one, with
    // no short segment added between them.
    EXPECT_EQ(a->m_points.size(), c.joined ? 3u : 2u) << c.name;
    EXPECT_EQ(d.m_undoStep, c.joined ? 1 : 0) << c.name;
    EXPECT_TRUE(a->IsOpenPath()) << c.name << ": never closed on itself";
  }
}

TEST_F(PathCommandsTest, ChainListPathsPutsClosedPiecesFirstAndClosesTheRestOnRequest) {
  SElemList list;
  list.push_back(Segment(5000, 0, 6000, 0));  // alone
  list.push_back(Segment(0, 0, 1000, 0));
  list.push_back(Segment(1000, 0, 1000, 1000));
  list.push_back(Segment(1000, 1000, 0, 0));  // closes the triangle
  doc.ChainListPaths(nullptr, 0, list, 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FALSE(list.front()->IsOpenPath());
  // Three corners and the repeated start.
  EXPECT_EQ(static_cast<EPath*>(list.front())->m_points.size(), 4u);
  EXPECT_TRUE(list.back()->IsOpenPath());
  // The second call works on the result of the first: the triangle is closed already and goes
  // ahead again, and the lone segment gets a line back to its start.
  doc.ChainListPaths(nullptr, 0, list, 1);
  for (SElem* e : list) EXPECT_FALSE(e->IsOpenPath());
  auto* alone = static_cast<EPath*>(list.back());
  EXPECT_EQ(alone->m_points.back(), alone->m_points.front());
  SDoc::DeleteListObjects(list);
}

TEST_F(PathCommandsTest, CloseSelectedPathsClosesOnlySelectedOpenPaths) {
  EPath* a = Add(MakePath({CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000)}), true);
  EPath* b = Add(MakePath({CPoint(0, 5000), CPoint(1000, 5000), CPoint(1000, 6000)}), false);
  // Add sets only the flags of the elements, so the selection kinds are brought up to date before
  // the command.
  doc.RecomputeSelectionKinds(doc.m_elements);
  doc.CloseSelectedPaths(&view);
  EXPECT_FALSE(a->IsOpenPath());
  EXPECT_EQ(a->m_points.back(), CPoint(0, 0));
  EXPECT_TRUE(b->IsOpenPath());
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_CLOSE_PATH);
}

// ---------------------------------------------------------------------------
// Conversions and direction

TEST_F(PathCommandsTest, ReverseFlipsCircleDirectionAndPathOrder) {
  auto* circle = Add(new ECircle(0, 0, 1000, 1000), true);
  EPath* p = Add(Segment(0, 0, 1000, 500), true);
  // Read beforehand, because the command changes the circle in place.
  const int dir = circle->m_direction;
  doc.ReverseSelectedPaths(&view);
  EXPECT_EQ(circle->m_direction, dir ? 0 : 1);
  EXPECT_EQ(p->m_points.front(), CPoint(1000, 500));
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_REVERSE);
}

TEST_F(PathCommandsTest, ToSegmentsPutsTheCopyRightAfterTheOriginal) {
  auto* circle = Add(new ECircle(0, 0, 1000, 1000), true);
  EPath* top = Add(Square(5000, 0, 100));
  doc.ConvertSelectionToSegments(&view);
  // The circle stays in the list, erased, so that Undo can bring it back; with the copy and the
  // square that makes three.
  ASSERT_EQ(doc.m_elements.size(), 3u);
  auto it = doc.m_elements.begin();
  EXPECT_EQ(*it++, circle);
  SElem* copy = *it++;
  EXPECT_EQ(*it, top) << "the stacking order is kept";
  EXPECT_TRUE(circle->m_erased);
  ASSERT_TRUE(copy->IsPath());
  EXPECT_TRUE(copy->IsSelected());
  EXPECT_GE(static_cast<EPath*>(copy)->m_points.size(), 50u);
  EXPECT_EQ(LoadStringId(IDS_UNDO_TO_SEGMENTS), CString("&Undo   Path to segments\tCtrl+Z"));
}

// ---------------------------------------------------------------------------
// Attributes

TEST_F(PathCommandsTest, PenFromFillKeepsPageColouredAndUnfilledPensButRecordsThem) {
  EPath* red = Add(Square(0, 0, 100), true);
  red->SetBrushStyle(0, 0);
  red->SetBrushColor(kRed, 0);
  red->SetPenColor(kBlue, 0);
  // This square is filled with the page's white, the one difference from the first, whose fill is
  // red. Its pen must stay blue.
  EPath* page = Add(Square(200, 0, 100), true);
  page->SetBrushStyle(0, 0);
  page->SetBrushColor(kWhite, 0);
  page->SetPenColor(kBlue, 0);
  doc.SetPenColorFromBrush(&view);
  EXPECT_EQ(red->GetPenColor(), kRed);
  EXPECT_EQ(page->GetPenColor(), kBlue);
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(page->m_stepNumber, 1) << "recorded although unchanged";
}

TEST_F(PathCommandsTest, PenWidthAreaCoversOldAndNewPen) {
  EPath* p = Add(Square(0, 0, 1000), true);
  // The old pen is made wider than the new one on purpose: the returned area must still take in
  // the wide outline, or remains of it would stay on the screen.
  p->SetPenWidth(400, 0);
  const CRect wide = BoundsOf(p, true);
  const CRect area = doc.ApplyPenWidth(10);
  CRect norm = wide;
  // The rectangle may have its top and bottom the other way round; the comparisons below need left
  // under right and top under bottom.
  norm.NormalizeRect();
  EXPECT_LE(area.left, norm.left);
  EXPECT_GE(area.right, norm.right);
  EXPECT_LE(area.top, norm.top);
  EXPECT_GE(area.bottom, norm.bottom);
}

TEST_F(PathCommandsTest, PenRescaleReadsUntilTheFirstClearFlag) {
  // The clear flag is second, so reading stops there: the result is 0 and the count 2, the third
  // path not being read.
  const BOOL flags[] = {1, 0, 1};
  for (BOOL f : flags) Add(Square(0, 0, 100), true)->SetPenRescale(f);
  int count = -1;
  EXPECT_EQ(doc.GetPenRescale(&count), 0);
  EXPECT_EQ(count, 2);
}

// ---------------------------------------------------------------------------
// Colours and fill order

TEST_F(PathCommandsTest, ColourListInFirstMetOrderWithoutRepeats) {
  Add(Square(0, 0, 100))->SetPenColor(kRed, 0);
  Add(Square(0, 0, 200))->SetPenColor(kRed, 0);
  Add(Square(0, 0, 300))->SetPenColor(kBlue, 0);
  // Without a pen, a path is listed by its fill colour, so green appears although no outline has
  // it.
  EPath* noPen = Add(Square(0, 0, 400));
  noPen->SetPenStyle(5, 0);
  noPen->SetBrushColor(kGreen, 0);
  std::vector<COLORREF> colours;
  doc.CollectDrawingColors(colours, 0, 0);
  EXPECT_EQ(colours, (std::vector<COLORREF>{kRed, kBlue, kGreen}));
  doc.CollectDrawingColors(colours, 0, 0);
  EXPECT_EQ(colours.size(), 3u) << "a second call adds nothing";
  std::vector<COLORREF> selected;
  // The last argument limits the search to selected elements; none is selected, so the list stays
  // empty.
  doc.CollectDrawingColors(selected, 0, 1);
  EXPECT_TRUE(selected.empty());
}

TEST_F(PathCommandsTest, WhiteOutlineIsShownBlackDashedAndListedWhite) {
  auto* circle = Add(new ECircle(0, 0, 1000, 1000));
  circle->SetPenColor(kWhite, 0);
  circle->SetPenStyle(0, 0);
  doc.PrepareColorCut();
  EXPECT_EQ(circle->GetPenColor(), 0u);
  EXPECT_EQ(circle->GetPenStyle(), 1);
  EXPECT_EQ(circle->m_classIndices[1], -9998);
  EXPECT_EQ(circle->GetPenWidth(), 1);
  std::vector<COLORREF> colours;
  doc.CollectDrawingColors(colours, 0, 0);
  // The pen reads black by now, yet the list still gives white: the element keeps its real layer
  // colour apart from its pen. The last check makes sure that listing the colours does not put the
  // white pen back.
  EXPECT_EQ(colours, std::vector<COLORREF>{kWhite});
  EXPECT_EQ(circle->GetPenColor(), 0u);
}

TEST_F(PathCommandsTest, PrepareWarnsAboutIdenticalPaths) {
  Add(Square(0, 0, 100));
  Add(Square(0, 0, 100));
  // The recorder must exist before the command, or the warning would not be caught.
  ScopedMessageRecorder messages;
  doc.PrepareColorCut();
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("identical path"), -1);
}

// Identical paths are those of the same node kinds and the same points in the
// same order, among many and wherever they are in the drawing; an erased
// path or one without points is not counted.
TEST_F(PathCommandsTest, IdenticalPathsAreThoseOfTheSameNodesAndPointsInTheSameOrder) {
  // Like MakePath, but with chosen node kinds. A curve and an arc each take three points, so a
  // move and one such node use up the four points of the zigzag, just as a move and three lines
  // do.
  auto withKinds = [](std::vector<int> kinds, std::vector<CPoint> pts) {
    auto* p = new EPath();
    p->SetGeometry(kinds, pts);
    p->RecalcBounds(1);
    return p;
  };
  const std::vector<CPoint> zigzag = {CPoint(0, 0), CPoint(100, 50), CPoint(200, 0), CPoint(300, 50)};
  struct Case {
    const char* what;
    // A function rather than a finished list: the paths are made only when their case runs, and
    // the document then takes them over.
    std::function<std::vector<EPath*>()> paths;
    bool identical;
  } cases[] = {
      {"the same square twice", [] { return std::vector<EPath*>{Square(0, 0, 100), Square(0, 0, 100)}; }, true},
      {"one point one unit away",
       [] {
         return std::vector<EPath*>{Square(0, 0, 100),
                                    MakePath({CPoint(0, 0), CPoint(100, 0), CPoint(100, 101), CPoint(0, 100),
                                              CPoint(0, 0)},
                                             true)};
       },
       false},
      {"the same points, a curve in one and an arc in the other",
       [&] {
         return std::vector<EPath*>{withKinds({kNodeMove, kNodeBezier}, zigzag),
                                    withKinds({kNodeMove, kNodeArc}, zigzag)};
       },
       false},
      {"the same points, lines in one and a curve in the other",
       [&] {
         return std::vector<EPath*>{withKinds({kNodeMove, kNodeLine, kNodeLine, kNodeLine}, zigzag),
                                    withKinds({kNodeMove, kNodeBezier}, zigzag)};
       },
       false},
      {"the same points the other way round",
       [&] {
         std::vector<CPoint> back(zigzag.rbegin(), zigzag.rend());
         return std::vector<EPath*>{MakePath(zigzag), MakePath(back)};
       },
       false},
      {"x and y of one point swapped",
       [] { return std::vector<EPath*>{Segment(0, 0, 10, 20), Segment(0, 0, 20, 10)}; }, false},
      {"the second one erased",
       [] {
         EPath* second = Square(0, 0, 100);
         second->m_erased = 1;
         return std::vector<EPath*>{Square(0, 0, 100), second};
       },
       false},
      {"two paths without points", [] { return std::vector<EPath*>{new EPath(), new EPath()}; }, false},
      {"900 squares all different",
       [] {
         std::vector<EPath*> v;
         // A grid of 30 columns with steps of 200; the squares are at most 102 wide and no two
         // share a corner position, so all of them differ.
         for (int i = 0; i < 900; ++i) v.push_back(Square((i % 30) * 200, (i / 30) * 200, 100 + i % 3));
         return v;
       },
       false},
      {"900 squares, the 451st again at the end",
       [] {
         std::vector<EPath*> v;
         for (int i = 0; i < 900; ++i) v.push_back(Square((i % 30) * 200, (i / 30) * 200, 100 + i % 3));
         // Index 450 gives column 0 and row 15, thus the square at (0, 3000) with size 100, the
         // same as the 451st one made above.
         v.push_back(Square((450 % 30) * 200, (450 / 30) * 200, 100 + 450 % 3));
         return v;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the document of the paths of the case before, which would otherwise be compared as
    // well.
    SDoc::DeleteListObjects(doc.m_elements);
    for (EPath* p : c.paths()) Add(p);
    EXPECT_EQ(doc.HasDuplicatePaths(), c.identical);
  }
}

TEST_F(PathCommandsTest, FillOrderGivesAnInnerSameFillThePageColour) {
  NestedSameFill(doc);
  SElem* inner = doc.m_elements.front();
  // A page colour that no element has, so that it can be recognised on the inner square
  // afterwards.
  doc.m_pageColor = 0x123456;
  doc.SortByColor(&view);
  std::vector<SElem*> live;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) live.push_back(e);
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(BoundsOf(live[0]), Box(0, 0, 5000, 5000)) << "the container comes first";
  // The second live element is a copy that took the place of the inner square; the original stays
  // in the list, erased and still white.
  EXPECT_EQ(live[1]->GetBrushColor(), 0x123456u);
  EXPECT_EQ(inner->GetBrushColor(), kWhite) << "the user's element is kept for Undo";
  EXPECT_TRUE(doc.IsModified());
}

// ---------------------------------------------------------------------------
// Colour cut

TEST_F(PathCommandsTest, CollectingAColourGivesThePenToTheCopyNotTheDrawing) {
  EPath* sq = Add(Square(0, 0, 1000));
  // No pen but a green fill: the path is found by its fill, and the copy must be given a pen of
  // that colour to be cut at all.
  sq->SetPenStyle(5, 0);
  sq->SetBrushStyle(0, 0);
  sq->SetBrushColor(kGreen, 0);
  const auto bytes = doc.StoreToBytes();
  SElemList target;
  doc.CollectPathsOfColor(doc.m_elements, target, kGreen, false);
  ASSERT_EQ(target.size(), 1u);
  EXPECT_EQ(target.front()->GetPenColor(), kGreen);
  EXPECT_FALSE(target.front()->HasNoPen());
  EXPECT_EQ(target.front()->m_stepNumber, 0);
  EXPECT_EQ(doc.StoreToBytes(), bytes) << "the user's drawing is left as it was";
  // The copies belong to the caller of CollectPathsOfColor and not to the document.
  SDoc::DeleteListObjects(target);
}

// The cutting panel's round: the user's drawing is held, copies of a colour
// are prepared for the preview, and the drawing comes back as it was.
TEST_F(PathCommandsTest, HoldCollectPrepareAndMergeLeaveTheDrawingAsItWas) {
  EPath* filled = Add(Square(0, 0, 1000));
  filled->SetPenStyle(5, 0);
  filled->SetBrushStyle(0, 0);
  filled->SetBrushColor(kWhite, 0);
  auto* circle = Add(new ECircle(2000, 0, 3000, 1000));
  circle->SetPenColor(kWhite, 0);
  Add(Square(5000, 0, 500))->SetPenColor(kRed, 0);
  const auto bytes = doc.StoreToBytes();
  // The drawing moves to m_holdList, which frees m_elements for the copies. Until the merge below,
  // the user's elements are to be found only there.
  doc.HoldElements();
  for (COLORREF c : {kWhite, kRed}) {
    doc.CollectPathsOfColor(doc.m_holdList, doc.m_elements, c, false);
    doc.PrepareColorCut();
    std::vector<COLORREF> colours;
    doc.CollectDrawingColors(colours, 0, 0);
    // White is the hard case: PrepareColorCut shows white outlines in black, and the layer must
    // still be listed as white, both for the filled square and for the circle.
    EXPECT_EQ(colours, std::vector<COLORREF>{c}) << "the preview shows the layer in its own colour";
    // The copies must go before the next colour is collected and before the merge, or they would
    // end up in the user's drawing.
    SDoc::DeleteListObjects(doc.m_elements);
  }
  doc.MergeHeldElements(0, nullptr);
  doc.DeselectAll(nullptr);
  EXPECT_EQ(doc.StoreToBytes(), bytes);
}

TEST_F(PathCommandsTest, OriginMarkMovesTheCopiesUnlessAskedNotTo) {
  AddOriginMark(20000, 10000);
  // A second mark, to show that the first one in the list sets the origin.
  AddOriginMark(5, 5);
  EPath* p = Add(Square(30000, 20000, 1000));
  p->SetPenColor(kRed, 0);
  struct Case {
    bool noOffset;
    CRect expected;
  };
  // From (30000, 20000) less the mark at (20000, 10000) comes (10000, 10000); without the offset
  // the copy stays where the path is.
  for (const Case c : {Case{false, Box(10000, 10000, 11000, 11000)}, Case{true, Box(30000, 20000, 31000, 21000)}}) {
    SElemList target;
    doc.CollectPathsOfColor(doc.m_elements, target, kRed, c.noOffset);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(BoundsOf(target.front()), c.expected);
    SDoc::DeleteListObjects(target);
  }
  SElemList all;
  doc.CollectColorCutPaths(doc.m_elements, all, false);
  ASSERT_EQ(all.size(), 1u) << "marks are not cut";
  EXPECT_EQ(BoundsOf(all.front()), Box(10000, 10000, 11000, 11000));
  SDoc::DeleteListObjects(all);
}

TEST_F(PathCommandsTest, OpenPathsAreShownInListOrderThenWrap) {
  Add(Segment(0, 0, 100, 0));
  Add(Square(500, 500, 100));  // closed: never shown
  Add(Segment(1000, 0, 1100, 0));
  Add(Segment(2000, 0, 2100, 0));
  CPoint point, last;
  int index = 0;
  bool restart = true;
  // The last point appears twice: when no further open path follows, the search reports the last
  // one again and sets the index back to 0.
  const CPoint expected[] = {CPoint(0, 0), CPoint(1000, 0), CPoint(2000, 0), CPoint(2000, 0)};
  for (int call = 0; call < 4; ++call) {
    ASSERT_TRUE(doc.FindNextOpenPath(&view, point, last, restart, index)) << call;
    // Only the first call restarts; afterwards last and index carry the position from one call to
    // the next, so the caller must leave them alone.
    restart = false;
    EXPECT_EQ(point, expected[call]) << call;
  }
  EXPECT_EQ(index, 0) << "the fourth call wraps";
  SDoc closedOnly;
  closedOnly.AppendElement(Square(0, 0, 100));
  EXPECT_FALSE(closedOnly.FindNextOpenPath(&view, point, last, true, index));
}

// The starts are where the cut has them: measured from the first origin
// mark, wherever it stands in the list; erased paths are passed over, and
// the search leaves the drawing as it was.
TEST_F(PathCommandsTest, OpenPathsAreShownWhereTheCutHasThem) {
  Add(Segment(1000, 500, 1100, 500));
  Add(Segment(3000, 0, 3100, 0))->m_erased = 1;
  Add(Segment(4000, 700, 4100, 700));
  AddOriginMark(200, 100);
  AddOriginMark(7, 7);
  const std::vector<uint8_t> bytes = doc.StoreToBytes();
  // Cleared after the drawing is built, so that a set flag at the end can come only from the
  // search.
  doc.SetModifiedFlag(FALSE);
  CPoint point, last;
  int index = 0;
  bool restart = true;
  // With the mark at (200, 100), the start (1000, 500) becomes (800, 400) and (4000, 700) becomes
  // (3800, 600). The third call repeats the last start and the fourth begins again with the first.
  const CPoint expected[] = {CPoint(800, 400), CPoint(3800, 600), CPoint(3800, 600), CPoint(800, 400)};
  for (int call = 0; call < 4; ++call) {
    ASSERT_TRUE(doc.FindNextOpenPath(&view, point, last, restart, index)) << call;
    restart = false;
    EXPECT_EQ(point, expected[call]) << call;
  }
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.StoreToBytes(), bytes);
}

// ---------------------------------------------------------------------------
// Properties

TEST_F(PathCommandsTest, PropertyListEndsWithTheFourCounts) {
  for (int i = 0; i < 5; ++i) Add(Square(i * 1000, 0, 500));
  auto it = doc.m_elements.begin();
  (*it++)->m_erased = 1;
  (*it++)->m_erased = 1;
  (*it)->Select(TRUE);
  const std::vector<CString> lines = doc.PropertyLines(&view);
  // Eight lines at least, so that the first line and the last five checked below cannot overlap.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], CString("Back"));
  const std::vector<CString> tail(lines.end() - 5, lines.end());
  // Erased and active objects add up to the total, 2 + 3 = 5; the selected one is counted among
  // the active ones.
  EXPECT_EQ(tail, (std::vector<CString>{CString("Front"), CString("5 object(s)"), CString("2 erased object(s)"),
                                        CString("3 active object(s)"), CString("1 selected object(s)")}));
}

}  // namespace

// Smoothing small angles: the selected path everywhere, a path with a
// selected node only there, nothing else; the keys of the settings window.
TEST_F(PathCommandsTest, SmoothingSmallAnglesRoundsTheChosenCorners) {
  // The display unit is a global variable, so it is kept here and restored at the end for the
  // tests that follow.
  const int savedUnit = g_displayUnit;
  g_displayUnit = 0;  // centimetres
  CornersToSmooth(doc);
  auto it = doc.m_elements.begin();
  auto* square = static_cast<EPath*>(*it++);
  auto* stairs = static_cast<EPath*>(*it++);
  auto* other = static_cast<EPath*>(*it);
  const std::vector<CPoint> otherPoints = other->m_points;
  doc.SmoothSmallAngles(&view);
  auto arcs = [](const EPath* p) { return std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc); };
  // Four arcs, so the corner where the closed outline starts and ends is rounded as well, not only
  // the three nodes in between.
  EXPECT_EQ(arcs(square), 4);
  EXPECT_EQ(arcs(stairs), 1);
  EXPECT_EQ(other->m_points, otherPoints);
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_SMOOTH_ANGLES);
  // The radius 1000 units: fillets of half of it.
  int k = 0;
  for (int kind : square->m_kinds) {
    // k is the index of the node's first point and has to be advanced by each node's own number of
    // points, as arcs have more than lines. The distance from an arc's first to its third point is
    // taken as the radius of the fillet.
    if (kind == kNodeArc) {
      const CPoint c = square->m_points[k], e = square->m_points[k + 2];
      EXPECT_NEAR(std::hypot(e.x - c.x, e.y - c.y), 500.0, 3.0);
    }
    k += NodePointCount(kind);
  }
  // In millimetres the same key is 0.254 mm: raised to the least radius.
  SDoc mm;
  CornersToSmooth(mm);
  // Changed only after the fixture has written its keys: the stored number is the same and only
  // its reading differs.
  g_displayUnit = 5;
  mm.SmoothSmallAngles(&view);
  auto* mmSquare = static_cast<EPath*>(mm.m_elements.front());
  k = 0;
  for (int kind : mmSquare->m_kinds) {
    if (kind == kNodeArc) {
      const CPoint c = mmSquare->m_points[k], e = mmSquare->m_points[k + 2];
      // 0.254 mm is 100 units, and half of that would give fillets of 50; the 100 expected here
      // shows that the radius was raised.
      EXPECT_NEAR(std::hypot(e.x - c.x, e.y - c.y), 100.0, 3.0);
    }
    k += NodePointCount(kind);
  }
  g_displayUnit = savedUnit;
}

}  // namespace path_commands_test
