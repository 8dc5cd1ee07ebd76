// The region tool on small pictures: pieces cut with the rectangle, oval and
// circle, regions made of selected outlines (holes or a cut along them),
// regions given back to the drawing, and the refusal over a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "path/path.h"
#include "raster/tools/tests/raster_tool_fixture.h"
#include "raster/tools/tool_bmp_region.h"

namespace {

// A picture whose every pixel names its column and row.
COLORREF At(int x, int y) { return RGB(10 + 60 * x, 20 + 50 * y, 7); }

// rows[0] is the top row of the picture. RGB keeps only the low byte of each part, so from column
// 5 and row 5 on the values wrap: column 5 gives 310 - 256 = 54, row 5 gives 270 - 256 = 14. In
// the largest picture used here, 10 by 10, the wrapped values still differ from all the others, so
// a colour still tells its pixel.
std::vector<std::vector<COLORREF>> Numbered(int w, int h) {
  std::vector<std::vector<COLORREF>> rows(h, std::vector<COLORREF>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[y][x] = At(x, y);
  return rows;
}

// Drives the region tool through its mouse handlers, as a view would, and reads the result from
// the document's element list. The tool is reached through a global accessor and keeps its mode
// and copy settings between calls, so SetUp and TearDown put back whatever a test may change.
class RegionToolTest : public RasterToolFixture {
 protected:
  void SetUp() override {
    RasterToolFixture::SetUp();
    // The hook captures this fixture and appends to its prompts, so it must not be called once the
    // fixture is gone.
    rastertool::GetHooks().statusPrompt = [this](UINT id) { prompts.push_back(id); };
    tool().SetCopySettingsSource(nullptr);
  }
  void TearDown() override {
    // Setting the mode sends a prompt through the hook, so this runs before the base class takes
    // its setup down.
    tool().SetMode(0);
    tool().SetCopySettingsSource(nullptr);
    RasterToolFixture::TearDown();
  }
  static SToolBmpRegion& tool() { return BmpRegionTool(); }

  // Picks the mode as the menu does, then drags between two document points.
  void Drag(int mode, CPoint from, CPoint to, UINT flags = 0) {
    // A successful cut leaves the selection tool current, so the region tool is chosen again
    // before each drag; the mode is set after that.
    SetCurrentTool(view.get(), nullptr, kToolBmpRegion, TRUE);
    tool().SetMode(mode);
    // The handlers take device points, while the tests think in document units with y growing
    // upwards; Dev converts between the two.
    const CPoint a = Dev(from.x, from.y), b = Dev(to.x, to.y);
    tool().OnLButtonDown(view.get(), nullptr, MK_LBUTTON | flags, a.x, a.y);
    // A stop half way gives the tool an intermediate position, so a result built from anything but
    // the last point would show up in the bounds.
    tool().OnMouseMove(view.get(), nullptr, MK_LBUTTON | flags, (a.x + b.x) / 2, (a.y + b.y) / 2);
    tool().OnMouseMove(view.get(), nullptr, MK_LBUTTON | flags, b.x, b.y);
    // The release carries only the extra flags: by then the left button no longer counts as down,
    // but Shift must still be seen.
    tool().OnLButtonUp(view.get(), nullptr, flags, b.x, b.y);
  }
  // Press and release on one point with no move between them, which is all that the outline and
  // erase modes need.
  void Click(int mode, CPoint at) {
    SetCurrentTool(view.get(), nullptr, kToolBmpRegion, TRUE);
    tool().SetMode(mode);
    const CPoint a = Dev(at.x, at.y);
    tool().OnLButtonDown(view.get(), nullptr, MK_LBUTTON, a.x, a.y);
    tool().OnLButtonUp(view.get(), nullptr, 0, a.x, a.y);
  }
  // The pictures of the drawing other than the given one.
  std::vector<EBitmap*> OtherImages(EBitmap* except) {
    // Erased elements can stay in the list, so they are skipped. Passing nullptr excludes nothing
    // and gives all live pictures, which is how a test finds the picture again after an Undo.
    std::vector<EBitmap*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsBitmap() && e != except) out.push_back(static_cast<EBitmap*>(e));
    return out;
  }
  // The point is the corner with the smallest x and y: 2000, 2000 with side 3000 spans 2000 to
  // 5000 both ways. The document keeps this very object, so the returned pointer can be used to
  // select it again later.
  EPath* SelectedSquare(int x, int y, int side) {
    EPath* p = MakeSquare(x, y, side);
    p->Select(TRUE);
    doc.AddElement(p, false);
    return p;
  }
  // The answer takes the clip mask into account, so a point inside the bounds but in a hole of the
  // region is a miss.
  bool Hit(EBitmap* image, int x, int y) {
    const CPoint d = Dev(x, y);
    return image->HitTest(view.get(), d.x, d.y, 0) != 0;
  }
  static CRect Bounds(SElem* e) {
    CRect b;
    e->GetBounds(&b, FALSE);
    return b;
  }

  // Prompt ids in order of arrival. Clear it before checking, since setup and tool changes may
  // have added some.
  std::vector<UINT> prompts;
};

// One pixel is 1000 units wide, so x from 1000 to 3000 covers columns 1 and 2. Rows count down
// from y = 4000, so y from 3000 to 1000 covers rows 1 and 2.
TEST_F(RegionToolTest, RectangleCutsTheCoveredPixelsIntoANewSelectedPicture) {
  EBitmap* source = AddImage(Numbered(4, 4), ElemRect(0, 0, 4000, 4000));
  const auto before = Pixels(source);
  ScopedMessageRecorder quiet;
  Drag(SToolBmpRegion::kRectangle, CPoint(1000, 3000), CPoint(3000, 1000));

  const auto cut = OtherImages(source);
  ASSERT_EQ(cut.size(), 1u);
  EBitmap* piece = cut[0];
  // Columns 1-2 and rows 1-2 (from the top) of the source.
  EXPECT_EQ(Pixels(piece), (std::vector<std::vector<COLORREF>>{{At(1, 1), At(2, 1)}, {At(1, 2), At(2, 2)}}));
  EXPECT_EQ(Bounds(piece), ElemRect(1000, 1000, 3000, 3000));
  EXPECT_EQ(piece->m_pImage->m_pixelSize, CSize(2, 2));
  EXPECT_EQ(piece->m_pImage->m_title, CString(LoadStringId(kStrRegionTitle)));
  EXPECT_FALSE(piece->m_hasClipMask);
  // Only the piece is selected, the selection tool is current, the source
  // is untouched.
  EXPECT_TRUE(piece->IsSelected());
  EXPECT_FALSE(source->IsSelected());
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(Pixels(source), before);
  EXPECT_EQ(quiet.Count(), 0u);
  // One undo step takes the piece away.
  doc.Undo(view.get());
  // Empty also means that the source is still the same object: had Undo put a restored copy in its
  // place, the copy would be listed here.
  EXPECT_TRUE(OtherImages(source).empty());
}

// The drag reaches 6000 but the picture ends at 4000, so only the square from 3000 to 4000 is
// left. That is column 3 of the top row, a single pixel.
TEST_F(RegionToolTest, RectanglePartlyOutsideKeepsToThePicture) {
  EBitmap* source = AddImage(Numbered(4, 4), ElemRect(0, 0, 4000, 4000));
  Drag(SToolBmpRegion::kRectangle, CPoint(3000, 3000), CPoint(6000, 6000));
  const auto cut = OtherImages(source);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(Bounds(cut[0]), ElemRect(3000, 3000, 4000, 4000));
  EXPECT_EQ(Pixels(cut[0]), (std::vector<std::vector<COLORREF>>{{At(3, 0)}}));
}

TEST_F(RegionToolTest, DragsThatCutNothing) {
  struct Case {
    const char* what;
    CPoint from, to;
  };
  const Case cases[] = {
      {"a click without drag", CPoint(2000, 2000), CPoint(2000, 2000)},
      {"a drag of no width", CPoint(1000, 1000), CPoint(1000, 3000)},
      {"a press beside the picture", CPoint(6000, 6000), CPoint(8000, 8000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EBitmap* source = AddImage(Numbered(4, 4), ElemRect(0, 0, 4000, 4000));
    Drag(SToolBmpRegion::kRectangle, c.from, c.to);
    EXPECT_TRUE(OtherImages(source).empty());
    // The picture leaves the list before it is deleted, so the list never holds a dead pointer.
    // Left in, it would count as another picture in the next case.
    doc.m_elements.remove(source);
    delete source;
  }
}

// The constraint takes the longer side of the drag: 2000 across and 1000 up become 2000 by 2000.
// The oval does so only with Shift, the circle without any key.
TEST_F(RegionToolTest, OvalAndCircleGiveAnEllipticRegionWithTheSquareConstraint) {
  struct Case {
    int mode;
    UINT flags;
    CRect expected;
  };
  // The drag goes 2000 right and 1000 up from (1000, 1000).
  const Case cases[] = {
      {SToolBmpRegion::kOval, 0, ElemRect(1000, 1000, 3000, 2000)},
      {SToolBmpRegion::kOval, MK_SHIFT, ElemRect(1000, 1000, 3000, 3000)},
      {SToolBmpRegion::kCircle, 0, ElemRect(1000, 1000, 3000, 3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flags " << c.flags);
    EBitmap* source = AddImage(Numbered(8, 8), ElemRect(0, 0, 8000, 8000));
    Drag(c.mode, CPoint(1000, 1000), CPoint(3000, 2000), c.flags);
    const auto cut = OtherImages(source);
    ASSERT_EQ(cut.size(), 1u);
    EBitmap* piece = cut[0];
    EXPECT_EQ(Bounds(piece), c.expected);
    ASSERT_TRUE(piece->m_hasClipMask);
    ASSERT_NE(piece->m_pClipMask, nullptr);
    // The mask holds the ellipse alone, with no border around it, so its inside is what counts as
    // picture.
    ASSERT_EQ(piece->m_pClipMask->GetCount(), 1);
    const CRect mb = Bounds(piece->m_pClipMask);
    // The curve may miss the exact bounds by 20 units, a fiftieth of a 1000-unit pixel.
    EXPECT_NEAR(mb.left, c.expected.left, 20);
    EXPECT_NEAR(mb.right, c.expected.right, 20);
    EXPECT_NEAR(ElemBottom(mb), ElemBottom(c.expected), 20);
    EXPECT_NEAR(ElemTop(mb), ElemTop(c.expected), 20);
    // The centre counts as the picture, the corners do not.
    const int cx = (c.expected.left + c.expected.right) / 2, cy = (ElemBottom(c.expected) + ElemTop(c.expected)) / 2;
    EXPECT_TRUE(Hit(piece, cx, cy));
    // The point lies inside the bounding box but off the ellipse. For the circle of radius 1000 it
    // is 940 away from the centre on both axes, about 1329 in all.
    EXPECT_FALSE(Hit(piece, c.expected.left + 60, ElemBottom(c.expected) + 60));
    EXPECT_FALSE(Hit(piece, c.expected.right - 60, ElemTop(c.expected) - 60));
    // The loop frees the elements and leaves dead pointers behind, so the list is cleared at once.
    // The next case then sees only its own picture and piece.
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
}

// The longer distance sets the side and each axis keeps its own direction. From (100, 100) to
// (120, 50) the distances are 20 and 50, so x goes 50 right to 150 and y stays at 50.
TEST_F(RegionToolTest, SquareConstraintFollowsThePointerQuadrant) {
  const CPoint d(100, 100);
  EXPECT_EQ(SToolBmpRegion::ConstrainToSquare(d, CPoint(130, 110)), CPoint(130, 130));
  EXPECT_EQ(SToolBmpRegion::ConstrainToSquare(d, CPoint(90, 60)), CPoint(60, 60));
  EXPECT_EQ(SToolBmpRegion::ConstrainToSquare(d, CPoint(120, 50)), CPoint(150, 50));
  EXPECT_EQ(SToolBmpRegion::ConstrainToSquare(d, CPoint(40, 110)), CPoint(40, 160));
}

TEST_F(RegionToolTest, CustomRegionWithYesMakesHolesAndKeepsOneBorder) {
  EBitmap* image = AddImage(Numbered(10, 10), ElemRect(0, 0, 10000, 10000));
  SelectedSquare(2000, 2000, 3000);
  {
    ScopedMessageRecorder answers({IDYES});
    Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().text, CString(LoadStringId(kStrIncludeRegion)));
  }
  ASSERT_TRUE(image->m_hasClipMask);
  // The border is what keeps the rest of the picture visible. By the even-odd rule 8000, 8000 lies
  // in one outline and counts, while 3500, 3500 lies in two and does not.
  ASSERT_EQ(image->m_pClipMask->GetCount(), 2);  // border, square
  EXPECT_EQ(Bounds(image->m_pClipMask->GetAt(0)), ElemRect(0, 0, 10000, 10000));
  EXPECT_FALSE(Hit(image, 3500, 3500));  // in the hole
  EXPECT_TRUE(Hit(image, 8000, 8000));
  EXPECT_TRUE(image->IsSelected());
  EXPECT_TRUE(doc.IsBitmapSelected());
  EXPECT_TRUE(OtherImages(image).empty());

  // A second insertion of an overlapping square: still one border, and the
  // part the two squares share counts again (even-odd).
  for (SElem* e : doc.m_elements)
    if (!e->IsBitmap()) e->Select(FALSE);
  // The first square has just been deselected, so only this one is offered for the second
  // insertion. It spans 4000 to 7000 and shares 4000 to 5000 with the first.
  SelectedSquare(4000, 4000, 3000);
  {
    ScopedMessageRecorder answers({IDYES});
    Click(SToolBmpRegion::kCustom, CPoint(9000, 9000));
  }
  // Border and two squares. A second border would add one to the count at every point of the
  // picture and so turn the whole region inside out.
  ASSERT_EQ(image->m_pClipMask->GetCount(), 3);
  EXPECT_FALSE(Hit(image, 3000, 3000));  // first square only
  // Three outlines contain this point: the border and both squares. An odd number means filled.
  EXPECT_TRUE(Hit(image, 4500, 4500));   // both squares: filled again
  EXPECT_FALSE(Hit(image, 6500, 6500));  // second square only
  EXPECT_TRUE(Hit(image, 9500, 1000));
}

TEST_F(RegionToolTest, CustomRegionInsertionIsOneUndoStep) {
  g_nbImageUndo = 0;  // recorded even so
  EBitmap* image = AddImage(Numbered(10, 10), ElemRect(0, 0, 10000, 10000));
  SelectedSquare(2000, 2000, 3000);
  ScopedMessageRecorder answers({IDYES});
  Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
  ASSERT_TRUE(image->m_hasClipMask);
  EXPECT_TRUE(doc.IsModified());
  doc.Undo(view.get());
  // The picture is looked up again because Undo may put another object in its place, which would
  // make the old pointer unusable. at() throws if no picture is left.
  EBitmap* restored = OtherImages(nullptr).at(0);
  EXPECT_FALSE(restored->m_hasClipMask);
  EXPECT_TRUE(Hit(restored, 3500, 3500));
}

// Answering No leaves the clicked picture whole and makes a new one, limited to the bounds of the
// outlines and masked by them.
TEST_F(RegionToolTest, CustomRegionWithNoCutsAPictureAlongTheOutlines) {
  EBitmap* image = AddImage(Numbered(10, 10), ElemRect(0, 0, 10000, 10000));
  SelectedSquare(2000, 2000, 3000);
  ScopedMessageRecorder answers({IDNO});
  Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
  EXPECT_FALSE(image->m_hasClipMask);
  const auto cut = OtherImages(image);
  ASSERT_EQ(cut.size(), 1u);
  EBitmap* piece = cut[0];
  EXPECT_EQ(Bounds(piece), ElemRect(2000, 2000, 5000, 5000));
  EXPECT_EQ(piece->m_pImage->m_pixelSize, CSize(3, 3));
  // The top left pixel of the piece starts at x = 2000, column 2, and at y = 5000, which is (10000
  // - 5000) / 1000 = 5 rows down.
  EXPECT_EQ(piece->m_pImage->m_bitmap.GetPixelColor(0, 0), At(2, 5));
  ASSERT_TRUE(piece->m_hasClipMask);
  ASSERT_EQ(piece->m_pClipMask->GetCount(), 1);  // the outline alone: inside counts
  EXPECT_TRUE(Hit(piece, 3500, 3500));
  EXPECT_TRUE(piece->IsSelected());
}

TEST_F(RegionToolTest, CustomRegionOutsideThePictureChangesNothing) {
  EBitmap* image = AddImage(Numbered(10, 10), ElemRect(0, 0, 10000, 10000));
  EPath* square = SelectedSquare(20000, 20000, 3000);
  // Both answers run on the same picture, which works only because neither may change it.
  for (int answer : {IDYES, IDNO}) {
    square->Select(TRUE);  // each click leaves nothing selected
    ScopedMessageRecorder answers({answer});
    Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
    // Two messages: first the question, then the notice that no region was made.
    ASSERT_EQ(answers.Count(), 2u);
    EXPECT_EQ(answers.Last().text, CString(LoadStringId(kStrNoRegionCreated)));
    EXPECT_FALSE(image->m_hasClipMask);
    EXPECT_TRUE(OtherImages(image).empty());
  }
}

TEST_F(RegionToolTest, CustomRegionTakesClosedOutlinesOnly) {
  EBitmap* image = AddImage(Numbered(10, 10), ElemRect(0, 0, 10000, 10000));
  // An open path and another picture give nothing.
  EPath* open = MakePolyline({CPoint(1000, 1000), CPoint(4000, 1000), CPoint(4000, 4000)}, false);
  open->Select(TRUE);
  doc.AddElement(open, false);
  EBitmap* other = AddImage(Numbered(2, 2), ElemRect(20000, 0, 22000, 2000));
  other->Select(TRUE);
  {
    ScopedMessageRecorder answers({IDYES});
    Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
    // With no closed outline selected the question itself is left out, so the prepared answer goes
    // unused.
    EXPECT_EQ(answers.Count(), 0u);  // nothing to ask about
  }
  EXPECT_FALSE(image->m_hasClipMask);
  // A selected group gives its closed children.
  auto* group = new EPicture(1);
  EPath* a = MakeSquare(1000, 1000, 2000);
  EPath* b = MakePolyline({CPoint(6000, 6000), CPoint(9000, 6000)}, false);
  // The originals are deleted right after being added, so the group has to hold copies of its own.
  group->AddElement(a, nullptr);
  group->AddElement(b, nullptr);
  delete a;
  delete b;
  group->RecalcBounds(1);
  doc.AddElement(group, false);
  // Drops the open path and the other picture from the selection, leaving the group as the only
  // source of outlines.
  doc.ClearSelection();
  group->Select(TRUE);
  {
    ScopedMessageRecorder answers({IDYES});
    Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
  }
  ASSERT_TRUE(image->m_hasClipMask);
  // The border and the closed child; the open child adds nothing.
  EXPECT_EQ(image->m_pClipMask->GetCount(), 2);
  EXPECT_FALSE(Hit(image, 2000, 2000));
}

TEST_F(RegionToolTest, PolygonsAreOnePerContour) {
  EPath two;
  two.m_points = {CPoint(0, 0),       CPoint(100, 0),     CPoint(100, 100), CPoint(0, 0),
                  CPoint(200, 200),   CPoint(300, 200),   CPoint(300, 300), CPoint(300, 300)};
  two.m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeMove, kNodeLine, kNodeLine, kNodeLine};
  // Each move node starts a new polygon. The first contour already ends on its starting point and
  // comes back unchanged. The caller owns the returned paths and deletes them below.
  auto polys = SToolBmpRegion::SplitIntoPolygons(&two);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0]->m_points, (std::vector<CPoint>{CPoint(0, 0), CPoint(100, 0), CPoint(100, 100), CPoint(0, 0)}));
  // The second contour is closed on its first point, its repeated end dropped.
  EXPECT_EQ(polys[1]->m_points,
            (std::vector<CPoint>{CPoint(200, 200), CPoint(300, 200), CPoint(300, 300), CPoint(200, 200)}));
  for (EPath* p : polys) {
    EXPECT_EQ(p->m_kinds.front(), kNodeMove);
    EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeMove), 1);
    delete p;
  }
}

TEST_F(RegionToolTest, EraseGivesTheOutlinesBackWithOneUndoStep) {
  g_nbImageUndo = 0;  // the step is recorded whatever this says
  EBitmap* image = AddImage(Numbered(10, 10), ElemRect(0, 0, 10000, 10000));
  SelectedSquare(2000, 2000, 3000);
  {
    ScopedMessageRecorder answers({IDYES});
    Click(SToolBmpRegion::kCustom, CPoint(8000, 8000));
  }
  ASSERT_EQ(image->m_pClipMask->GetCount(), 2);
  // Keeps the pointers of the live elements, so whatever the erase adds can be told apart from the
  // square that was there all along.
  const std::vector<SElem*> before = LiveElements(doc);
  ASSERT_EQ(before.size(), 2u);  // the picture and the square

  Click(SToolBmpRegion::kErase, CPoint(8000, 8000));
  EXPECT_FALSE(image->m_hasClipMask);
  EXPECT_EQ(image->m_pClipMask, nullptr);
  std::vector<CRect> given;
  for (SElem* e : LiveElements(doc))
    if (std::find(before.begin(), before.end(), e) == before.end()) {
      EXPECT_TRUE(e->IsPath());
      EXPECT_EQ(e->GetBrushStyle(), static_cast<int>(BS_NULL));  // hollow: the picture shows through
      given.push_back(Bounds(e));
    }
  // The border comes back as a path too, not just the hole, and in mask order: border first, then
  // square. With the picture and the original square that makes four live elements.
  EXPECT_EQ(given, (std::vector<CRect>{ElemRect(0, 0, 10000, 10000), ElemRect(2000, 2000, 5000, 5000)}));
  EXPECT_EQ(doc.GetUndoMenuText(), CString(LoadStringId(kStrUndoEraseRegion)));
  EXPECT_TRUE(Hit(image, 3500, 3500));

  // Only the erase is taken back. The earlier insertion is a step of its own, so the picture has
  // its mask and its hole again.
  doc.Undo(view.get());
  const auto images = OtherImages(nullptr);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(LiveCount(doc), 2);  // the outlines given back are gone again
  EBitmap* back = images[0];
  EXPECT_TRUE(back->m_hasClipMask);
  EXPECT_FALSE(Hit(back, 3500, 3500));
}

// The erase is recorded even when there is no outline to give back, so the undo menu names it
// although the picture looks the same.
TEST_F(RegionToolTest, EraseOnAPictureWithoutRegionRecordsTheStepOnly) {
  EBitmap* image = AddImage(Numbered(4, 4), ElemRect(0, 0, 4000, 4000));
  const auto before = Pixels(image);
  const std::size_t count = doc.m_elements.size();
  Click(SToolBmpRegion::kErase, CPoint(2000, 2000));
  EXPECT_EQ(doc.GetUndoMenuText(), CString(LoadStringId(kStrUndoEraseRegion)));
  EXPECT_EQ(LiveCount(doc), 1);
  EXPECT_EQ(Pixels(image), before);
  EXPECT_FALSE(image->m_hasClipMask);
  // The list may grow through elements kept for undo; the live count above is the one that must
  // stay at 1.
  EXPECT_GE(doc.m_elements.size(), count);
}

TEST_F(RegionToolTest, AGroupAboveThePictureIsRefused) {
  EBitmap* image = AddImage(Numbered(4, 4), ElemRect(0, 0, 4000, 4000));
  // The group spans 1000 to 3000 both ways, so the press at 2000, 2000 falls on it as well as on
  // the picture.
  AddGroup(1000, 1000, 2000);
  for (int mode : {SToolBmpRegion::kRectangle, SToolBmpRegion::kErase}) {
    SCOPED_TRACE(mode);
    ScopedMessageRecorder messages;
    Drag(mode, CPoint(2000, 2000), CPoint(3500, 3500));
    // One message for the whole drag: the moves and the release after a refused press must stay
    // silent.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, CString(LoadStringId(kStrGroupRefused)));
    EXPECT_TRUE(OtherImages(image).empty());
  }
}

TEST_F(RegionToolTest, ModesAndPrompts) {
  struct Case {
    int asked, mode;
    UINT prompt;
  };
  // Modes 0 to 4 are kept as asked. Values past either end, 5 and -1, fall back to mode 0 with its
  // prompt. Each call sends exactly one prompt.
  const Case cases[] = {{0, 0, kStrIdlePrompt}, {1, 1, kStrIdlePrompt}, {2, 2, kStrIdlePrompt},
                        {3, 3, kStrSelectImage}, {4, 4, kStrSelectImage}, {5, 0, kStrIdlePrompt},
                        {-1, 0, kStrIdlePrompt}};
  for (const Case& c : cases) {
    prompts.clear();
    tool().SetMode(c.asked);
    EXPECT_EQ(tool().GetMode(), c.mode) << c.asked;
    EXPECT_EQ(prompts, std::vector<UINT>{c.prompt}) << c.asked;
  }
}

TEST_F(RegionToolTest, CopySettingsCarryRulerAndComment) {
  EBitmap* source = AddImage(Numbered(4, 4), ElemRect(0, 0, 4000, 4000));
  source->m_pImage->m_rulerScale = 25.0;
  source->m_pImage->m_rulerUnit = 2;
  source->m_pImage->m_commentFile = "voice.wav";
  struct Case {
    bool ruler, comment;
  };
  // Neither setting, then each one alone, so a flag that also carried the other's data would be
  // noticed.
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << c.ruler << c.comment);
    // The case is captured by value because the tool keeps the function after this pass, when the
    // loop variable is gone.
    tool().SetCopySettingsSource([c] { return SToolBmpRegion::CopySettings{c.ruler, c.comment}; });
    Drag(SToolBmpRegion::kRectangle, CPoint(500, 500), CPoint(2000, 2000));
    const auto cut = OtherImages(source);
    ASSERT_EQ(cut.size(), 1u);
    EBitmap* piece = cut[0];
    // Without the flag the piece has scale 0 and unit 0 instead of the source's values. The scale
    // is carried over unchanged, so comparing doubles exactly is fine.
    EXPECT_EQ(piece->m_pImage->m_rulerScale, c.ruler ? 25.0 : 0.0);
    EXPECT_EQ(piece->m_pImage->m_rulerUnit, c.ruler ? 2 : 0);
    EXPECT_EQ(piece->m_pImage->m_commentFile, CString(c.comment ? "voice.wav" : ""));
    // Only the piece goes; the source serves all cases, and a leftover piece would break the count
    // of one in the next pass.
    doc.m_elements.remove(piece);
    delete piece;
  }
}

}  // namespace
