// Grouping the selection and breaking groups through the document, with the
// real group element: what joins, what the undo steps bring back, and the
// stored bytes before and after.
#include "document/doc.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace group_commands_test {

namespace {

// Fixture for the group and cut tests; googletest builds a new one for each test, so no document
// state passes from test to test. Members are destroyed in reverse order, so the document goes
// first, while the view, the message recorder and the level scope it was used with still exist.
class GroupCommands : public ::testing::Test {
protected:
    void SetUp() override { InstallRasterServices(); }
    // Appends a rectangle above everything added so far and hands ownership over with release(),
    // so the returned pointer is for looking at only. The selection flag is set directly on the
    // element, which is why the tests call RecomputeSelectionKinds before they run a command on
    // the document.
    EPath* Add(int l, int b, int r, int t, bool selected, COLORREF fill = RGB(255, 0, 0))
    {
        EPath* p = MakeRectPath(l, b, r, t, fill).release();
        p->Select(selected);
        doc.AppendElement(p);
        return p;
    }
    // Elements that a command replaces stay in m_elements with m_erased set, so that undo can
    // bring them back. Counts and positions in the tests therefore go through this list, which
    // keeps the drawing order from the bottom up.
    std::vector<SElem*> Live() const
    {
        std::vector<SElem*> out;
        for (SElem* e : doc.m_elements)
            if (!e->m_erased) out.push_back(e);
        return out;
    }
    LevelScope scope;
    ScopedMessageRecorder messages;
    RasterTestView view;
    SDoc doc;
};

TEST_F(GroupCommands, GroupingIsOneStepAndUndoRedoRestoreTheBytes)
{
    Add(0, 0, 1000, 1000, true);
    Add(5000, 0, 6000, 1000, false);  // lies above the first, stays outside
    Add(2000, 0, 3000, 1000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    // Counting starts from zero here, so the 1 expected below means that the grouping as a whole
    // made exactly one step.
    doc.m_undoStep = 0;
    const auto before = doc.StoreToBytes();
    doc.GroupSelection(0, &view, 0);
    ASSERT_EQ(doc.m_undoStep, 1);
    EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_GROUP);
    const auto live = Live();
    // Three rectangles went in and two of them were selected: the one left outside plus the new
    // group make two live elements.
    ASSERT_EQ(live.size(), 2u);
    EXPECT_TRUE(live.back()->IsPicture()) << "the group is drawn above everything";
    EXPECT_EQ(static_cast<EPicture*>(live.back())->GetCount(), 2);
    const auto after = doc.StoreToBytes();
    // The second round undoes and redoes elements that have already been through both, so state
    // left behind by the first round would show up as a difference in the bytes.
    for (int round = 0; round < 2; ++round) {
        doc.Undo(&view);
        EXPECT_EQ(doc.StoreToBytes(), before);
        doc.Redo(&view);
        EXPECT_EQ(doc.StoreToBytes(), after);
    }
}

TEST_F(GroupCommands, OneElementOrTransparencyWithABitmapChangesNothing)
{
    Add(0, 0, 1000, 1000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    const auto alone = doc.StoreToBytes();
    doc.GroupSelection(0, &view, 0);
    EXPECT_EQ(doc.m_undoStep, 0);
    EXPECT_EQ(doc.StoreToBytes(), alone);

    // The first rectangle is still selected, so with the bitmap and the next rectangle three
    // elements are chosen. The refusal below can't come from having too few of them.
    auto bitmap = MakeBitmap(MakePicture(24, 4, 4));
    bitmap->Select(TRUE);
    doc.AppendElement(bitmap.release());
    Add(2000, 0, 3000, 1000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    const auto withBitmap = doc.StoreToBytes();
    // The message read in English, whatever the machine's language.
    SetStringLanguage("en");
    doc.GroupSelection(0, &view, 1);
    SetStringLanguage("");
    EXPECT_EQ(doc.m_undoStep, 0);
    EXPECT_EQ(doc.StoreToBytes(), withBitmap);
    // The recorder has been running since the start of the test, so a count of one also shows that
    // the attempt with a single element was refused without a message.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.Find("transparency"), -1);
}

TEST_F(GroupCommands, TransparencyTakesTheTopmostNonWhiteFillAndSkipsOpenPaths)
{
    // The fills are listed from the bottom up. In the first case blue, green and white are stacked
    // in that order: white on top is passed over and green, the next one down, becomes the fill of
    // the group.
    struct Case {
        const char* name;
        std::vector<COLORREF> fills;
        COLORREF expected;
    };
    const Case cases[] = {
        {"last colour wins", {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 255, 255)}, RGB(0, 255, 0)},
        {"only white gives black", {RGB(255, 255, 255), RGB(255, 255, 255)}, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SDoc d;
        int x = 0;
        for (COLORREF fill : c.fills) {
            EPath* p = MakeRectPath(x, 0, x + 1000, 1000, fill).release();
            p->Select(TRUE);
            d.AppendElement(p);
            x += 2000;
        }
        // The open path is selected and lies topmost, so it would be the first candidate for the
        // fill if it counted. The child count below equals the number of fills, which shows that
        // it did not join the group.
        EPath* open = MakeRectPath(x, 0, x + 1000, 1000).release();
        open->m_closed = 0;
        open->Select(TRUE);
        d.AppendElement(open);
        d.RecomputeSelectionKinds(d.m_elements);
        d.GroupSelection(0, &view, 1);
        SElem* group = d.m_elements.back();
        ASSERT_TRUE(group->IsPicture()) << c.name;
        EXPECT_EQ(static_cast<EPicture*>(group)->GetCount(), static_cast<int>(c.fills.size())) << c.name;
        // The group's fill reaches every child.
        auto* g = static_cast<EPicture*>(group);
        for (int i = 0; i < g->GetCount(); ++i)
            EXPECT_EQ(g->GetAt(i)->GetBrushColor(), c.expected) << c.name;
    }
}

TEST_F(GroupCommands, BreakingTwoGroupsMakesTwoStepsTopmostFirst)
{
    Add(0, 0, 1000, 1000, true);
    Add(2000, 0, 3000, 1000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    doc.GroupSelection(0, &view, 0);
    SElem* lower = doc.m_elements.back();
    // Without this the first group would still be selected and would be taken into the second one,
    // leaving one nested group instead of two side by side.
    doc.DeselectAll(&view);
    Add(0, 5000, 1000, 6000, true);
    Add(2000, 5000, 3000, 6000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    doc.GroupSelection(0, &view, 0);
    SElem* upper = doc.m_elements.back();
    lower->Select(TRUE);
    upper->Select(TRUE);
    doc.RecomputeSelectionKinds(doc.m_elements);
    // The two groupings have already made steps of their own, so the steps of the breaking are
    // counted relative to this value.
    const int steps = doc.m_undoStep;
    const auto grouped = doc.StoreToBytes();
    doc.BreakGroups(&view, 0);
    EXPECT_EQ(doc.m_undoStep, steps + 2);
    EXPECT_TRUE(lower->m_erased);
    EXPECT_TRUE(upper->m_erased);
    auto live = Live();
    // Both groups held two rectangles, and all four are now elements of the document itself.
    ASSERT_EQ(live.size(), 4u);
    // The upper group was built from rectangles whose bottom is at 5000, the lower one from
    // rectangles at 0. The bottom edge of the first live element thus tells which group was broken
    // first.
    CRect first;
    live[0]->GetBounds(&first, FALSE);
    EXPECT_EQ(ElemBottom(first), 5000) << "the topmost group's elements come first";
    doc.Undo(&view);
    EXPECT_FALSE(lower->m_erased) << "one undo brings back the group broken last";
    EXPECT_TRUE(upper->m_erased);
    doc.Undo(&view);
    EXPECT_EQ(doc.StoreToBytes(), grouped);
}

TEST_F(GroupCommands, BreakingOneLevelKeepsNestedGroupsBreakingAllGivesLeaves)
{
    for (int allLevels : {0, 1}) {
        SDoc d;
        // The nesting is built by hand: the outer group holds the inner group of two rectangles
        // and one rectangle of its own. Breaking one level leaves one group and one path; breaking
        // all levels leaves three paths.
        auto* inner = new EPicture(0);
        inner->AdoptElement(MakeRectPath(0, 0, 100, 100).release());
        inner->AdoptElement(MakeRectPath(200, 0, 300, 100).release());
        auto* outer = new EPicture(0);
        outer->AdoptElement(inner);
        outer->AdoptElement(MakeRectPath(400, 0, 500, 100).release());
        outer->RecalcBounds(1);
        outer->Select(TRUE);
        d.AppendElement(outer);
        d.RecomputeSelectionKinds(d.m_elements);
        d.BreakGroups(&view, allLevels);
        int groups = 0, paths = 0;
        for (SElem* e : d.m_elements) {
            if (e->m_erased) continue;
            groups += e->IsPicture() ? 1 : 0;
            paths += e->IsPath() ? 1 : 0;
        }
        EXPECT_EQ(groups, allLevels ? 0 : 1) << allLevels;
        EXPECT_EQ(paths, allLevels ? 3 : 1) << allLevels;
        // However deep the breaking goes, a single outer group costs a single undo step.
        EXPECT_EQ(d.m_undoStep, 1);
    }
}

TEST_F(GroupCommands, MaskMarkIsClearedWhenTheGroupBreaks)
{
    EPath* bottom = Add(0, 0, 1000, 1000, true);
    Add(200, 200, 800, 800, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    // The first argument asks for a masked group, in which the bottom element, child 0, carries
    // the mark in m_content.
    doc.GroupSelection(1, &view, 0);
    auto* group = static_cast<EPicture*>(doc.m_elements.back());
    ASSERT_TRUE(group->IsPicture());
    EXPECT_TRUE(static_cast<EShape*>(group->GetAt(0))->m_content);
    (void)bottom;
    // Once out of the group an element has nothing to clip, so the mark must not stay on it.
    doc.BreakGroups(&view, 0);
    for (SElem* e : Live())
        EXPECT_FALSE(static_cast<EShape*>(e)->m_content);
}

TEST_F(GroupCommands, MaskingNeedsTwoElementsAndOnlyTheBottomOneClips)
{
    struct Case {
        int selected;     // of three rectangles, from the bottom up
        bool masked;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}}) {
        SDoc d;
        // A recorder for each case keeps the message counts apart: one message for a refusal, none
        // for a mask that was made.
        ScopedMessageRecorder said;
        // Each rectangle is 1500 wide and starts 1000 after the one before, so neighbours overlap
        // by 500. The first c.selected of them, counted from the bottom, are selected.
        for (int i = 0; i < 3; ++i) {
            EPath* p = MakeRectPath(i * 1000, 0, i * 1000 + 1500, 1500).release();
            p->Select(i < c.selected);
            d.AppendElement(p);
        }
        d.RecomputeSelectionKinds(d.m_elements);
        d.m_undoStep = 0;
        const auto before = d.StoreToBytes();
        d.MaskSelection(&view);
        if (!c.masked) {
            ASSERT_EQ(said.Count(), 1u) << c.selected;
            EXPECT_EQ(said.Last().text, LoadStringId(IDS_MASK_NEEDS_TWO)) << c.selected;
            EXPECT_EQ(d.StoreToBytes(), before) << c.selected;
            EXPECT_EQ(d.m_undoStep, 0) << c.selected;
            EXPECT_FALSE(d.HasMaskedGroup()) << c.selected;
            continue;
        }
        EXPECT_EQ(said.Count(), 0u) << c.selected;
        EXPECT_EQ(d.m_undoStep, 1) << c.selected;
        auto* group = static_cast<EPicture*>(d.m_elements.back());
        ASSERT_TRUE(group->IsPicture()) << c.selected;
        ASSERT_EQ(group->GetCount(), c.selected);
        for (int i = 0; i < c.selected; ++i) {
            auto* child = static_cast<EShape*>(group->GetAt(i));
            EXPECT_EQ(child->m_mask != 0, i == 0) << c.selected << " child " << i;
            EXPECT_EQ(child->m_content != 0, i == 0) << c.selected << " child " << i;
        }
        EXPECT_TRUE(d.HasMaskedGroup());
        d.Undo(&view);
        EXPECT_EQ(d.StoreToBytes(), before) << c.selected;
    }
}

TEST_F(GroupCommands, CancellingTheMaskGivesTheElementsBackInOneStep)
{
    Add(0, 0, 1000, 1000, true);
    Add(500, 0, 1500, 1000, true);
    Add(3000, 0, 4000, 1000, true);
    Add(3500, 0, 4500, 1000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    doc.GroupSelection(0, &view, 0);   // a plain group
    EPicture* plain = static_cast<EPicture*>(doc.m_elements.back());
    // The plain group is taken out of the selection so that MaskSelection masks just the two
    // rectangles added next.
    plain->Select(FALSE);
    Add(6000, 0, 7000, 1000, true);
    Add(6500, 0, 7500, 1000, true);
    doc.RecomputeSelectionKinds(doc.m_elements);
    doc.MaskSelection(&view);
    ASSERT_TRUE(doc.HasMaskedGroup());
    for (SElem* e : Live()) e->Select(TRUE);   // both groups selected
    doc.RecomputeSelectionKinds(doc.m_elements);
    const int steps = doc.m_undoStep;
    const auto masked = doc.StoreToBytes();

    doc.CancelSelectionMasks(&view);
    EXPECT_EQ(doc.m_undoStep, steps + 1);
    EXPECT_EQ(doc.m_undoLabels.back(), IDS_UNDO_BREAK_GROUP);
    const auto live = Live();
    // The live elements are the plain group and the two rectangles released from the mask. The
    // plain group was selected too, but it has no mask to cancel.
    ASSERT_EQ(live.size(), 3u) << "the plain group stays whole";
    EXPECT_EQ(live[0], plain);
    // The released rectangles follow the plain group at index 0. They come back without either
    // mask mark and still selected.
    for (std::size_t i = 1; i < live.size(); ++i) {
        ASSERT_TRUE(live[i]->IsPath());
        EXPECT_FALSE(static_cast<EShape*>(live[i])->m_mask);
        EXPECT_FALSE(static_cast<EShape*>(live[i])->m_content);
        EXPECT_TRUE(live[i]->IsSelected());
    }
    EXPECT_FALSE(doc.HasMaskedGroup());
    doc.Undo(&view);
    EXPECT_EQ(doc.StoreToBytes(), masked);
    EXPECT_TRUE(doc.HasMaskedGroup());
}

}  // namespace

namespace {

// A closed rectangle that cuts itself along a horizontal line crossing it
// from side to side: two crossing points and the two halves.
class CuttableRect : public EPath {
public:
    // Five points describe the rectangle, the last repeating the first, and m_closed is set as
    // well.
    CuttableRect(int l, int b, int r, int t) : m_l(l), m_b(b), m_r(r), m_t(t)
    {
        SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                    {CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)});
        m_closed = 1;
        RecalcBounds(1);
    }
    // Returns 1 and fills both lists when the line cuts, or 0 with the lists untouched. For a
    // rectangle from (0, 0) to (4000, 2000), a line at y = 1000 from x = -1000 to 5000 gives the
    // points (4000, 1000) and (0, 1000) and two halves, each 1000 high. The caller receives the
    // pieces as raw pointers and has to take ownership of them.
    int SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pieces,
                          std::vector<CPoint>* points) override
    {
        // A line lying on the top or bottom edge does not count as a cut, since one of the halves
        // would have no height.
        if (y1 != y2 || y1 <= m_b || y1 >= m_t) return 0;
        if (std::min(x1, x2) >= m_l || std::max(x1, x2) <= m_r) return 0;  // must cross both sides
        points->push_back(CPoint(m_r, y1));
        points->push_back(CPoint(m_l, y1));
        pieces->push_back(MakeRectPath(m_l, m_b, m_r, y1).release());
        pieces->push_back(MakeRectPath(m_l, y1, m_r, m_t).release());
        return 1;
    }
    // The corners as given to the constructor. They don't follow later changes to the path's
    // points, so the split is right only while the shape stays where it was built.
    int m_l, m_b, m_r, m_t;
};

class StraightCuts : public GroupCommands {};

TEST_F(StraightCuts, CuttingARectangleIsOneStepThatUndoRestores)
{
    auto* r = new CuttableRect(0, 0, 4000, 2000);
    doc.AppendElement(r);
    doc.AppendElement(MakeRectPath(10000, 0, 11000, 1000).release());  // not crossed: not recorded
    SElem* other = doc.m_elements.back();
    const auto before = doc.StoreToBytes();
    doc.CutClosedShapesAlongLine(&view, nullptr, -1000, 1000, 5000, 1000);
    EXPECT_EQ(doc.m_undoStep, 1);
    EXPECT_TRUE(r->m_erased);
    // The two halves and the rectangle that was not crossed; the cut original is still in the list
    // but erased.
    EXPECT_EQ(Live().size(), 3u);
    EXPECT_TRUE(other->m_undoList.empty()) << "only what is cut is recorded";
    const auto after = doc.StoreToBytes();
    doc.Undo(&view);
    EXPECT_EQ(doc.StoreToBytes(), before);
    doc.Redo(&view);
    EXPECT_EQ(doc.StoreToBytes(), after);
    // Undoing once more after the redo checks that the redone step can itself be taken back.
    doc.Undo(&view);
    EXPECT_EQ(doc.StoreToBytes(), before);
}

TEST_F(StraightCuts, ALineThatCutsNothingGoesToTheBridgeCut)
{
    doc.AppendElement(new CuttableRect(0, 0, 4000, 2000));
    int bridged = 0;
    // The hook is static and the lambda refers to the local counter, so it has to be reset before
    // the test ends, or later tests would call into a variable that no longer exists.
    SDoc::s_bridgeCut = [&](SDoc&, DocView*, CDC*, int, int, int, int, int) { ++bridged; };
    doc.CutClosedShapesAlongLine(&view, nullptr, 1000, 1000, 3000, 1000);  // ends inside: no cut
    SDoc::s_bridgeCut = nullptr;
    EXPECT_EQ(bridged, 1);
    EXPECT_EQ(doc.m_undoStep, 0);
}

TEST_F(StraightCuts, WeedLinesBetweenThreeShapesWithOneFrame)
{
    // The shapes span 0 to 2000, 3000 to 5000 and 6000 to 8000 across, which leaves gaps of 1000
    // between them.
    for (int i = 0; i < 3; ++i) doc.AppendElement(new CuttableRect(i * 3000, 0, i * 3000 + 2000, 2000));
    EXPECT_EQ(doc.AddWeedLines(&view, nullptr, -500, 500, 9000, 1500), 0) << "slanted: nothing";
    EXPECT_EQ(doc.m_undoStep, 0);
    ASSERT_EQ(doc.AddWeedLines(&view, nullptr, -500, 1000, 9000, 1000), 1);
    EXPECT_EQ(doc.m_undoStep, 1);
    auto* group = static_cast<EPicture*>(doc.m_elements.back());
    ASSERT_TRUE(group->IsPicture());
    ASSERT_EQ(group->GetCount(), 5) << "four segments and the frame";
    // Segments: from the frame's left side (2500 units out) to the first
    // shape, the two gaps, and from the last shape to the right side.
    const std::pair<int, int> spans[] = {{-2500, 0}, {2000, 3000}, {5000, 6000}, {8000, 10500}};
    // The segments come first in the group, from left to right, and the frame last. They run out
    // to the frame at -2500 and 10500, although the line given went only from -500 to 9000.
    for (int i = 0; i < 4; ++i) {
        auto* seg = static_cast<EPath*>(group->GetAt(i));
        ASSERT_EQ(seg->m_points.size(), 2u);
        EXPECT_EQ(seg->m_points[0], CPoint(spans[i].first, 1000)) << i;
        EXPECT_EQ(seg->m_points[1], CPoint(spans[i].second, 1000)) << i;
    }
    // A frame of five points: four corners and the first one again to close it.
    EXPECT_EQ(static_cast<EPath*>(group->GetAt(4))->m_points.size(), 5u);
    EXPECT_EQ(group->GetAt(0)->GetPenColor(), 0u);
    // A second line over the same shapes: segments but no second frame.
    ASSERT_EQ(doc.AddWeedLines(&view, nullptr, -500, 1500, 9000, 1500), 1);
    EXPECT_EQ(static_cast<EPicture*>(doc.m_elements.back())->GetCount(), 4);
    EXPECT_EQ(doc.m_undoStep, 2);
    // Two undos take back both weed groups, the frame included, and only the three shapes remain
    // live.
    doc.Undo(&view);
    doc.Undo(&view);
    EXPECT_EQ(Live().size(), 3u);
}

TEST_F(StraightCuts, IntervalSubtraction)
{
    // The interval a..b is taken out of 0..10 and left holds what should remain. In the last case
    // the two only touch at 10, and the free interval must stay whole with no empty piece added.
    struct Case {
        int a, b;
        std::vector<std::pair<int, int>> left;
    };
    const Case cases[] = {
        {2, 4, {{0, 2}, {4, 10}}},  // strictly inside: the free interval is cut in two
        {-5, 3, {{3, 10}}},         // holds b only
        {8, 20, {{0, 8}}},          // holds a only
        {-5, 20, {}},               // covers it: dropped
        {10, 12, {{0, 10}}},        // outside: stays
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> free = {{0, 10}};
        // The list is changed in place, so each case starts from a new one.
        SDoc::SubtractInterval(free, c.a, c.b);
        EXPECT_EQ(free, c.left) << c.a << ".." << c.b;
    }
}

}  // namespace

}  // namespace group_commands_test
