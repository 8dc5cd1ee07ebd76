// Assignment of paths and the path's cut output.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "color/gradient.h"
#include "elements/services.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace assign_test {

namespace {

// The object comes from a plain new and is never deleted in these tests; MakeSource passes it
// straight to SetGradient.
SGradient* MakeGradient(int angle)
{
    auto* g = new SGradient();
    g->m_angle = angle;
    return g;
}

// Fills the path with values that differ from the ones the tests give or expect of a target, so a
// copied field can be told from a kept or reset one: the engrave depth is 0.25 here and 0.75 in
// the target.
std::unique_ptr<EPath> MakeSource()
{
    auto p = std::make_unique<EPath>();
    // The points are shared out by node kind: one each for 0 and 1, three for the arc (3) and two
    // for kind 4, so 1 + 1 + 3 + 2 + 1 = 8. A change to the kinds needs a matching change to the
    // points.
    p->SetGeometry({0, 1, 3, 4, 1}, {{0, 0}, {1000, 0}, {1000, 500}, {1, 0}, {1000, 1000}, {500, 1500}, {0, 1000}, {0, 0}});
    p->m_closed = 1;
    p->RecalcBounds(1);
    p->m_curNode = 2;
    // Index 4 is the last point of node 2, the arc, which holds points 2 to 4.
    p->m_curPoint = 4;
    p->m_orientation = 1;
    p->m_mark = 41;
    p->m_pathMark = -999;
    p->m_classWord = 66;
    p->m_classIndices[0] = 17;
    p->m_classIndices[1] = -9998;
    p->m_version = 6;
    p->m_pen.lopnStyle = 2;
    p->m_pen.lopnWidth = {40, 0};
    p->m_pen.lopnColor = RGB(1, 2, 3);
    p->m_brush.lbStyle = 2;
    p->m_brush.lbColor = RGB(4, 5, 6);
    p->m_mask = 1;
    p->m_reserved[0] = 11;
    p->SetGradient(MakeGradient(33));
    p->m_fillMode = 1;
    p->m_stepNumber = 8;
    p->m_labelId = 2406;
    p->m_selected = 1;
    p->m_contourCount = 3;
    p->m_wantedOrientation = 1;
    p->m_engraveDepth = 0.25;
    p->SetLocked(1);
    return p;
}

TEST(PathAssign, CopiesTheOutlineAndStyleAndKeepsTheTargetsPlace)
{
    auto source = MakeSource();
    EPath target;
    target.SetGeometry({0, 1}, {{5, 5}, {6, 6}});
    target.m_selected = 1;
    // MakeSource pushes no undo entry, so a size of 1 after the assignment shows that the target's
    // list was neither replaced nor extended.
    target.m_undoList.push_back(new EPath());
    target.m_contourCount = 0;
    target.m_wantedOrientation = 0;
    target.m_engraveDepth = 0.75;
    target.m_selNodes = {1};
    target.m_selPoints = {1};
    target.m_matrix.SetTranslation(7, 8);
    target.m_stepNumber = 3;

    target = *source;

    // Taken from the source.
    EXPECT_EQ(target.m_kinds, source->m_kinds);
    EXPECT_EQ(target.m_points, source->m_points);
    EXPECT_EQ(target.m_bounds, source->m_bounds);
    EXPECT_EQ(target.m_closed, 1);
    EXPECT_EQ(target.m_orientation, 1);
    EXPECT_EQ(target.m_curNode, 2);
    EXPECT_EQ(target.m_curPoint, 4);
    EXPECT_EQ(target.m_mark, 41);
    EXPECT_EQ(target.m_pathMark, -999);
    EXPECT_EQ(target.m_classWord, 66);
    EXPECT_EQ(target.m_version, 6);
    EXPECT_EQ(target.m_pen.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(target.m_pen.lopnWidth.x, 40);
    EXPECT_EQ(target.m_brush.lbColor, RGB(4, 5, 6));
    EXPECT_EQ(target.m_mask, 1);
    EXPECT_EQ(target.m_reserved[0], 11);
    EXPECT_EQ(target.m_fillMode, 1);
    EXPECT_EQ(target.m_top, source->m_top);
    // Reset or kept: the target's identity in the document.
    EXPECT_EQ(target.m_selected, 0);
    // The source had 8 and the target 3, so 0 proves a reset, neither a copy nor a kept value.
    EXPECT_EQ(target.m_stepNumber, 0);
    EXPECT_EQ(target.m_labelId, 0);
    EXPECT_EQ(target.m_undoList.size(), 1u);
    EXPECT_EQ(target.m_contourCount, 0);
    EXPECT_EQ(target.m_wantedOrientation, 0);
    EXPECT_EQ(target.m_engraveDepth, 0.75);
    EXPECT_EQ(target.IsLocked(), 0);
    EXPECT_EQ(target.m_selNodes, std::vector<int>{1});
    Matrice kept;
    kept.SetTranslation(7, 8);
    EXPECT_TRUE(target.m_matrix.IsEqual(kept));

    // The gradient is the target's own: it outlives the source.
    ASSERT_NE(target.m_gradient, nullptr);
    EXPECT_NE(target.m_gradient, source->m_gradient);
    // Must follow the comparisons with source, which is null from here on. The angle is then read
    // with the source gone, so a shared gradient would not pass.
    source.reset();
    EXPECT_EQ(target.m_gradient->m_angle, 33);
}

TEST(PathAssign, NoGradientClearsTheTargetsAndSelfAssignmentKeepsEverything)
{
    EPath plain;
    plain.SetGeometry({0, 1}, {{0, 0}, {100, 0}});
    // Starts with a gradient of its own, so the null expected below can only come from the
    // assignment.
    auto target = MakeSource();
    *target = plain;
    EXPECT_EQ(target->m_gradient, nullptr);
    EXPECT_EQ(target->m_points.size(), 2u);

    auto self = MakeSource();
    // Kinds and points are copied by value, so they still hold the old outline if self-assignment
    // empties the path's vectors.
    const auto kinds = self->m_kinds;
    const auto points = self->m_points;
    EPath& alias = *self;
    *self = alias;
    EXPECT_EQ(self->m_kinds, kinds);
    EXPECT_EQ(self->m_points, points);
    ASSERT_NE(self->m_gradient, nullptr);
    EXPECT_EQ(self->m_gradient->m_angle, 33);
}

// Records what the job is handed; changes the path it gets the way the
// job's preparation does.
class RecordingCut : public ElemCutService {
public:
    ElemCutLayer layer;
    // The path pointer is kept for comparing addresses only. It must not be dereferenced later, as
    // the copy it names may be gone; depth and point count are therefore taken during the call.
    struct Call {
        EPath* path;
        double depth;
        size_t points;
    };
    std::vector<Call> calls;
    ElemCutLayer Layer(CCutInfo*) const override { return layer; }
    void CutEllipse(NDecoupe*, SElem*, int, int, int, int) override {}
    void CutCircle(NDecoupe*, SElem*, int, int, int, int) override {}
    void CutPath(NDecoupe*, EPath* path) override
    {
        // Recorded before the changes below, so the count is that of the outline as handed over.
        calls.push_back({path, path->m_engraveDepth, path->m_points.size()});
        path->Reverse();
        // One point and one line node keep the two lists in step. They also make reuse visible: a
        // second pass on the same copy would report 5 points instead of 4.
        path->m_points.push_back(CPoint(1, 1));
        path->m_kinds.push_back(kNodeLine);
    }
    void DrillPoint(NDecoupe*, int, int, SEngraveDepth) override {}
};

struct CutServiceScope {
    // This initializer runs before the constructor body, so it catches the earlier service before
    // the new one replaces it. The destructor puts it back even when an ASSERT leaves the test
    // early.
    ElemCutService* saved = GetElemCutService();
    explicit CutServiceScope(ElemCutService* s) { SetElemCutService(s); }
    ~CutServiceScope() { SetElemCutService(saved); }
};

TEST(PathCut, ColourLayersPassesAndAFreshCopyEachPass)
{
    struct Case {
        const char* name;
        COLORREF layerColour;
        bool engraver, overrideDepth;
        int layerPasses;
        double layerDepth;
        int ownPasses;
        double ownDepth;
        std::vector<double> depths;  // depth of every cut, in order
        double keptDepth;
        int keptPasses;
    };
    const COLORREF red = RGB(255, 0, 0);
    // With the engraver on, pass k of n cuts at k/n of the depth: 2.0 in 4 passes gives 0.5, 1.0,
    // 1.5, 2.0, and 0.6 in 2 gives 0.3, 0.6. Without the engraver there is one cut at the path's
    // own depth, even when it asks for 2 passes. Zero passes or a layer of another colour cut
    // nothing.
    const Case cases[] = {
        {"other colour", RGB(0, 0, 255), false, false, 1, 0, 1, 0.3, {}, 0.3, 1},
        {"every colour", kEveryColour, false, false, 1, 0, 1, 0.3, {0.3}, 0.3, 1},
        {"its colour", red, false, false, 1, 0, 2, 0.3, {0.3}, 0.3, 2},
        {"panel depth", red, true, true, 4, 2.0, 1, 0.3, {0.5, 1.0, 1.5, 2.0}, 2.0, 4},
        {"own depth", kEveryColour, true, false, 4, 2.0, 2, 0.6, {0.3, 0.6}, 0.6, 2},
        {"no pass", kEveryColour, true, false, 4, 2.0, 0, 0.6, {}, 0.6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCut cut;
        cut.layer.color = c.layerColour;
        cut.layer.engraver = c.engraver;
        cut.layer.overrideDepth = c.overrideDepth;
        cut.layer.passes = c.layerPasses;
        cut.layer.depth = c.layerDepth;
        // Declared after cut, so it is destroyed first and the service is restored while the
        // recorder still exists.
        CutServiceScope scope(&cut);

        EPath path;
        path.SetGeometry({0, 1, 1, 1}, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
        path.m_pen.lopnColor = red;
        path.m_engravePasses = c.ownPasses;
        path.m_engraveDepth = c.ownDepth;
        const auto kinds = path.m_kinds;
        const auto points = path.m_points;

        path.SendToCutter(nullptr, 0, 0, nullptr);

        // Has to be an ASSERT, since the loop below indexes calls by the size of depths.
        ASSERT_EQ(cut.calls.size(), c.depths.size());
        for (size_t i = 0; i < c.depths.size(); ++i) {
            EXPECT_NE(cut.calls[i].path, &path);
            EXPECT_DOUBLE_EQ(cut.calls[i].depth, c.depths[i]);
            // Every pass starts from the drawing's outline, not the one the
            // pass before prepared.
            EXPECT_EQ(cut.calls[i].points, points.size());
        }
        EXPECT_EQ(path.m_kinds, kinds);
        EXPECT_EQ(path.m_points, points);
        // Overriding writes the layer's values back to the drawing's path: in "panel depth" 0.3
        // becomes 2.0 and 1 pass becomes 4. In the other cases the path keeps its own.
        EXPECT_DOUBLE_EQ(path.m_engraveDepth, c.keptDepth);
        EXPECT_EQ(path.m_engravePasses, c.keptPasses);
    }
}

TEST(PathCut, NoServiceCutsNothing)
{
    CutServiceScope scope(nullptr);
    EPath path;
    path.SetGeometry({0, 1}, {{0, 0}, {1000, 0}});
    path.SendToCutter(nullptr, 0, 0, nullptr);
    EXPECT_EQ(path.m_points.size(), 2u);
}

}  // namespace

}  // namespace assign_test
