// The selection helpers: a single selected picture, empty paths dropped in
// order, a circle made an ellipse, everything hidden, the first selected
// path copied, the selected texts' bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "fonts/selection_helpers.h"
#include "elements/shapes/superpath.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/picture_double.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "text/tests/dejavu_text.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace selection_helpers_test {

using namespace fonts;

namespace {

// A path that answers the type queries as a picture, so the tests need no image data. Points and
// kinds set on it still give it bounds.
struct Picture : EPath {
  BOOL IsPicture() override { return 1; }
  BOOL IsPath() override { return 0; }
};

// Holds the document of one test. Elements are created with new and handed over through Add.
// TearDown deletes whatever is in the document's list by then, including elements the helpers put
// there themselves.
class SelectionHelpers : public ::testing::Test {
 protected:
  // Tests also call this between cases to start from an empty list. The clear is what makes the
  // repeated calls possible: without it the next run, at the latest the framework's own, would
  // delete the same pointers again. Undo steps are not reset.
  void TearDown() override {
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
  template <typename T>
  T* Add(T* e, bool selected) {
    // Takes the element as its own type and returns it as such, so that a caller can go on using
    // members of the derived class.
    e->Select(selected ? TRUE : FALSE);
    doc.AddElement(e, true);
    return e;
  }
  SDoc doc;
};

}  // namespace

TEST_F(SelectionHelpers, OnlyOneSelectedPictureAndNothingElseIsASinglePicture) {
  // The path is in the document in each case, selected or not. Only the second case is single: one
  // picture selected with the path left unselected. A selected path beside it, a second picture or
  // no picture at all gives false.
  struct Case {
    bool pathSelected;
    int pictures;
    bool single;
  } cases[] = {{true, 1, false}, {false, 1, true}, {false, 2, false}, {false, 0, false}};
  for (const Case& c : cases) {
    TearDown();
    Add(new EPath(CRect(0, 0, 100, 100)), c.pathSelected);
    for (int i = 0; i < c.pictures; ++i) Add(new Picture, true);
    EXPECT_EQ(IsSinglePictureSelected(doc), c.single) << c.pathSelected << c.pictures;
  }
  // An erased picture does not count.
  TearDown();
  // Two selected pictures, one of them erased: if erased ones counted, this would be the
  // two-picture case above and give false.
  Add(new Picture, true)->m_erased = 1;
  Add(new Picture, true);
  EXPECT_TRUE(IsSinglePictureSelected(doc));
}

TEST_F(SelectionHelpers, EmptyPathsLeaveAndTheOthersKeepTheirOrder) {
  EPathArray paths;
  // Empty paths stand both at the front and between the others, so removal has to cope with both
  // places. The differing sizes 3 and 5 show which paths survived and in what order.
  for (int nodes : {0, 3, 0, 5}) {
    auto p = std::make_unique<EPath>();
    for (int k = 0; k < nodes; ++k) {
      // Kinds and points grow in step, one kind for each point, and an outline begins with a move.
      p->m_kinds.push_back(k ? kNodeLine : kNodeMove);
      p->m_points.push_back(CPoint(k * 100, nodes));
    }
    paths.push_back(std::move(p));
  }
  RemoveEmptyPaths(paths);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0]->m_kinds.size(), 3u);
  EXPECT_EQ(paths[1]->m_kinds.size(), 5u);
}

TEST_F(SelectionHelpers, ACircleBecomesAnEllipseOfItsBoundsAndStyle) {
  auto* circle = Add(new ECircle(1000, 2000, 5000, 6000), true);
  circle->SetPenColor(RGB(200, 10, 10), 0);
  circle->RecalcBounds(TRUE);
  CRect before;
  circle->GetBounds(&before, FALSE);
  SElem* e = ConvertCircleToEllipse(doc, circle);
  // The ellipse is a new element at the end of the list. The circle stays in the list, only marked
  // erased, so TearDown frees both.
  ASSERT_NE(e, circle);
  EXPECT_TRUE(e->IsEllipse());
  EXPECT_TRUE(circle->m_erased);
  EXPECT_EQ(doc.m_elements.back(), e);
  CRect after;
  e->GetBounds(&after, FALSE);
  EXPECT_EQ(after, before);
  EXPECT_EQ(e->GetPenColor(), RGB(200, 10, 10));
  // Anything else comes back unchanged.
  auto* path = Add(new EPath(CRect(0, 0, 10, 10)), true);
  EXPECT_EQ(ConvertCircleToEllipse(doc, path), path);
  EXPECT_FALSE(path->m_erased);
}

TEST_F(SelectionHelpers, HidingMarksEveryElementAndTheFirstSelectedPathIsCopied) {
  // Two decoys come before the wanted path: an unselected path and a selected ellipse. The widths
  // 10, 700 and 900 tell the paths apart, so a copy 700 wide can only be the first selected one.
  Add(new EPath(CRect(0, 0, 10, 10)), false);
  Add(new EEllipse(0, 0, 50, 50), true);
  Add(new EPath(CRect(0, 0, 700, 300)), true);
  Add(new EPath(CRect(0, 0, 900, 900)), true);
  EPath copy;
  ASSERT_TRUE(CopyFirstSelectedPath(doc, &copy));
  CRect r;
  copy.GetBounds(&r, FALSE);
  // Width is the right edge minus the left, so the edges are put in order before it is read.
  r.NormalizeRect();
  EXPECT_EQ(r.Width(), 700);
  // One element is locked and the next already erased: hiding must reach the locked one and leave
  // the erased one erased.
  doc.m_elements.front()->m_locked = 1;
  (*std::next(doc.m_elements.begin()))->m_erased = 1;
  HideAllElements(doc);
  for (SElem* e : doc.m_elements) EXPECT_TRUE(e->m_erased);
  EPath none;
  // The selected paths are all erased now, and an erased path is not copied even though it is
  // still selected.
  EXPECT_FALSE(CopyFirstSelectedPath(doc, &none));
}

TEST_F(SelectionHelpers, TheSelectedTextsBoundsAreTheirCharactersBoxes) {
  CRect r;
  EXPECT_TRUE(GetSelectedTextBounds(doc, r).IsRectEmpty());
  ResetTextSettings();
  LOGFONTA lf{};
  // At most 31 characters are copied into the zeroed structure, which leaves the last byte of the
  // 32-byte face name as its terminator.
  std::strncpy(lf.lfFaceName, "DejaVu Sans", 31);
  lf.lfWeight = 400;
  auto* a = new ETextLine();
  a->InitText("AB", 1.0, 0, 0, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
  Add(a, true);
  auto* b = new ETextLine();
  b->InitText("C", 1.0, 50000, 30000, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
  Add(b, false);
  GetSelectedTextBounds(doc, r);
  EXPECT_GT(r.Width(), 10000);
  // The second text starts at 50000 and is not selected yet, so the right edge must stay short of
  // it. Once it is selected, the edge moves beyond.
  EXPECT_LT(r.right, 50000);
  b->Select(TRUE);
  GetSelectedTextBounds(doc, r);
  EXPECT_GT(r.right, 50000);
  EXPECT_FALSE(HasMarkedTextOutline(doc));
  EPathArray outlines;
  CollectTextOutlines(doc, outlines);
  EXPECT_TRUE(outlines.empty());  // plain letters carry no outline paths
}

namespace {


// A closed square with its top left corner at (l, t). The first corner is repeated at the end,
// giving five points and five kinds. The bounds are recalculated because the points are written
// directly.
EPath* NewSquare(int l, int t, int size) {
  auto* p = new EPath();
  p->m_points = {{l, t}, {l + size, t}, {l + size, t + size}, {l, t + size}, {l, t}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

}  // namespace

TEST_F(SelectionHelpers, PicturesToTurnGiveEachLetterItsOwnColoursAndHideTheSources) {
  // "OL" with a red O and a blue L, an open line, a picture element far
  // away, and an unselected square.
  ETextLine* text = Add(NewDejaVuText("OL", 0, 0), true);
  // The last two arguments are the first and last letter to colour: 0, 0 is the O alone and 1, 1
  // the L alone.
  text->SetCharsBrushColor(RGB(200, 0, 0), 0, 0);
  text->SetCharsPenColor(RGB(200, 0, 0), 0, 0);
  text->SetCharsBrushColor(RGB(0, 0, 200), 1, 1);
  text->SetCharsPenColor(RGB(0, 0, 200), 1, 1);
  auto* line = new EPath();
  line->m_points = {{0, 20000}, {9000, 26000}};
  line->m_kinds = {kNodeMove, kNodeLine};
  line->SetPenColor(RGB(0, 120, 0), 0);
  line->RecalcBounds(1);
  Add(line, true);
  auto* picture = Add(new Picture, true);
  picture->m_points = {{70000, 70000}, {80000, 80000}};
  picture->m_kinds = {kNodeMove, kNodeLine};
  picture->RecalcBounds(1);
  EPath* other = Add(NewSquare(-30000, 0, 1000), false);
  // A mark left from earlier on an unselected element. The call must reset it to 0, so that only
  // this call's sources carry a mark.
  other->m_classIndices[0] = 7;
  const int step = doc.m_undoStep;

  std::vector<PictureDouble> pictures;
  CRect box;
  // Starts at a value that none of the results expected here has, so a fill that was never written
  // would show.
  COLORREF fill = 1;
  BuildSelectionPictures(doc, nullptr, pictures, box, fill, false);
  ASSERT_EQ(pictures.size(), 3u) << "O, L and the line; the picture element gives none";
  EXPECT_EQ(pictures[0].m_outlines.size(), 2u) << "the O: outside and hole";
  EXPECT_EQ(pictures[1].m_outlines.size(), 1u);
  EXPECT_EQ(pictures[0].m_brushColor, RGB(200, 0, 0));
  EXPECT_EQ(pictures[0].m_penColor, RGB(200, 0, 0));
  EXPECT_EQ(pictures[1].m_brushColor, RGB(0, 0, 200));
  EXPECT_EQ(pictures[1].m_penColor, RGB(0, 0, 200));
  // The O's outlines lie on the letter: inside the text's box, and not a box.
  CRect textBox;
  text->GetBounds(&textBox, FALSE);
  textBox.NormalizeRect();
  for (const PreviewOutline& o : pictures[0].m_outlines) {
    // A plain box would have four or five vertices, so more than eight means the curve of the
    // letter was followed.
    EXPECT_GT(o.vertices.size(), 8u);
    EXPECT_FALSE(o.open);
    for (const auto& v : o.vertices) {
      EXPECT_GE(v.x, textBox.left - 1);
      EXPECT_LE(v.x, textBox.right + 1);
    }
  }
  ASSERT_EQ(pictures[2].m_outlines.size(), 1u);
  EXPECT_TRUE(pictures[2].m_outlines[0].open) << "a line stays a line";
  EXPECT_EQ(pictures[2].m_penColor, RGB(0, 120, 0));
  // The box takes the picture element too; the fill is the last one's.
  EXPECT_EQ(box.right, 80000);
  EXPECT_EQ(box.bottom, 80000);
  // The line starts at 0 and the text may reach a little left of it, so the smaller value is
  // expected. The unselected square at -30000 would show here if it were counted.
  EXPECT_EQ(box.left, std::min(0L, static_cast<long>(textBox.left)));
  EXPECT_EQ(fill, picture->HasNoFill() ? 0u : picture->GetBrushColor());
  // Sources hidden and marked; the rest shown and unmarked.
  EXPECT_TRUE(text->m_erased);
  EXPECT_TRUE(line->m_erased);
  EXPECT_EQ(text->m_classIndices[0], kTurnedSourceMark);
  EXPECT_EQ(line->m_classIndices[0], kTurnedSourceMark);
  EXPECT_FALSE(picture->m_erased);
  EXPECT_EQ(picture->m_classIndices[0], 0);
  EXPECT_FALSE(other->m_erased);
  EXPECT_EQ(other->m_classIndices[0], 0);
  EXPECT_EQ(doc.m_undoStep, step) << "no step of its own unless asked";
}

TEST_F(SelectionHelpers, PicturesToTurnTakeTheFillOfTheLastSelectedAndRecordAStepWhenAsked) {
  // An unfilled path and a red filled text: the later one decides.
  for (bool textLast : {true, false}) {
    // Empties the list for the second order. The undo count carries on from the first round, which
    // is why it is read afresh before the call.
    TearDown();
    auto* path = NewSquare(0, 0, 5000);
    path->SetBrushStyle(BS_NULL, 0);
    ETextLine* text = NewDejaVuText("I", 20000, 0);
    text->SetBrushColor(RGB(255, 0, 0), 0);  // the letters
    text->m_brush.lbColor = RGB(255, 0, 0);  // the element's own brush
    if (textLast) {
      Add(path, true);
      Add(text, true);
    } else {
      Add(text, true);
      Add(path, true);
    }
    ASSERT_TRUE(path->HasNoFill());
    ASSERT_FALSE(text->HasNoFill());
    const int step = doc.m_undoStep;
    std::vector<PictureDouble> pictures;
    CRect box;
    COLORREF fill = 1;
    BuildSelectionPictures(doc, nullptr, pictures, box, fill, true);
    // With the text last the fill is its red; with the unfilled path last it is 0, although a
    // filled text is selected too.
    EXPECT_EQ(fill, textLast ? RGB(255, 0, 0) : 0u);
    EXPECT_EQ(pictures.size(), 2u);
    EXPECT_EQ(doc.m_undoStep, step + 1);
    ASSERT_FALSE(doc.m_undoLabels.empty());
    EXPECT_EQ(doc.m_undoLabels.back(), 2946u);
    // The recorded copies are the shown sources: Undo brings them back.
    doc.Undo(nullptr);
    EXPECT_FALSE(path->m_erased);
    EXPECT_FALSE(text->m_erased);
  }
}

TEST_F(SelectionHelpers, PicturesToTurnOfEllipsesAndOfATextAlongAPath) {
  auto* ellipse = Add(new EEllipse(0, 0, 20000, 10000), true);
  auto* compound = new CSuperPath();
  ETextLine* fitted = NewDejaVuText("AB", 40000, 0);
  EPath* guide = NewSquare(40000, -20000, 10000);
  guide->SetPenColor(RGB(0, 150, 0), 0);
  // Two texts go in, but only one of them may give pictures: the count of four below leaves room
  // for a single A and a single B.
  compound->SetParts(guide, fitted, NewDejaVuText("AB", 40000, 0));
  compound->RecalcBounds(1);
  Add(compound, true);
  std::vector<PictureDouble> pictures;
  CRect box;
  COLORREF fill = 0;
  BuildSelectionPictures(doc, nullptr, pictures, box, fill, false);
  ASSERT_EQ(pictures.size(), 4u) << "the ellipse, the guide path, A and B";
  ASSERT_EQ(pictures[0].m_outlines.size(), 1u);
  EXPECT_GE(pictures[0].m_outlines[0].vertices.size(), 100u);
  for (const auto& v : pictures[0].m_outlines[0].vertices) {
    // Maps each vertex to the unit circle using the centre (10000, 5000) and the half axes 10000
    // and 5000. The vertex (20000, 5000), for example, gives u = 1 and w = 0, whose squares add up
    // to 1.
    const double u = (v.x - 10000) / 10000, w = (v.y - 5000) / 5000;
    EXPECT_NEAR(u * u + w * w, 1.0, 0.02);
  }
  EXPECT_EQ(pictures[1].m_penColor, RGB(0, 150, 0));
  EXPECT_EQ(pictures[1].m_outlines[0].vertices.size(), 5u);
  EXPECT_EQ(pictures[2].m_outlines.size(), 2u) << "A: outside and hole";
  EXPECT_EQ(pictures[3].m_outlines.size(), 3u) << "B: outside and two holes";
  EXPECT_TRUE(ellipse->m_erased);
  EXPECT_TRUE(compound->m_erased);
  EXPECT_EQ(compound->m_classIndices[0], kTurnedSourceMark);
}

// Groups give their members' shapes: a compound group (as a turned shape is
// kept) one shape of all its contours in its first path's style, a plain
// group one per member; a group holding a bitmap none, and it is counted as
// left as it is.
TEST_F(SelectionHelpers, GroupsGiveTheirMembersShapesUnlessTheyHoldABitmap) {
  struct Case {
    const char* name;
    int kind;  // of the group: 0 plain, 1 compound
    bool bitmap;
    std::size_t pictures;
    std::size_t firstOutlines;
    int left;
  };
  for (const Case& c : {Case{"plain", 0, false, 2, 1, 0}, Case{"compound", 1, false, 1, 2, 0},
                        Case{"with a bitmap", 0, true, 0, 0, 1}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    auto* group = new EPicture(c.kind);
    // The two squares are freed at the end of each round while the group lives on until the next
    // TearDown, so the group must not need them after AddElement. The bitmap, in contrast, is
    // handed over to it.
    std::unique_ptr<EPath> a(NewSquare(0, 0, 5000)), b(NewSquare(10000, 0, 5000));
    a->SetPenColor(RGB(0, 0, 200), 0);
    b->SetPenColor(RGB(0, 200, 0), 0);
    group->AddElement(a.get(), nullptr);
    group->AddElement(b.get(), nullptr);
    if (c.bitmap) {
      auto* picture = new EBitmap();
      picture->m_pImage->m_bitmap.Create(8, 8, 24);
      picture->SetupAfterLoad();
      picture->SetPlacement(CRect(20000, 0, 25000, 5000));
      group->AdoptElement(picture);
    }
    group->RecalcBounds(1);
    Add(group, true);
    std::vector<PictureDouble> pictures;
    CRect box;
    COLORREF fill = 0;
    // Starts at -1, so a count that was never written fails even where 0 is expected.
    int left = -1;
    BuildSelectionPictures(doc, nullptr, pictures, box, fill, false, &left);
    ASSERT_EQ(pictures.size(), c.pictures);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(group->m_erased != 0, c.pictures > 0);
    EXPECT_EQ(group->m_classIndices[0], c.pictures > 0 ? kTurnedSourceMark : 0);
    // With no pictures the checks below would index an empty vector.
    if (c.pictures == 0) continue;
    EXPECT_EQ(pictures[0].m_outlines.size(), c.firstOutlines);
    // Blue is the pen of the first square. For the compound group this shows that the single shape
    // takes its first path's style and not the green of the second.
    EXPECT_EQ(pictures[0].m_penColor, RGB(0, 0, 200));
    // The second square starts at x = 10000. It is the last outline in both layouts: the only one
    // of the second picture for the plain group, the second of the single picture for the compound
    // one.
    EXPECT_EQ(pictures.back().m_outlines.back().vertices.front().x, 10000.0);
  }
}

}  // namespace selection_helpers_test
