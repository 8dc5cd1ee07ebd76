// Alignment of the selection: each side and centre on the selection's own
// bounds and on the page, one undo step each (two for centring on the page),
// a single text aligned inside itself, nothing recorded without a selection.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "document/tests/test_support.h"
#include "platform/profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace align_test {

namespace {

// Three boxes whose own bounds are left 1000, bottom 1000, right 8000, top 8000.
struct AlignDocument {
  // The boxes differ in width (2000, 1000, 6000), and b is 3000 high against 1000 for the others,
  // so a mix-up of sides or centres shows in the expected rectangles. Arguments run left, bottom,
  // right, top.
  AlignDocument() {
    doc.m_pageWidth = 20000;
    doc.m_pageHeight = 10000;
    a = Add(1000, 1000, 3000, 2000);
    b = Add(4000, 3000, 5000, 6000);
    c = Add(2000, 7000, 8000, 8000);
  }
  TestBox* Add(int l, int bt, int r, int t) {
    auto* box = new TestBox(l, bt, r, t);
    // Selected from the start; a test that needs another selection clears it first.
    box->Select(true);
    doc.AppendElement(box);
    return box;
  }
  // Members are built in this order and destroyed in reverse, so the settings scope is in place
  // before the document exists and outlasts it.
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
  TestBox *a, *b, *c;
};

struct AlignCase {
  const char* name;
  std::function<void(SDoc&, DocView*)> run;
  // What each box's rectangle is after the operation, a, b and c.
  CRect a, b, c;
  // The label expected on the newest undo step: 2508 for the cases that begin with vertical
  // centring, 2437 for the others.
  UINT label;
};

class AlignTest : public ::testing::TestWithParam<AlignCase> {
 protected:
  // With the preference at 0 the page cases measure against the document's own page of 20000 by
  // 10000; a value of 1 left by another test could bring in the printer page.
  void SetUp() override { WriteProfileInt("Preference", "Justification", 0); }
};

// The stored bytes serve as a snapshot of the whole document, so undo and redo are checked beyond
// the three rectangles.
TEST_P(AlignTest, MovesTheSelectionInOneStepThatUndoAndRedoRestore) {
  const AlignCase& k = GetParam();
  AlignDocument d;
  const auto before = d.doc.StoreToBytes();
  k.run(d.doc, &d.view);
  EXPECT_EQ(BoundsOf(d.a), k.a) << k.name;
  EXPECT_EQ(BoundsOf(d.b), k.b) << k.name;
  EXPECT_EQ(BoundsOf(d.c), k.c) << k.name;
  EXPECT_EQ(d.doc.m_undoStep, 1) << k.name;
  // Stops the case here when no label was recorded, because back() on an empty vector is
  // undefined.
  ASSERT_FALSE(d.doc.m_undoLabels.empty());
  EXPECT_EQ(d.doc.m_undoLabels.back(), k.label) << k.name;
  EXPECT_TRUE(d.doc.IsModified());
  EXPECT_FALSE(d.view.invalidated.empty()) << k.name << ": the old and new places are repainted";
  const auto after = d.doc.StoreToBytes();
  d.doc.Undo(&d.view);
  EXPECT_EQ(d.doc.StoreToBytes(), before) << k.name;
  d.doc.Redo(&d.view);
  EXPECT_EQ(d.doc.StoreToBytes(), after) << k.name;
  // The second Undo shows that Redo put the step back on the undo side and did not merely repeat
  // the move.
  d.doc.Undo(&d.view);
  EXPECT_EQ(d.doc.StoreToBytes(), before) << k.name;
}

// The page is 20000 by 10000. Centres: x 4500 on the selection, 10000 on
// the page; y 4500 on the selection. A box's own centre is truncated.
INSTANTIATE_TEST_SUITE_P(
    Sides, AlignTest,
    ::testing::Values(
        AlignCase{"left", [](SDoc& d, DocView* v) { d.AlignSelectionLeft(v, nullptr, false); },
                  Box(1000, 1000, 3000, 2000), Box(1000, 3000, 2000, 6000), Box(1000, 7000, 7000, 8000), 2437},
        AlignCase{"right", [](SDoc& d, DocView* v) { d.AlignSelectionRight(v, nullptr, false); },
                  Box(6000, 1000, 8000, 2000), Box(7000, 3000, 8000, 6000), Box(2000, 7000, 8000, 8000), 2437},
        AlignCase{"centre", [](SDoc& d, DocView* v) { d.CenterSelection(v, false, nullptr, true); },
                  Box(3500, 1000, 5500, 2000), Box(4000, 3000, 5000, 6000), Box(1500, 7000, 7500, 8000), 2437},
        AlignCase{"top", [](SDoc& d, DocView* v) { d.AlignSelectionTop(v, nullptr); },
                  Box(1000, 7000, 3000, 8000), Box(4000, 5000, 5000, 8000), Box(2000, 7000, 8000, 8000), 2437},
        AlignCase{"bottom", [](SDoc& d, DocView* v) { d.AlignSelectionBottom(v, nullptr); },
                  Box(1000, 1000, 3000, 2000), Box(4000, 1000, 5000, 4000), Box(2000, 1000, 8000, 2000), 2437},
        AlignCase{"vertical centre", [](SDoc& d, DocView* v) { d.CenterSelectionVertically(v, false, nullptr); },
                  Box(1000, 4000, 3000, 5000), Box(4000, 3000, 5000, 6000), Box(2000, 4000, 8000, 5000), 2508},
        AlignCase{"both ways (33169)",
                  [](SDoc& d, DocView* v) {
                    // Two moves, one step: the last argument of CenterSelection is false here, and
                    // the case still expects a step count of 1 and the label 2508 of the vertical
                    // move. With true, as in the page test further down, a second step is counted.
                    d.CenterSelectionVertically(v, false, nullptr);
                    d.CenterSelection(v, false, nullptr, false);
                  },
                  Box(3500, 4000, 5500, 5000), Box(4000, 3000, 5000, 6000), Box(1500, 4000, 7500, 5000), 2508},
        AlignCase{"page left", [](SDoc& d, DocView* v) { d.AlignSelectionLeft(v, nullptr, true); },
                  Box(0, 1000, 2000, 2000), Box(0, 3000, 1000, 6000), Box(0, 7000, 6000, 8000), 2437},
        AlignCase{"page right", [](SDoc& d, DocView* v) { d.AlignSelectionRight(v, nullptr, true); },
                  Box(18000, 1000, 20000, 2000), Box(19000, 3000, 20000, 6000), Box(14000, 7000, 20000, 8000), 2437},
        AlignCase{"page centre", [](SDoc& d, DocView* v) { d.CenterSelection(v, true, nullptr, true); },
                  Box(9000, 1000, 11000, 2000), Box(9500, 3000, 10500, 6000), Box(7000, 7000, 13000, 8000), 2437}),
    [](const ::testing::TestParamInfo<AlignCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so the rest
      // is dropped: "both ways (33169)" becomes "bothways33169". Names must still differ from each
      // other after that.
      std::string n;
      for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
      return n;
    });

TEST(Align, CentringOnThePageIsTwoStepsUndoneOneAtATime) {
  WriteProfileInt("Preference", "Justification", 0);
  AlignDocument d;
  const auto before = d.doc.StoreToBytes();
  // Command 33187: vertically, then horizontally, each its own step.
  d.doc.CenterSelectionVertically(&d.view, true, nullptr);
  // The state between the two moves, which the first Undo has to reproduce exactly.
  const auto vertical = d.doc.StoreToBytes();
  d.doc.CenterSelection(&d.view, true, nullptr, true);
  EXPECT_EQ(d.doc.m_undoStep, 2);
  // The page centre is (10000, 5000). Box a is 2000 by 1000, so it spans 9000 to 11000 and 4500 to
  // 5500; b is 1000 by 3000 and spans 9500 to 10500 and 3500 to 6500.
  EXPECT_EQ(BoundsOf(d.a), Box(9000, 4500, 11000, 5500));
  EXPECT_EQ(BoundsOf(d.b), Box(9500, 3500, 10500, 6500));
  d.doc.Undo(&d.view);
  EXPECT_EQ(d.doc.StoreToBytes(), vertical) << "the first Undo takes back the horizontal move only";
  d.doc.Undo(&d.view);
  EXPECT_EQ(d.doc.StoreToBytes(), before);
}

TEST(Align, ThePrinterPageIsTheViewsWhenThePreferenceAsksForIt) {
  AlignDocument d;
  // The hook is static and shared by all documents of the process, so it is kept here and put back
  // at the end.
  const auto keep = SDoc::s_printerPageOf;
  SDoc::s_printerPageOf = [](DocView*) { return Box(-5000, 0, 3000, 4000); };
  WriteProfileInt("Preference", "Justification", 1);
  // The printer page is deliberately off the origin, so a result that used only its width would be
  // wrong.
  EXPECT_EQ(d.doc.JustificationPage(&d.view), CRect(-5000, 0, 3000, 4000));
  d.doc.CenterSelection(&d.view, true, nullptr, true);
  EXPECT_EQ(BoundsOf(d.b), Box(-1500, 3000, -500, 6000));  // centre x -1000
  // A view without a printer page falls back on the sign page.
  SDoc::s_printerPageOf = [](DocView*) { return CRect(); };
  EXPECT_EQ(d.doc.JustificationPage(&d.view), CRect(0, 0, 20000, 10000));
  WriteProfileInt("Preference", "Justification", 0);
  SDoc::s_printerPageOf = [](DocView*) { return Box(-5000, 0, 3000, 4000); };
  // The hook offers a page again, but with the preference at 0 the sign page wins.
  EXPECT_EQ(d.doc.JustificationPage(&d.view), CRect(0, 0, 20000, 10000));
  SDoc::s_printerPageOf = keep;
}

TEST(Align, ATemplateAlignedWithTheSelectionComesBackWithUndo) {
  WriteProfileInt("Preference", "Justification", 0);
  // The first round has the frame selected together with the three boxes, the second has it as the
  // only selected element.
  for (bool alone : {false, true}) {
    AlignDocument d;
    if (alone)
      for (SElem* e : d.doc.m_elements) e->Select(false);
    auto* frame = new KindBox(9000, 500, 9500, 900, 128);  // a template frame
    frame->Select(true);
    d.doc.AppendElement(frame);
    d.doc.AlignSelectionLeft(&d.view, nullptr, true);
    // The frame is 500 wide, so its left side at 0 puts its right side at 500; the vertical extent
    // stays 500 to 900.
    EXPECT_EQ(BoundsOf(frame), Box(0, 500, 500, 900)) << alone;
    EXPECT_EQ(d.doc.m_undoStep, 1) << alone;
    d.doc.Undo(&d.view);
    // The pointers taken before the move are read again after Undo, so this test relies on Undo
    // restoring these same objects.
    EXPECT_EQ(BoundsOf(frame), Box(9000, 500, 9500, 900)) << alone;
    EXPECT_EQ(BoundsOf(d.a), Box(1000, 1000, 3000, 2000)) << alone;
  }
}

// Covers alignment to the selection and to the page as well as the text spacing; each must return
// without opening an undo step.
TEST(Align, NothingSelectedMovesNothingAndRecordsNothing) {
  AlignDocument d;
  for (SElem* e : d.doc.m_elements) e->Select(false);
  const auto before = d.doc.StoreToBytes();
  d.doc.AlignSelectionLeft(&d.view, nullptr, false);
  d.doc.AlignSelectionTop(&d.view, nullptr);
  d.doc.CenterSelectionVertically(&d.view, true, nullptr);
  d.doc.JustifyTextSpacing(&d.view);
  EXPECT_EQ(d.doc.m_undoStep, 0);
  EXPECT_TRUE(d.doc.m_undoLabels.empty());
  EXPECT_EQ(d.doc.StoreToBytes(), before);
  EXPECT_EQ(d.doc.CountSelected(), 0);
}

TEST(Align, ASingleTextAlignsItsLinesAndATextAmongOthersMovesWhole) {
  WriteProfileInt("Preference", "Justification", 0);
  const auto keep = SDoc::s_alignTextLines;
  std::vector<std::pair<int, int>> calls;
  // The replacement records its arguments and moves nothing, so the test sees which alignment was
  // asked for and at which coordinate. It refers to the local calls vector, so it must be taken
  // out before that vector goes.
  SDoc::s_alignTextLines = [&calls](SElem*, int how, int c) { calls.emplace_back(how, c); };
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
  // The last argument is the element kind: 2 makes this box a text, while the 4 below makes
  // another kind that stays unselected at first.
  auto* text = new KindBox(1000, 1000, 3000, 2000, 2);
  text->Select(true);
  doc.AppendElement(text);
  auto* other = new KindBox(5000, 3000, 6000, 4000, 4);
  doc.AppendElement(other);

  // One operation and the call it must cause: the kind of alignment and the coordinate to align
  // to.
  struct Row {
    std::function<void()> run;
    std::pair<int, int> call;
  };
  // The kinds run from 0 to 5: left, centre, right, top, bottom, vertical centre. The coordinates
  // come from the text's own bounds, so centre is (1000 + 3000) / 2 = 2000 and vertical centre
  // 1500. The right row passes true for the page and so expects the page width, 20000.
  const Row rows[] = {
      {[&] { doc.AlignSelectionLeft(&view, nullptr, false); }, {0, 1000}},
      {[&] { doc.CenterSelection(&view, false, nullptr, true); }, {1, 2000}},
      {[&] { doc.AlignSelectionRight(&view, nullptr, true); }, {2, 20000}},
      {[&] { doc.AlignSelectionTop(&view, nullptr); }, {3, 2000}},
      {[&] { doc.AlignSelectionBottom(&view, nullptr); }, {4, 1000}},
      {[&] { doc.CenterSelectionVertically(&view, false, nullptr); }, {5, 1500}},
  };
  // Set before the rows run, since the lambdas read the document only when called.
  doc.m_pageWidth = 20000;
  for (const Row& r : rows) {
    // Emptied for each row, so the count of one below belongs to that row alone.
    calls.clear();
    r.run();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], r.call);
    EXPECT_EQ(BoundsOf(text), Box(1000, 1000, 3000, 2000)) << "the element itself stays";
  }

  // With a second element selected the text moves as a whole.
  other->Select(true);
  calls.clear();
  // The joint bounds reach from 1000 to 6000. The text is 2000 wide and moves to 4000 to 6000; the
  // other element already ends at 6000 and stays.
  doc.AlignSelectionRight(&view, nullptr, false);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(BoundsOf(text), Box(4000, 1000, 6000, 2000));
  EXPECT_EQ(BoundsOf(other), Box(5000, 3000, 6000, 4000));
  SDoc::s_alignTextLines = keep;
}

// Both text hooks write into one list, which lets the test check their order as well as their
// arguments.
TEST(Align, JustifyingTheSpacingTouchesTheSelectedTextsOnly) {
  const auto keepLines = SDoc::s_alignTextLines;
  const auto keepSpaces = SDoc::s_justifyTextSpaces;
  std::vector<std::string> calls;
  SDoc::s_alignTextLines = [&calls](SElem*, int how, int c) {
    calls.push_back("lines " + std::to_string(how) + " " + std::to_string(c));
  };
  SDoc::s_justifyTextSpaces = [&calls](SElem*) { calls.push_back("spaces"); };
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
  auto* path = new KindBox(0, 0, 500, 500, 4);
  path->Select(true);
  doc.AppendElement(path);
  // Only a path selected: no step at all.
  doc.JustifyTextSpacing(&view);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(doc.m_undoStep, 0);

  auto* text = new KindBox(1200, 1000, 3000, 2000, 2);
  text->Select(true);
  doc.AppendElement(text);
  doc.JustifyTextSpacing(&view);
  // The lines are first aligned to the left side of the text, kind 0 at 1200, and the spaces are
  // widened after that; the comparison fails if the two are swapped.
  EXPECT_EQ(calls, (std::vector<std::string>{"lines 0 1200", "spaces"}));
  // Both calls belong to a single undo step, and the earlier attempt without a text added none.
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2437u);
  // The path is still selected during the second call, yet keeps its place.
  EXPECT_EQ(BoundsOf(path), Box(0, 0, 500, 500));
  SDoc::s_alignTextLines = keepLines;
  SDoc::s_justifyTextSpaces = keepSpaces;
}

}  // namespace

}  // namespace align_test
