/*
 * Checks how a document picks, selects, orders, bounds and copies its elements, and how the
 * clipboard indexes its copies. The fixture holds one SDoc and a fake view that turns document
 * points into the device points the picking calls take. Tests put boxes into the element list, set
 * selection, erasure or locking on them, call the document, and compare flags, list order, bounds
 * or m_selectionKinds, the mask of selected kinds. Where a test writes flags or the list directly,
 * the mask is not kept up on the way and has to be rebuilt before it is read. Cases that must not
 * inherit selection from one another build their own SDoc.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/clipboard.h"
#include "document/tests/test_support.h"
#include "platform/exceptions.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace select_test {

namespace {

// Shared fixture: Build makes a row of lettered boxes, Mark sets their state, and Letters reads
// the stacking order back as a string that can be compared with the expected one.
class SelectTest : public ::testing::Test {
 protected:
  // Letters name the elements; order is bottom first.
  void Build(const std::string& letters) {
    int x = 0;
    // Boxes are 1000 wide with gaps of 1000, so "ABC" covers 0..1000, 2000..3000 and 4000..5000.
    // Tests rely on these positions for their points and rectangles.
    for (char c : letters) {
      auto* box = new TestBox(x, 0, x + 1000, 1000);
      box->m_id = c;
      doc.AppendElement(box);
      named[c] = box;
      x += 2000;
    }
    // Appending may have marked the document changed, so the flag is cleared to give each test an
    // unmodified start.
    doc.SetModifiedFlag(FALSE);
  }
  // The cast is unchecked, so this may be called only while every element in the list is a
  // TestBox, as after Build.
  std::string Letters() const {
    std::string s;
    for (SElem* e : doc.m_elements) s += static_cast<char>(static_cast<TestBox*>(e)->m_id);
    return s;
  }
  // Overwrites both flags on every named box: a letter missing from a string gets that flag
  // cleared. It writes the fields directly, so m_selectionKinds is not brought up to date.
  void Mark(const std::string& selected, const std::string& erased = "") {
    for (auto& [c, box] : named) {
      box->m_selected = selected.find(c) != std::string::npos;
      box->m_erased = erased.find(c) != std::string::npos;
    }
  }
  // Client point of a document point.
  CPoint At(int x, int y) const { return view.DocToDev(x, y); }

  // Members are constructed in this order and destroyed in reverse, so the settings scope is in
  // place before the document exists and outlasts it. The map holds bare pointers to elements that
  // are in the document's list.
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
  std::map<char, TestBox*> named;
};

// For a single element that answers to several kinds only one bit is recorded, and it is not
// simply the highest: 8|4 gives 4, while 4|256 gives 256. The order in which the kinds are tested
// decides, so reordering those tests changes the results here.
TEST_F(SelectTest, KindMaskTakesLastAnsweringTest) {
  struct Case {
    int kinds;
    int bit;
  };
  const Case cases[] = {
      {1, 1},      {2, 2},        {4, 4},           {8, 8},          {16, 16},
      {32, 32},    {64, 64},      {128, 128},       {256, 256},      {512, 512},
      {1024, 1024}, {4096, 4096}, {1 | 4, 4},       {8 | 4, 4},      {4 | 256, 256},
      {2 | 32, 32}, {0, 0},       {4 | 4096, 4096},
  };
  for (const Case& c : cases) {
    SDoc d;
    auto* e = new KindBox(0, 0, 100, 100, c.kinds);
    // Selecting before appending matters: the mask is expected to be right straight after
    // AppendElement, with no explicit recompute.
    e->Select(TRUE);
    d.AppendElement(e);
    EXPECT_EQ(d.m_selectionKinds, c.bit) << c.kinds;
    // Setting the field does not touch the mask, hence the explicit recompute on the next line.
    e->m_erased = 1;
    d.RecomputeSelectionKinds(d.m_elements);
    EXPECT_EQ(d.m_selectionKinds, 0) << "an erased element adds nothing";
  }
}

// Across several elements the bits are combined, unlike the single bit taken from one element of
// mixed kinds. All twelve kinds give 2047 for bits 1 to 1024 plus 4096, which is 6143; bit 2048 is
// not among them.
TEST_F(SelectTest, KindMaskOfWholeSelections) {
  struct Case {
    const char* what;
    std::vector<int> kinds;  // type bits of the selected elements, bottom first
    int mask;
  };
  std::vector<int> everyKind = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 4096, 1024};
  const Case cases[] = {
      {"a text and a path", {2, 4}, 6},
      {"twelve kinds, the registration mark last", everyKind, 6143},
      {"registration mark after eleven others twice over", [&] {
         // Yields 23 elements: eleven kinds without the mark, the same eleven again, then the
         // mark. The mask must equal that of the twelve, since repeated kinds add nothing.
         auto v = everyKind;
         v.pop_back();
         v.insert(v.end(), everyKind.begin(), everyKind.end() - 1);
         v.push_back(1024);
         return v;
       }(), 6143},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    SDoc d;
    for (int k : c.kinds) {
      auto* e = new KindBox(0, 0, 100, 100, k);
      e->m_selected = 1;
      d.m_elements.push_back(e);
    }
    // A stale value that the rebuild must replace; if it only added bits to the old mask, the
    // comparison would fail.
    d.m_selectionKinds = 12345;
    EXPECT_EQ(d.RebuildSelectionKindMask(d.m_elements), c.mask) << c.what;
    EXPECT_EQ(d.m_selectionKinds, c.mask) << c.what;
    // The order of these queries must match the masks below, since the loop pairs them by index.
    // Kind 4096 has no query in this list.
    const int bits[] = {d.IsBitmapSelected(), d.IsTextSelected(), d.IsPathSelected(),
                        d.IsCircleSelected(), d.IsEllipseSelected(), d.IsGroupSelected(),
                        d.IsDimensionLinesSelected(), d.IsTemplateSelected(), d.IsCompoundPathSelected(),
                        d.IsShadowSelected(), d.IsRegistrationSelected()};
    const int masks[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(bits[i], (c.mask & masks[i]) ? 1 : 0) << c.what << " bit " << masks[i];
    // Passing no view checks that deselecting and clearing the mask do not depend on one.
    d.DeselectAll(nullptr);
    EXPECT_EQ(d.m_selectionKinds, 0) << c.what;
  }
}

TEST_F(SelectTest, SelectionQueriesOverTheElementList) {
  // Pushes straight into the list with flags set by hand, so these queries are checked against the
  // elements themselves and not against a maintained mask. Elements pile up through the test, so
  // each later check also sees the earlier ones.
  auto add = [&](int kinds, bool selected, bool erased, CRect bounds = Box(0, 0, 100, 100)) {
    auto* e = new KindBox(bounds.left, bounds.top, bounds.right, bounds.bottom, kinds);
    e->m_selected = selected;
    e->m_erased = erased;
    doc.m_elements.push_back(e);
    return e;
  };
  // Pen width: selected paths only, erased ones too, never below 1.
  EXPECT_EQ(doc.GetMaxSelectedPathWidth(), 1);
  // Two decoys wider than the paths that follow: an unselected path and a selected element of
  // another kind. Neither may raise the result above 1.
  add(4, false, false)->SetPenWidth(500, 0);
  add(2, true, false)->SetPenWidth(400, 0);
  EXPECT_EQ(doc.GetMaxSelectedPathWidth(), 1) << "no selected path";
  add(4, true, false)->SetPenWidth(30, 0);
  // The erased path is the widest selected one, so 80 instead of 30 proves that erased paths take
  // part.
  add(4, true, true)->SetPenWidth(80, 0);
  EXPECT_EQ(doc.GetMaxSelectedPathWidth(), 80);

  // Bitmaps: the topmost selected live one.
  EXPECT_FALSE(doc.HasBitmap());
  add(1, true, true);
  EXPECT_FALSE(doc.HasBitmap()) << "an erased bitmap does not count";
  EXPECT_EQ(doc.GetSelectedBitmap(), nullptr);
  SElem* lower = add(1, true, false);
  SElem* upper = add(1, true, false);
  // Lies above both selected bitmaps but is unselected, so it must not be returned.
  add(1, false, false);
  EXPECT_TRUE(doc.HasBitmap());
  EXPECT_EQ(doc.GetSelectedBitmap(), upper);
  EXPECT_NE(doc.GetSelectedBitmap(), lower);

  // Effect elements: a live shadow, or any group or template the hooks recognise.
  EXPECT_FALSE(doc.HasEffectElements());
  add(512, false, true);
  EXPECT_FALSE(doc.HasEffectElements()) << "only an erased shadow";
  SElem* group = add(32, false, true);
  // The hooks are static and shared by all documents, so the old ones are saved here and put back
  // below; otherwise later tests would run with lambdas that point at elements of this one.
  const auto hasShadow = SDoc::s_groupHasShadow;
  const auto hasPicture = SDoc::s_templateHasPicture;
  SDoc::s_groupHasShadow = [group](SElem* e) { return e == group; };
  EXPECT_TRUE(doc.HasEffectElements()) << "an erased group holding a shadow";
  // Restored before the template check, so that the next true result can come only from the
  // template hook.
  SDoc::s_groupHasShadow = hasShadow;
  SElem* frame = add(128, false, true);
  SDoc::s_templateHasPicture = [frame](SElem* e) { return e == frame; };
  EXPECT_TRUE(doc.HasEffectElements()) << "a template with a picture";
  SDoc::s_templateHasPicture = hasPicture;
  EXPECT_FALSE(doc.HasEffectElements());
  add(512, false, false);
  EXPECT_TRUE(doc.HasEffectElements());

  // Groups with given bounds: live ones, bounds without the pen.
  SElem* picture = add(32, false, false, Box(10, 20, 300, 400));
  // A pen this wide would enlarge the bounds by hundreds of units if it were counted, and the
  // exact match below would fail.
  picture->SetPenWidth(1000, 0);
  EXPECT_TRUE(doc.HasPictureWithBounds(Box(10, 20, 300, 400)));
  EXPECT_FALSE(doc.HasPictureWithBounds(Box(10, 20, 300, 401)));
  picture->m_erased = 1;
  EXPECT_FALSE(doc.HasPictureWithBounds(Box(10, 20, 300, 400)));
}

// A compound path whose fitted text is given.
class CompoundBox : public KindBox {
 public:
  CompoundBox(ETextLine* text) : KindBox(0, 0, 10, 10, 256), m_text(text) {}
  ETextLine* GetTextLine() override { return m_text; }
  ETextLine* m_text;
};

TEST_F(SelectTest, CompoundPathOfAFittedText) {
  // Any two distinct addresses stand for two texts: only their identity is compared.
  KindBox textA(0, 0, 1, 1, 2), textB(0, 0, 1, 1, 2);
  // These pointers do not refer to real ETextLine objects, so nothing may read through them; they
  // serve only as keys to compare.
  auto* a = reinterpret_cast<ETextLine*>(&textA);
  auto* b = reinterpret_cast<ETextLine*>(&textB);
  // The erased owner comes first in the list, so the search has to pass over it and still find the
  // live one behind it.
  auto* erased = new CompoundBox(b);
  erased->m_erased = 1;
  doc.m_elements.push_back(erased);
  auto* owner = new CompoundBox(a);
  doc.m_elements.push_back(owner);
  EXPECT_EQ(doc.FindCompoundPath(a), owner);
  EXPECT_EQ(doc.FindCompoundPath(b), nullptr) << "the owner of b is erased";
  EXPECT_EQ(doc.FindCompoundPath(nullptr), nullptr);
}

// One reordering: the strings list elements bottom first, and selected and erased name letters
// from start. A letter may be in both, as in the case where an erased selected element stays put.
struct OrderCase {
  const char* name;
  const char* start;
  const char* selected;
  const char* erased;
  int operation;  // 0 backward, 1 forward, 2 to back, 3 to front
  const char* expected;
};

// Takes its parameter through the interface class because SelectTest is a plain fixture, and so
// keeps Build, Mark and Letters.
class ZOrderTest : public SelectTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ZOrderTest, MovesSelection) {
  const OrderCase c = GetParam();
  Build(c.start);
  Mark(c.selected, c.erased);
  const int step = doc.m_undoStep;
  switch (c.operation) {
    case 0: doc.SendSelectionBackward(&view); break;
    case 1: doc.BringSelectionForward(&view); break;
    case 2: doc.SendSelectionToBack(&view); break;
    case 3: doc.BringSelectionToFront(&view); break;
  }
  EXPECT_EQ(Letters(), c.expected);
  EXPECT_EQ(doc.m_undoStep, step) << "ordering records no undo step";
}

// A single step passes one live neighbour and any erased ones on the way: LXS with X erased
// becomes SLX. Adjacent selected elements move as a block, so ABST becomes ASTB. Moving to an end
// reverses the selection, because elements go one at a time: from XAYB, A goes to the bottom and
// then B below it, giving BAXY. To the front, B goes first and A lands above it, giving XYBA.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZOrderTest,
    ::testing::Values(
        OrderCase{"DownPassesErased", "LXS", "S", "X", 0, "SLX"},
        OrderCase{"DownAtBottom", "SAB", "S", "", 0, "SAB"},
        OrderCase{"DownOneStep", "ABSC", "S", "", 0, "ASBC"},
        OrderCase{"DownBlockKeepsOrder", "ABST", "ST", "", 0, "ASTB"},
        OrderCase{"DownOnlyErasedBelow", "XYS", "S", "XY", 0, "SXY"},
        OrderCase{"UpAtTop", "ABS", "S", "", 1, "ABS"},
        OrderCase{"UpOneStep", "SAB", "S", "", 1, "ASB"},
        OrderCase{"UpPassesErased", "SXL", "S", "X", 1, "XLS"},
        OrderCase{"UpBlockKeepsOrder", "STAB", "ST", "", 1, "ASTB"},
        OrderCase{"ToBackReverses", "XAYB", "AB", "", 2, "BAXY"},
        OrderCase{"ToFrontReverses", "AXBY", "AB", "", 3, "XYBA"},
        OrderCase{"ToBackSkipsErasedSelection", "XAB", "AB", "A", 2, "BXA"}),
    [](const auto& info) { return std::string(info.param.name); });

// Stepping wraps at both ends. With nothing selected, next gives B, the same as if the bottom
// element A had been selected.
TEST_F(SelectTest, NextAndPreviousElement) {
  struct Case {
    const char* selected;
    bool next;
    char expected;
  };
  const Case cases[] = {
      {"C", true, 'A'},  // from the top wraps to the bottom
      {"B", true, 'C'},  {"A", true, 'B'},  {"", true, 'B'},
      {"A", false, 'C'}, {"B", false, 'A'}, {"C", false, 'B'},
  };
  for (const Case& c : cases) {
    SDoc d;
    std::map<char, TestBox*> boxes;
    for (char ch : std::string("ABC")) {
      auto* b = new TestBox(0, 0, 100, 100);
      b->m_id = ch;
      b->m_selected = std::string(c.selected).find(ch) != std::string::npos;
      d.AppendElement(b);
      boxes[ch] = b;
    }
    if (c.next)
      d.SelectNextElement(&view);
    else
      d.SelectPreviousElement(&view);
    // Checks every box, so the old selection must be gone as well as the new one made.
    for (auto& [ch, b] : boxes)
      EXPECT_EQ(b->IsSelected() != 0, ch == c.expected) << c.selected << (c.next ? " next " : " previous ") << ch;
  }
}

// Picking also selects, which is why repeated calls at the same point differ: the first takes the
// upper box, the second the lower, and the third finds nothing left to add.
TEST_F(SelectTest, PickingFindsTopmostFirst) {
  auto* low = new TestBox(0, 0, 4000, 4000);
  auto* high = new TestBox(2000, 2000, 6000, 6000);
  doc.AppendElement(low);
  doc.AppendElement(high);
  const CPoint both = At(3000, 3000);
  EXPECT_EQ(doc.SelectElementAt(&view, both.x, both.y, 0), high);
  // Adding to the selection passes over the selected one.
  EXPECT_EQ(doc.SelectElementAt(&view, both.x, both.y, 4), low);
  EXPECT_EQ(doc.SelectElementAt(&view, both.x, both.y, 4), nullptr);
  const CPoint lowOnly = At(1000, 1000);
  high->Deselect();
  low->Deselect();
  EXPECT_EQ(doc.SelectElementAt(&view, lowOnly.x, lowOnly.y, 0), low);
  const CPoint nothing = At(9000, 9000);
  EXPECT_EQ(doc.SelectElementAt(&view, nothing.x, nothing.y, 0), nullptr);
}

TEST_F(SelectTest, EmptyOutlineIsPickedOnlyWhenNothingElseIs) {
  auto* filled = new TestBox(0, 0, 4000, 4000);
  auto* hollow = new TestBox(0, 0, 8000, 8000);
  // Style 1 is BS_NULL in a Windows LOGBRUSH, a brush that paints no interior.
  hollow->m_brush.lbStyle = 1;
  doc.AppendElement(filled);
  doc.AppendElement(hollow);
  const CPoint inBoth = At(2000, 2000);
  // The hollow box is on top and contains the point, yet the filled one below wins: an unfilled
  // interior counts only after the search for other hits has failed.
  EXPECT_EQ(doc.SelectElementAt(&view, inBoth.x, inBoth.y, 0), filled);
  filled->Deselect();
  const CPoint hollowOnly = At(6000, 6000);
  EXPECT_EQ(doc.SelectElementAt(&view, hollowOnly.x, hollowOnly.y, 0), hollow);
}

// Locking also deselects, and a locked element is passed over by SelectAll and by both picking
// calls. After unlocking, the same point finds B again, which shows that the lock and not the
// position caused the misses.
TEST_F(SelectTest, LockedElementsAreNeverPickedOrSelected) {
  Build("AB");
  named['B']->Select(TRUE);
  doc.LockSelection();
  EXPECT_FALSE(named['B']->IsSelected());
  EXPECT_TRUE(doc.HasLockedElements());
  doc.SelectAll();
  EXPECT_TRUE(named['A']->IsSelected());
  EXPECT_FALSE(named['B']->IsSelected());
  const CPoint onB = At(2500, 500);
  EXPECT_EQ(doc.DragHandleFromTop(&view, onB.x, onB.y, 0), nullptr);
  EXPECT_EQ(doc.SelectElementAt(&view, onB.x, onB.y, 0), nullptr);
  doc.UnlockAll();
  EXPECT_FALSE(doc.HasLockedElements());
  // The hits only look: the drawing is not marked changed by them.
  doc.SetModifiedFlag(FALSE);
  EXPECT_EQ(doc.DragHandleFromTop(&view, onB.x, onB.y, 0), named['B']);
  EXPECT_EQ(doc.HitTestElementFromTop(&view, onB.x, onB.y), named['B']);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(SelectTest, RectangleSelectionReplacesOrAdds) {
  Build("ABC");  // A at 0..1000, B at 2000..3000, C at 4000..5000
  named['A']->Select(TRUE);
  // Encloses B at 2000..3000 completely and stays clear of A, which ends at 1000, and C, which
  // starts at 4000.
  const CRect aroundB = view.DocToDevRect(1500, -500, 3500, 1500);
  CRect r = aroundB;
  // The view flips y, so the converted rectangle can have its top below its bottom; the edges are
  // put in order before it is used for selecting.
  r.NormalizeRect();
  doc.SelectInRect(&view, r, 0);
  EXPECT_FALSE(named['A']->IsSelected());
  EXPECT_TRUE(named['B']->IsSelected());
  named['A']->Select(TRUE);
  const CRect aroundC = view.DocToDevRect(3500, -500, 5500, 1500);
  r = aroundC;
  r.NormalizeRect();
  // With 4 the earlier selection stays: A, selected by hand, and B, from the first rectangle, are
  // joined by C. With 0 above, A was dropped.
  doc.SelectInRect(&view, r, 4);
  EXPECT_TRUE(named['A']->IsSelected());
  EXPECT_TRUE(named['B']->IsSelected());
  EXPECT_TRUE(named['C']->IsSelected());
}

// The bitmap lies on top at the point and has a blue pen, but the style is taken from the red path
// beneath it. So both red paths are selected and the blue one is not, although its pen matches the
// bitmap's.
TEST_F(SelectTest, SameStyleTakesReferenceBelowBitmap) {
  auto* red1 = new KindBox(0, 0, 4000, 4000, 4);
  auto* blue = new KindBox(5000, 0, 6000, 1000, 4);
  auto* red2 = new KindBox(7000, 0, 8000, 1000, 4);
  auto* bitmap = new KindBox(1000, 1000, 3000, 3000, 1);
  red1->m_pen.lopnColor = red2->m_pen.lopnColor = RGB(255, 0, 0);
  blue->m_pen.lopnColor = RGB(0, 0, 255);
  bitmap->m_pen.lopnColor = RGB(0, 0, 255);
  for (SElem* e : {static_cast<SElem*>(red1), static_cast<SElem*>(blue), static_cast<SElem*>(red2),
                   static_cast<SElem*>(bitmap)})
    doc.AppendElement(e);
  const CPoint p = At(2000, 2000);
  doc.SelectSameStyleAt(&view, p.x, p.y, true);
  EXPECT_TRUE(bitmap->IsSelected());
  EXPECT_TRUE(red1->IsSelected());
  EXPECT_TRUE(red2->IsSelected());
  EXPECT_FALSE(blue->IsSelected());
  // Bitmap and path bits together, 5: the bitmap under the point is selected along with the
  // matching paths.
  EXPECT_EQ(doc.m_selectionKinds, 1 | 4);
}

// The expected result is 1 when an unselected element lies under the point and 0 once that element
// is selected. The hollow box is never selected here; its interior counts unless outlineOnly is
// set.
TEST_F(SelectTest, HitTestSelectedAt) {
  auto* a = new TestBox(0, 0, 4000, 4000);
  auto* hollow = new TestBox(5000, 0, 9000, 4000);
  hollow->m_brush.lbStyle = 1;
  doc.AppendElement(a);
  doc.AppendElement(hollow);
  struct Case {
    int x, y;
    bool selectA;
    bool outlineOnly;
    int expected;
  };
  const Case cases[] = {
      {2000, 2000, false, false, 1}, {2000, 2000, true, false, 0}, {9500, 9500, false, false, 0},
      {7000, 2000, false, false, 1},  // inside the empty outline: second walk
      {7000, 2000, false, true, 0},   // outline only: not hit
  };
  for (const Case& c : cases) {
    a->Select(c.selectA);
    const CPoint p = At(c.x, c.y);
    EXPECT_EQ(doc.HitTestSelectedAt(&view, p.x, p.y, c.outlineOnly), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(SelectTest, BoundsSkipErasedUnprintableAndUnselected) {
  Build("ABC");
  // With nothing selected the result is an empty rectangle and the depth is 0.
  EXPECT_EQ(doc.GetSelectionBounds(false, 0, false), CRect());
  EXPECT_EQ(doc.m_selectionDepth, 0.0);
  named['A']->m_erased = 1;
  named['B']->m_printable = 0;
  named['C']->m_erased = 1;
  // A and C are erased and B is unprintable, so nothing is left to measure and the rectangle is
  // null.
  EXPECT_TRUE(doc.GetDocumentBounds(true, false).IsRectNull());
  named['C']->m_erased = 0;
  EXPECT_EQ(doc.GetDocumentBounds(true, false), Box(4000, 0, 5000, 1000));
  // Each edge moves out by 10 units when the pen is included: 4000 becomes 3990 and 5000 becomes
  // 5010.
  EXPECT_EQ(doc.GetDocumentBounds(true, true), Box(3990, -10, 5010, 1010)) << "half the pen";
  named['B']->m_selected = 1;
  named['C']->m_selected = 1;
  named['B']->m_engraveDepth = 0.25;
  named['C']->m_engraveDepth = 0.5;
  // B is unprintable and still counts here, unlike in the document bounds above, so the box starts
  // at 2000. The call also sets m_selectionDepth as a side effect, which is 0.5 for depths of 0.25
  // and 0.5.
  EXPECT_EQ(doc.GetSelectionBounds(false, 0, false), Box(2000, 0, 5000, 1000));
  EXPECT_EQ(doc.m_selectionDepth, 0.5);
}

TEST_F(SelectTest, TemplatesOnlyInSelectionBoundsWhenAsked) {
  auto* frame = new KindBox(0, 0, 10000, 10000, 128);
  auto* box = new TestBox(20000, 0, 21000, 1000);
  frame->Select(TRUE);
  box->Select(TRUE);
  doc.AppendElement(frame);
  doc.AppendElement(box);
  EXPECT_EQ(doc.GetSelectionBounds(false, 0, false), Box(20000, 0, 21000, 1000));
  EXPECT_EQ(doc.GetSelectionBounds(true, 0, false), Box(0, 0, 21000, 10000));
  // In template mode the template counts even though the first argument is false, so the result
  // equals that of the call asking for templates.
  g_templateMode = true;
  EXPECT_EQ(doc.GetSelectionBounds(false, 0, false), Box(0, 0, 21000, 10000));
}

// A chain of steps on the same three elements, in which each part starts from the selection the
// previous one left.
TEST_F(SelectTest, SimilarTaggedAndMarks) {
  auto* box1 = new TestBox(0, 0, 100, 100);
  auto* dot = new TestDot(500, 500);
  auto* box2 = new TestBox(1000, 0, 1100, 100);
  doc.AppendElement(box1);
  doc.AppendElement(dot);
  doc.AppendElement(box2);
  // With nothing selected there is no reference element, so the call reports failure.
  EXPECT_FALSE(doc.SelectSimilar());
  dot->Select(TRUE);
  box2->Select(TRUE);
  EXPECT_TRUE(doc.SelectSimilar());  // the first selected from the bottom is the dot
  EXPECT_FALSE(box1->IsSelected());
  EXPECT_TRUE(dot->IsSelected());
  EXPECT_FALSE(box2->IsSelected());

  // Old tags are cleared first so that only box1, tagged below, can be selected by tag.
  doc.ResetAllTags();
  doc.DeselectAll(&view);
  box1->Select(TRUE);
  doc.TagSelection();
  doc.SelectTagged();
  EXPECT_TRUE(box1->IsSelected());
  EXPECT_FALSE(dot->IsSelected());
  // Selecting by tag uses the tags up: afterwards every element, box1 included, holds -999 in the
  // first index.
  for (SElem* e : doc.m_elements) EXPECT_EQ(e->m_classIndices[0], -999);

  doc.SetSelectionPassMark(7);
  EXPECT_EQ(box1->m_pathMark, 7);
  EXPECT_EQ(dot->m_pathMark, 0);

  box2->Select(TRUE);
  // Both boxes are selected at this point and get the key, while the dot does not. That is why
  // erasing group 42 takes the boxes and spares the dot.
  doc.SetSelectionGroupKey(42);
  doc.EraseGroup(&view, 42);
  EXPECT_TRUE(box1->m_erased);
  EXPECT_TRUE(box2->m_erased);
  EXPECT_FALSE(dot->m_erased);
  // Restoring goes by this flag and not by the group key, so all elements are given 5 before those
  // with 5 are brought back.
  doc.SetAllElementsFlag(5);
  doc.RestoreTagged(5);
  EXPECT_FALSE(box1->m_erased);
}

TEST_F(SelectTest, QueriesSkipErasedAndCopiesOwnTheirClones) {
  Build("AB");
  named['B']->Select(TRUE);
  // Selected and erased at once: such an element is neither the top selected one nor part of a
  // copied selection.
  named['B']->m_erased = 1;
  EXPECT_EQ(doc.GetTopSelectedElement(), nullptr);
  SElemList copies;
  copies.push_back(new TestBox(0, 0, 1, 1));  // deleted by the copy
  doc.CopySelection(copies);
  EXPECT_TRUE(copies.empty());
  named['A']->Select(TRUE);
  named['A']->m_stepNumber = 4;
  doc.CopySelectionFlat(copies);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies.front(), named['A']);
  // A flat copy starts without history, so the step number 4 of the source becomes 0.
  EXPECT_EQ(copies.front()->m_stepNumber, 0);
  // The copies are separate objects owned by the list's holder, so they have to be deleted here.
  SDoc::DeleteListObjects(copies);

  // Copies with histories keep erased elements and their snapshots.
  named['B']->m_undoList.push_back(named['A']->Clone());
  named['B']->m_undoList.back()->m_stepNumber = 3;
  named['B']->m_stepNumber = 3;
  SElemList withHistory;
  SDoc::CopyListSelected(doc.m_elements, withHistory, true);
  ASSERT_EQ(withHistory.size(), 2u);
  EXPECT_TRUE(withHistory.front()->IsSelected());
  EXPECT_TRUE(withHistory.back()->m_erased);
  ASSERT_EQ(withHistory.back()->m_undoList.size(), 1u);
  EXPECT_EQ(withHistory.back()->m_undoList.front()->m_stepNumber, 3);
  EXPECT_EQ(withHistory.back()->m_stepNumber, 3);
  SElemList flat;
  // With false as the last argument the copy drops its history: step number 0 and no snapshots,
  // against step 3 and one snapshot in the copy made with true.
  SDoc::CopyListWithHistory(doc.m_elements, flat, false);
  EXPECT_EQ(flat.back()->m_stepNumber, 0);
  EXPECT_TRUE(flat.back()->m_undoList.empty());
  SDoc::DeleteListObjects(withHistory);
  SDoc::DeleteListObjects(flat);
}

// For the first case x 1000..2000 becomes pixels 100..200, and y 1000..3000 becomes 700..900,
// counted down from a height of 1000. Each side then grows by 7 pixels. A rectangle wholly outside
// the view repaints the whole client area with the same margin, and one with left beyond right
// repaints nothing.
TEST_F(SelectTest, RepaintRectangles) {
  struct Case {
    CRect doc;
    bool expectRepaint;
    CRect device;
  };
  // Visible client area is 2000 x 1000 pixels; 10 units a pixel, y flipped.
  const Case cases[] = {
      {Box(1000, 1000, 2000, 3000), true, CRect(100 - 7, 700 - 7, 200 + 7, 900 + 7)},
      {Box(900000, 900000, 910000, 910000), true, CRect(-7, -7, 2007, 1007)},  // outside: all
      {Box(2000, 0, 1000, 100), false, CRect()},                                // reversed
  };
  for (const Case& c : cases) {
    // The view collects rectangles over all calls, so the list is emptied for the count of one
    // below to hold.
    view.invalidated.clear();
    doc.InvalidateDocRect(&view, c.doc.left, c.doc.top, c.doc.right, c.doc.bottom);
    if (!c.expectRepaint) {
      EXPECT_TRUE(view.invalidated.empty());
      continue;
    }
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0], c.device);
  }
}

TEST(ClipboardTest, IndexesAndNullCopies) {
  Clipboard clip;
  EXPECT_EQ(clip.GetLastIndex(), -1);
  EXPECT_EQ(clip.GetItem(0), nullptr);
  // A negative index is an error and throws, while an index past the end just returns null.
  EXPECT_THROW(clip.GetItem(-1), CInvalidArgException);
  TestBox box(0, 0, 100, 100);
  box.m_id = 9;
  clip.AddCopy(&box);
  SElem base;  // the base element makes no copy
  clip.AddCopy(&base);
  // The element that could not be copied still takes a slot, so the last index is 1 and not 0.
  EXPECT_EQ(clip.GetLastIndex(), 1);
  auto* copy = dynamic_cast<TestBox*>(clip.GetItem(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &box);
  EXPECT_EQ(copy->m_id, 9);
  // Null here means an occupied slot without a copy; the next line gets null because the index is
  // past the end. Only GetLastIndex tells the two apart.
  EXPECT_EQ(clip.GetItem(1), nullptr);
  EXPECT_EQ(clip.GetItem(2), nullptr);
  clip.Clear();
  EXPECT_EQ(clip.GetLastIndex(), -1);
}

}  // namespace

}  // namespace select_test
