// Stencil bridges on a document without windows: which outlines the line
// takes, what the band makes of them, the message, and one undo step that
// gives back the drawing byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "offset/booleans.h"
#include "offset/bridge_doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace bridge_doc_test {

namespace {

// The constructor runs during static initialization, before gtest starts a test, so each case
// finds the offset engine in place without a fixture.
struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

// A fixed view at a tenth of the document scale with y turned over, which the command and Undo can
// be handed without a window.
class NullView : public DocView {
 public:
  CPoint DocToDev(int x, int y) const override { return CPoint(x / 10, -y / 10); }
  // The document's top becomes the smaller device y, so (0, 0, 20000, 10000) gives left 0, top
  // -1000, right 2000, bottom 0.
  CRect DocToDevRect(int l, int b, int r, int t) const override { return CRect(l / 10, -t / 10, r / 10, -b / 10); }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double v) const override { return v / 10000; }
  CPoint DevToDoc(int x, int y) const override { return CPoint(x * 10, -y * 10); }
  CRect DevToDocRect(const CRect& d) const override { return d; }
  CRect GetVisibleArea() const override { return CRect(0, 0, 1000, 1000); }
};

// Corners in document units with y upwards. The default for circle lets most cases list four
// numbers only.
struct Box {
  int l, b, r, t;
  bool circle = false;
};

// The path repeats its first corner as a fifth node and sets m_closed as well. Each square runs
// counter-clockwise, so in the ring cases the hole is drawn the same way round as the outer edge.
SElem* Shape(const Box& s) {
  if (s.circle) {
    auto* c = new ECircle(s.l, s.b, s.r, s.t);
    c->RecalcBounds(1);
    return c;
  }
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                 {CPoint(s.l, s.b), CPoint(s.r, s.b), CPoint(s.r, s.t), CPoint(s.l, s.t), CPoint(s.l, s.b)});
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

// A case with message set needs no replaced, inside or outside, because the test returns before
// reading them.
struct Case {
  const char* name;
  std::vector<Box> shapes;
  CPoint from, to;
  int join;
  int width;  // "Settings" "Bridge"; -1: not in the profile
  bool message;
  std::vector<int> replaced;  // indices of the shapes that go
  std::vector<CPoint> inside, outside;  // of the one new path
};

// With join 0 the band lies on one side of the line: at y 5000 and width 1000 it covers y 5000 to
// 6000, so (15000, 5500) is inside while 4500 and 6500 are not. In the case of three, the line
// also meets the middle outline at x 20000, yet the outlines at its two ends are the ones taken.
const Case kCases[] = {
    {"ring cut open along the line",
     {{0, 0, 20000, 20000}, {5000, 5000, 15000, 15000}},
     {10000, 10000}, {25000, 10000}, 0, 1000, false, {0, 1},
     {{2500, 2500}, {17500, 9000}, {17500, 12000}, {10000, 2500}},
     {{17500, 10500}, {10000, 12000}, {22000, 10500}}},
    {"two apart become one",
     {{0, 0, 10000, 10000}, {20000, 0, 30000, 10000}},
     {5000, 5000}, {25000, 5000}, 0, 1000, false, {0, 1},
     {{2000, 2000}, {28000, 2000}, {15000, 5500}},
     {{15000, 4500}, {15000, 6500}}},
    {"one outline takes the band",
     {{0, 0, 10000, 10000}},
     {5000, 5000}, {15000, 5000}, 0, 1000, false, {0},
     {{5000, 5000}, {12000, 5500}},
     {{12000, 4500}, {12000, 6500}, {16000, 5500}}},
    {"without a width the band is 100 wide",
     {{0, 0, 10000, 10000}},
     {5000, 5000}, {15000, 5000}, 0, -1, false, {0},
     {{12000, 5050}},
     {{12000, 4950}, {12000, 5150}}},
    {"a line right through an outline takes nothing",
     {{0, 0, 10000, 10000}},
     {-5000, 5000}, {15000, 5000}, 0, 1000, true, {}, {}, {}},
    {"a line over nothing",
     {{0, 0, 10000, 10000}},
     {20000, 5000}, {30000, 5000}, 0, 1000, true, {}, {}, {}},
    {"the middle one of three stays",
     {{0, 0, 10000, 10000}, {20000, -10000, 60000, 20000}, {30000, 0, 40000, 10000}},
     {5000, 5000}, {35000, 5000}, 0, 1000, false, {0, 2},
     {{2000, 2000}, {38000, 2000}, {15000, 5500}, {25000, 5500}},
     {{15000, 4500}, {25000, 2000}}},
    {"a circle becomes a path first",
     {{0, 0, 10000, 10000, true}},
     {5000, 5000}, {15000, 5000}, 0, 1000, false, {0},
     {{5000, 5000}, {12000, 5500}},
     {{12000, 4500}, {500, 500}}},
    {"joined along the line",
     {{0, 0, 20000, 20000}, {5000, 5000, 15000, 15000}},
     {10000, 10000}, {25000, 10000}, 1, 1000, false, {0, 1},
     {{2500, 2500}, {17500, 12000}, {17500, 9000}},
     {{10000, 12000}, {25000, 12000}}},
};

class Bridges : public ::testing::TestWithParam<Case> {};

// Every contour starts with a move node, so counting those counts the contours.
int ContourCount(EPath* p) {
  int n = 0;
  for (int k : p->m_kinds) n += k == kNodeMove;
  return n;
}

TEST_P(Bridges, OneStepAndTheOutlineItMakes) {
  const Case& c = GetParam();
  SetProfileFolder(std::filesystem::temp_directory_path() / "pavrino_bridge_doc_test" / c.name);
  // A file left by an earlier run would supply a width to the case that must run without one.
  std::filesystem::remove_all(ProfileFilePath());
  if (c.width >= 0) WriteProfileInt("Settings", "Bridge", c.width);

  SDoc doc;
  NullView view;
  std::vector<SElem*> shapes;
  for (const Box& b : c.shapes) {
    shapes.push_back(Shape(b));
    doc.AddElement(shapes.back(), true);
  }
  // Taken after the shapes are added, so that only the command's own step and changes are
  // measured.
  const int steps = doc.m_undoStep;
  const auto before = doc.StoreToBytes();

  // Must exist before the command runs in order to catch its message.
  ScopedMessageRecorder messages;
  MakeStencilBridge(doc, &view, nullptr, c.from.x, c.from.y, c.to.x, c.to.y, c.join);

  // A refused line leaves no trace: one message, no undo step, and the same bytes.
  if (c.message) {
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_STREQ(messages.Last().text.GetString(), "The line must cross only two different paths  ");
    EXPECT_EQ(doc.m_undoStep, steps);
    EXPECT_EQ(doc.StoreToBytes(), before);
    return;
  }
  EXPECT_EQ(messages.Count(), 0u);
  ASSERT_EQ(doc.m_undoStep, steps + 1) << "one undo step";
  // The test sets no language, so either wording of the menu text will do.
  EXPECT_EQ(doc.GetUndoMenuText().Find("Soudure") >= 0 || doc.GetUndoMenuText().Find("Weld") >= 0, true)
      << doc.GetUndoMenuText().GetString();
  // Replaced shapes are only marked erased, which is why the pointers can still be read here.
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const bool goes = std::find(c.replaced.begin(), c.replaced.end(), int(i)) != c.replaced.end();
    EXPECT_EQ(shapes[i]->m_erased != 0, goes) << "shape " << i;
  }
  // The new path is whatever is live in the document and was not put there by the test.
  std::vector<EPath*> made;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && std::find(shapes.begin(), shapes.end(), e) == shapes.end()) made.push_back(static_cast<EPath*>(e));
  ASSERT_EQ(made.size(), 1u);
  EPath* r = made.front();
  EXPECT_TRUE(r->IsPath());
  EXPECT_EQ(r->m_closed, 1);
  EXPECT_EQ(ContourCount(r), 1) << "one contour";
  for (CPoint p : c.inside) EXPECT_TRUE(r->ContainsPointByRay(p.x, p.y)) << p.x << "," << p.y;
  for (CPoint p : c.outside) EXPECT_FALSE(r->ContainsPointByRay(p.x, p.y)) << p.x << "," << p.y;

  // Saved before the first Undo, as the state Redo must reach. The second Undo shows that a redone
  // step can be taken back again.
  const auto after = doc.StoreToBytes();
  doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), before);
  doc.Redo(&view);
  EXPECT_EQ(doc.StoreToBytes(), after);
  doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), before);
}

// gtest accepts only letters, digits and underscores in a test name, so "a line over nothing"
// becomes "a_line_over_nothing". The cast is needed because isalnum is undefined for negative char
// values.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string s;
  for (const char* p = info.param.name; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Cases, Bridges, ::testing::ValuesIn(kCases), CaseName);

}  // namespace

}  // namespace bridge_doc_test
