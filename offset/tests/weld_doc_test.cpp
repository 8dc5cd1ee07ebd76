// The document's weld of the selection, the keyed-group welds and the
// contour pass, on a document without windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/doc.h"
#include "offset/booleans.h"
#include "offset/contour_doc.h"
#include "offset/tests/peer_support.h"
#include "offset/weld_doc.h"
#include "path/arc_start.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace weld_doc_test {

using namespace peer;

namespace {

struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

// The undo labels checked are the French ones, whatever the locale.
struct FrenchTexts {
  FrenchTexts() { SetStringLanguage("fr"); }
  ~FrenchTexts() { SetStringLanguage(CString()); }
};

class NullView : public DocView {
 public:
  CPoint DocToDev(int x, int y) const override { return CPoint(x / 10, -y / 10); }
  CRect DocToDevRect(int l, int b, int r, int t) const override { return CRect(l / 10, -t / 10, r / 10, -b / 10); }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double v) const override { return v / 10000; }
  CPoint DevToDoc(int x, int y) const override { return CPoint(x * 10, -y * 10); }
  CRect DevToDocRect(const CRect& d) const override { return d; }
  CRect GetVisibleArea() const override { return CRect(0, 0, 1000, 1000); }
};

// Stand-ins for the kinds the weld must leave alone.
class FakeBitmap : public SElem {
 public:
  FakeBitmap() : SElem(0, 0, 1000, 1000) {}
  BOOL IsBitmap() override { return TRUE; }
};
class FakeDimensions : public SElem {
 public:
  FakeDimensions() : SElem(0, 0, 1000, 1000) {}
  BOOL IsDimensionLines() override { return TRUE; }
};

// A group standing for the drawing's groups: its parts are what it welds.
class FakeGroup : public SElem {
 public:
  explicit FakeGroup(std::unique_ptr<EPath> part) : SElem(0, 0, 1000, 1000), part_(std::move(part)) {
    CRect b;
    part_->GetBounds(&b, 0);
    b.NormalizeRect();
    SetBounds(b);
  }
  BOOL CollectWeldParts(SElemList& parts) override {
    parts.push_back(part_.get());
    return TRUE;
  }

 private:
  std::unique_ptr<EPath> part_;
};

EPath* Selected(std::unique_ptr<EPath> p) {
  p->Select(1);
  return p.release();
}

std::vector<SElem*> Live(SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e);
  return out;
}

}  // namespace

TEST(WeldCommand, OneUndoStepWeldsWhatItCanAndLeavesTheRest) {
  FrenchTexts french;
  SDoc doc;
  NullView view;
  auto* bitmap = new FakeBitmap;
  auto* dims = new FakeDimensions;
  EPath* a = Selected(PolygonPath(Rect(0, 0, 10000, 10000)));
  EPath* b = Selected(PolygonPath(Rect(5000, 5000, 10000, 10000)));
  auto open = PolygonPath(Rect(30000, 0, 1000, 1000));
  open->m_points.pop_back();
  open->m_kinds.pop_back();
  open->m_closed = 0;
  EPath* o = Selected(std::move(open));
  bitmap->Select(1);
  dims->Select(1);
  for (SElem* e : std::initializer_list<SElem*>{bitmap, a, dims, b, o}) doc.AddElement(e, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int steps = doc.m_undoStep;

  ASSERT_TRUE(WeldSelectedElements(doc, &view, nullptr, nullptr));
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(std::string(doc.GetUndoMenuText().GetString()), "&Annule   Soudure\tCtrl+Z");
  EXPECT_TRUE(a->m_erased);
  EXPECT_TRUE(b->m_erased);
  EXPECT_FALSE(bitmap->m_erased);
  EXPECT_FALSE(dims->m_erased);
  EXPECT_FALSE(o->m_erased);
  // The welded outline stands where the first welded path stood, selected.
  std::vector<SElem*> live = Live(doc);
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[0], bitmap);
  EPath* welded = dynamic_cast<EPath*>(live[1]);
  ASSERT_TRUE(welded);
  EXPECT_TRUE(welded->IsSelected());
  EXPECT_NEAR(std::fabs(Area(ToClipper(*welded))), 1.75e8, 1e5);

  doc.Undo(&view);
  live = Live(doc);
  EXPECT_EQ(live.size(), 5u);
  EXPECT_FALSE(a->m_erased);
  EXPECT_FALSE(b->m_erased);
}

TEST(WeldCommand, KeepRuleAndNothingToWeld) {
  struct Case {
    int w, h;
    bool kept;
  };
  for (const Case& c : {Case{10, 50, false}, Case{11, 11, true}}) {
    SDoc doc;
    NullView view;
    doc.AddElement(Selected(PolygonPath(Rect(0, 0, c.w, c.h))), false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    ASSERT_TRUE(WeldSelectedElements(doc, &view, nullptr, nullptr));
    EXPECT_EQ(Live(doc).size(), c.kept ? 1u : 0u) << c.w << "x" << c.h;
  }
  // Only open paths: nothing is welded, the document is as before.
  SDoc doc;
  NullView view;
  auto open = PolygonPath(Rect(0, 0, 1000, 1000));
  open->m_closed = 0;
  EPath* o = Selected(std::move(open));
  doc.AddElement(o, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const int steps = doc.m_undoStep;
  EXPECT_FALSE(WeldSelectedElements(doc, &view, nullptr, nullptr));
  EXPECT_EQ(doc.m_undoStep, steps);
  EXPECT_FALSE(o->m_erased);
  EXPECT_TRUE(o->IsSelected());
}

TEST(WeldCommand, ALetterWithItsCounterKeepsTheHole) {
  // One path of two contours (an O) and an I across its counter.
  SDoc doc;
  NullView view;
  auto o = PolygonPath(Rect(0, 0, 4000, 4000));
  auto counter = PolygonPath(Rect(300, 300, 3400, 3400));
  std::reverse(counter->m_points.begin(), counter->m_points.end());
  o->m_kinds.insert(o->m_kinds.end(), counter->m_kinds.begin(), counter->m_kinds.end());
  o->m_points.insert(o->m_points.end(), counter->m_points.begin(), counter->m_points.end());
  o->RecalcBounds(1);
  doc.AddElement(Selected(std::move(o)), false);
  doc.AddElement(Selected(PolygonPath(Rect(1800, -500, 400, 5000))), false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  ASSERT_TRUE(WeldSelectedElements(doc, &view, nullptr, nullptr));
  ClipperLib::Paths all;
  for (SElem* e : Live(doc)) {
    auto q = ToClipper(*static_cast<EPath*>(e));
    all.insert(all.end(), q.begin(), q.end());
  }
  const double expected = 4000.0 * 4000 - 3400.0 * 3400 + 400.0 * 5000 - 400.0 * 300 * 2;
  EXPECT_NEAR(std::fabs(Area(all)), expected, 5e3);
}

TEST(WeldCommand, OddNesting) {
  auto big = PolygonPath(Rect(0, 0, 1000, 1000));
  auto mid = PolygonPath(Rect(100, 100, 800, 800));
  auto small = PolygonPath(Rect(300, 300, 100, 100));
  std::vector<EPath*> two{big.get(), mid.get(), small.get()};
  EXPECT_FALSE(IsOddlyNested(two, small.get(), 2));
  std::vector<EPath*> one{big.get(), small.get()};
  EXPECT_TRUE(IsOddlyNested(one, small.get(), 1));
  std::vector<EPath*> alone{small.get()};
  EXPECT_FALSE(IsOddlyNested(alone, small.get(), 0));
}

TEST(KeyedGroups, KeysAndWelds) {
  auto keyed = [](Poly p, int key, int orientation) {
    auto e = PolygonPath(p);
    e->SetDirection(orientation);
    e->m_classIndices[1] = key;
    return e;
  };
  EPathArray outlines;
  outlines.push_back(keyed(Rect(0, 0, 1000, 1000), 1, 1));
  EXPECT_EQ(FindFirstGroupKey(outlines), 0);  // the count less one, below the smallest key
  {
    SDoc doc;
    WeldOverlappingGroups(doc, nullptr, outlines, true);
    ASSERT_EQ(Live(doc).size(), 1u);
    EXPECT_EQ(static_cast<EPath*>(Live(doc)[0])->GetPenWidth(), 1);
    EXPECT_TRUE(Live(doc)[0]->IsSelected());
  }
  outlines.push_back(keyed(Rect(500, 500, 1000, 1000), 1, 1));
  outlines.push_back(keyed(Rect(5000, 0, 1000, 1000), 3, 1));
  outlines.push_back(keyed(Rect(5500, 500, 1000, 1000), 3, 1));
  outlines.push_back(keyed(Rect(9000, 0, 1000, 1000), 3, 0));  // carried through unwelded
  EXPECT_EQ(FindNextGroupKey(outlines, 1), 3);
  EXPECT_EQ(FindNextGroupKey(outlines, 3), -1);
  EXPECT_EQ(FindLastGroupKey(outlines), 3);
  EXPECT_EQ(FindPreviousGroupKey(outlines, 3), 1);
  EXPECT_EQ(FindPreviousGroupKey(outlines, 1), -1);
  SDoc doc;
  WeldOverlappingGroups(doc, nullptr, outlines, false);
  // Group 1 and group 3 welded (at the head), the carried outline at the end.
  std::vector<SElem*> live = Live(doc);
  ASSERT_EQ(live.size(), 3u);
  CRect r;
  live.back()->GetBounds(&r, 0);
  EXPECT_EQ(r.left, 9000);

  // A group without an outer outline still reaches the document.
  EPathArray holesOnly;
  holesOnly.push_back(keyed(Rect(0, 0, 1000, 1000), 2, 0));
  SDoc doc2;
  WeldOverlappingGroups(doc2, nullptr, holesOnly, false);
  EXPECT_EQ(Live(doc2).size(), 1u);
}

// Keyed groups whose outlines butt against each other (the contour of a
// sign's panels, letters built of blocks) weld into one outline per group,
// the shared edges gone; outlines of a group that share only a corner stay
// two.
TEST(KeyedGroups, OutlinesThatShareAnEdgeWeldIntoOne) {
  struct Group {
    Poly first, second;
    std::vector<CRect> results;  // the bounds of the group's welded outlines (left, bottom, right, top)
  };
  const std::vector<Group> groups = {
      {Rect(0, 0, 1000, 1000), Rect(1000, 0, 1000, 1000), {CRect(0, 0, 2000, 1000)}},
      {Rect(5000, 0, 2000, 1000), Rect(5000, 1000, 2000, 1000), {CRect(5000, 0, 7000, 2000)}},
      {Rect(11000, 500, 1000, 1000), Rect(10000, 0, 1000, 1000), {CRect(10000, 0, 12000, 1500)}},
      {Rect(15000, 0, 1000, 1000), Rect(16000, 1000, 1000, 1000), {CRect(15000, 0, 16000, 1000), CRect(16000, 1000, 17000, 2000)}},
  };
  EPathArray outlines;
  int key = 1;
  for (const Group& g : groups) {
    for (const Poly& p : {g.first, g.second}) {
      auto e = PolygonPath(p);
      e->SetDirection(1);
      e->m_classIndices[1] = key;
      outlines.push_back(std::move(e));
    }
    ++key;
  }
  SDoc doc;
  WeldOverlappingGroups(doc, nullptr, outlines, false);
  std::vector<CRect> got;
  for (SElem* e : Live(doc)) {
    CRect r;
    e->GetBounds(&r, 0);
    r.NormalizeRect();
    got.push_back(r);
    ASSERT_TRUE(e->IsPath());
    EXPECT_TRUE(static_cast<EPath*>(e)->m_closed);
  }
  std::vector<CRect> want;
  for (const Group& g : groups)
    for (CRect r : g.results) {
      r.NormalizeRect();
      want.push_back(r);
    }
  auto order = [](const CRect& a, const CRect& b) { return a.left != b.left ? a.left < b.left : a.top < b.top; };
  std::sort(got.begin(), got.end(), order);
  std::sort(want.begin(), want.end(), order);
  EXPECT_EQ(got, want);
}

TEST(ContourPass, PreviewAndFinal) {
  FrenchTexts french;
  SDoc doc;
  NullView view;
  EPath* first = Selected(PolygonPath(Rect(0, 0, 10000, 10000)));
  EPath* second = Selected(PolygonPath(Rect(8000, 0, 10000, 10000)));
  doc.AddElement(first, false);
  doc.AddElement(second, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  ContourSettings s;
  s.thickness = 1000;
  s.count = 2;
  s.cornerType = 1;
  EPathArray preview;
  ApplyContour(doc, &view, nullptr, s, false, preview);
  EXPECT_EQ(preview.size(), 4u);  // two contours for each square
  EXPECT_EQ(Live(doc).size(), 2u);
  const int steps = doc.m_undoStep;
  ApplyContour(doc, &view, nullptr, s, true, preview);
  EXPECT_TRUE(preview.empty());
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(std::string(doc.GetUndoMenuText().GetString()), "&Annule   Contour\tCtrl+Z");
  // The two squares overlap: each ring is welded into one outline.
  std::vector<SElem*> live = Live(doc);
  ASSERT_EQ(live.size(), 4u);
  double areas[2] = {0, 0};
  int k = 0;
  for (SElem* e : live) {
    if (e == first || e == second) continue;
    if (k < 2) areas[k++] = std::fabs(Area(ToClipper(*static_cast<EPath*>(e))));
  }
  // Round corners: 18000 x 10000 grown by 1000 and by 2000.
  EXPECT_NEAR(std::max(areas[0], areas[1]), 22000.0 * 14000 - (4 - M_PI) * 2000 * 2000, 2e5);
  EXPECT_NEAR(std::min(areas[0], areas[1]), 20000.0 * 12000 - (4 - M_PI) * 1000 * 1000, 2e5);
  doc.Undo(&view);
  EXPECT_EQ(Live(doc).size(), 2u);
}

// A contour is a line to cut: hollow round a filled path, and as hollow
// round a group of filled paths, with the pen width of what it goes round.
// Shapes twice the thickness apart: their contours butt against each other
// and are welded into one outline round both, whichever shape comes first
// and whichever way they lie to each other.
TEST(ContourPass, ContoursThatButtAgainstEachOtherWeldIntoOne) {
  struct Arrangement {
    const char* name;
    Poly first, second;
    CRect around;  // left, bottom, right, top
  };
  const Arrangement arrangements[] = {
      {"side by side", Rect(2000, 2000, 10000, 10000), Rect(14000, 2000, 10000, 10000), CRect(1000, 1000, 25000, 13000)},
      {"side by side, the right one first", Rect(14000, 2000, 10000, 10000), Rect(2000, 2000, 10000, 10000),
       CRect(1000, 1000, 25000, 13000)},
      {"one above the other", Rect(2000, 2000, 10000, 10000), Rect(2000, 14000, 10000, 10000),
       CRect(1000, 1000, 13000, 25000)},
      {"one above the other, the upper one first", Rect(2000, 14000, 10000, 10000), Rect(2000, 2000, 10000, 10000),
       CRect(1000, 1000, 13000, 25000)},
  };
  for (const Arrangement& a : arrangements) {
    SCOPED_TRACE(a.name);
    SDoc doc;
    NullView view;
    EPath* first = Selected(PolygonPath(a.first));
    EPath* second = Selected(PolygonPath(a.second));
    doc.AddElement(first, false);
    doc.AddElement(second, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    ContourSettings s;
    s.thickness = 1000;
    s.cornerType = 0;  // miter: the contour of a square is a square
    EPathArray preview;
    ApplyContour(doc, &view, nullptr, s, true, preview);
    std::vector<EPath*> contours;
    for (SElem* e : Live(doc))
      if (e != first && e != second) contours.push_back(static_cast<EPath*>(e));
    ASSERT_EQ(contours.size(), 1u);
    CRect r;
    contours[0]->GetBounds(&r, 0);
    r.NormalizeRect();
    CRect want = a.around;
    want.NormalizeRect();
    EXPECT_EQ(r, want);
    EXPECT_NEAR(std::fabs(Area(ToClipper(*contours[0]))), static_cast<double>(want.Width()) * want.Height(), 1.0);
  }
}

TEST(ContourPass, TheCutLinesRoundAPathAndRoundAGroupAreHollow) {
  SDoc doc;
  NullView view;
  auto filled = [](std::unique_ptr<EPath> p) {
    p->SetBrushColor(RGB(255, 255, 0), 0);
    p->SetBrushStyle(0, 0);
    p->SetPenWidth(40, 0);
    return p;
  };
  EPath* path = Selected(filled(PolygonPath(Rect(0, 0, 10000, 10000))));
  auto* group = new FakeGroup(filled(PolygonPath(Rect(50000, 0, 10000, 10000))));
  group->Select(1);
  doc.AddElement(path, false);
  doc.AddElement(group, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  ContourSettings s;
  s.thickness = 1000;
  s.cornerType = 1;
  EPathArray preview;
  ApplyContour(doc, &view, nullptr, s, true, preview);
  int rings = 0;
  for (SElem* e : Live(doc)) {
    if (e == path || e == group) continue;
    ++rings;
    CRect b;
    e->GetBounds(&b, 0);
    EXPECT_EQ(e->GetBrushStyle(), 1) << "the ring from " << b.left;
    EXPECT_FALSE(e->IsFilled()) << "the ring from " << b.left;
    EXPECT_EQ(e->GetPenWidth(), 40) << "the ring from " << b.left;
  }
  EXPECT_EQ(rings, 2);
}

// Round corners are arcs, and a saved drawing reopens with its arcs as they
// were: the start of each lies on the circle of its end, so that reading
// does not push it.
TEST(ContourPass, RoundCornersReopenAsTheyWereBuilt) {
  struct Case {
    const char* name;
    Poly outline;
  };
  const Case cases[] = {
      {"triangle", {CPoint(0, 0), CPoint(23457, 3121), CPoint(9871, 19333)}},
      {"star", Star(30000, 30000, 12345, 5, 40)},
      {"arrow", {CPoint(0, 4000), CPoint(8000, 4700), CPoint(8300, 0), CPoint(12117, 6113), CPoint(8100, 11911),
                 CPoint(7900, 8100), CPoint(100, 8500)}},
  };
  for (const Case& c : cases) {
    SDoc doc;
    NullView view;
    EPath* outline = Selected(PolygonPath(c.outline));
    doc.AddElement(outline, false);
    doc.RecomputeSelectionKinds(doc.m_elements);
    ContourSettings s;
    s.thickness = 1181;
    s.cornerType = 1;
    EPathArray preview;
    ApplyContour(doc, &view, nullptr, s, true, preview);
    int arcs = 0;
    for (SElem* e : Live(doc)) {
      if (e == outline) continue;
      auto* ring = static_cast<EPath*>(e);
      for (std::size_t i = 0, at = 0; i < ring->m_kinds.size(); ++i) {
        if (ring->m_kinds[i] == kNodeArc) {
          ++arcs;
          CPoint start = ring->m_points[at - 1];
          EXPECT_FALSE(PushArcStartOntoCircle(ring->m_points[at], ring->m_points[at + 2], start))
              << c.name << ": the arc ending at " << ring->m_points[at + 2].x << "," << ring->m_points[at + 2].y;
        }
        at += ring->m_kinds[i] == kNodeArc || ring->m_kinds[i] == kNodeBezier ? 3 : 1;
      }
    }
    EXPECT_GE(arcs, 3) << c.name;
  }
}

}  // namespace weld_doc_test
