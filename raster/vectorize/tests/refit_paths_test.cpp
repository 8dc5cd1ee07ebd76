// Refitting traced outlines from their raw contour: each fitting choice,
// moves since the trace, repeated refits, what is left alone, and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/tools/raster_tool.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace refit_paths_test {

namespace {

// A "D": straight left, top and bottom edges, a half circle on the right,
// as a tracer gives it (a point every 100 units, closed).
std::vector<CPoint> RawD()
{
    std::vector<CPoint> pts;
    for (int y = 0; y <= 4000; y += 100) pts.push_back(CPoint(0, y));
    for (int x = 100; x <= 2000; x += 100) pts.push_back(CPoint(x, 4000));
    for (int a = 87; a >= -87; a -= 3) {
        const double r = a * 3.14159265358979 / 180.0;
        pts.push_back(CPoint(2000 + static_cast<int>(std::lround(2000 * std::cos(r))),
                             2000 + static_cast<int>(std::lround(2000 * std::sin(r)))));
    }
    for (int x = 2000; x >= 0; x -= 100) pts.push_back(CPoint(x, 0));
    return pts;
}

struct RefitScene {
    RefitScene()
    {
        EnsureToolsRegistered();
        view = std::make_unique<SView>(&doc, &host);
        SetMapping(*view, 10.0, 0, 0, 1000, 500);
    }
    // A traced outline as the whole-image click leaves it: lines through the
    // raw contour, which it keeps, and an identity offset matrix.
    EPath* AddTraced(int dx = 0, bool select = true)
    {
        auto* path = new EPath;
        for (CPoint p : RawD()) {
            path->m_points.push_back(CPoint(p.x + dx, p.y));
            path->m_kinds.push_back(path->m_kinds.empty() ? 0 : 1);
        }
        path->m_tracedPoints = path->m_points;
        path->m_matrix.SetIdentity();
        path->RecalcBounds(1);
        doc.AddElement(path, false);
        path->Select(select ? 1 : 0);
        return path;
    }
    void Flags(int corner, int bezier, int curve)
    {
        tool.m_cornerDetection = static_cast<BYTE>(corner);
        tool.m_bezier = static_cast<BYTE>(bezier);
        tool.m_curve = static_cast<BYTE>(curve);
    }
    SDoc doc;
    RecordingHost host;
    std::unique_ptr<SView> view;
    SToolTakeColBmp tool;
};

int Count(const EPath* p, int kind) { return static_cast<int>(std::count(p->m_kinds.begin(), p->m_kinds.end(), kind)); }

CRect Box(SElem* e)
{
    CRect b;
    e->GetBounds(&b, FALSE);
    return b;
}

void ExpectBoxNear(SElem* e, int left, int bottom, int right, int top, int slack)
{
    const CRect b = Box(e);
    EXPECT_NEAR(ElemLeft(b), left, slack);
    EXPECT_NEAR(ElemBottom(b), bottom, slack);
    EXPECT_NEAR(ElemRight(b), right, slack);
    EXPECT_NEAR(ElemTop(b), top, slack);
}

}  // namespace

// Each fitting choice of the panel: Bezier gives curves and no arcs, its
// second thinning run ("Courbe") no more nodes than one run, corner
// detection arcs and lines without curves.  Every fit stays on the traced
// outline, starts with a move and keeps the raw contour for the next refit.
TEST(RefitTracedPaths, EachFittingModeRebuildsFromTheRawContour)
{
    struct Case {
        const char* name;
        int corner, bezier, curve;
        bool curves, arcs;
    };
    const Case cases[] = {
        {"Bezier", 0, 1, 0, true, false},
        {"Courbe", 0, 1, 1, true, false},
        {"Detection Coin", 1, 0, 0, false, true},
    };
    const size_t rawCount = RawD().size();
    int bezierNodes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefitScene s;
        EPath* path = s.AddTraced();
        s.Flags(c.corner, c.bezier, c.curve);
        s.tool.RefitSelectedPaths(s.view.get());
        ASSERT_FALSE(path->m_kinds.empty());
        EXPECT_EQ(path->m_kinds[0], kNodeMove);
        EXPECT_LT(path->m_kinds.size(), rawCount / 2);
        EXPECT_EQ(Count(path, kNodeBezier) > 0, c.curves);
        EXPECT_EQ(Count(path, kNodeArc) > 0, c.arcs);
        EXPECT_EQ(path->m_tracedPoints, RawD());
        ExpectBoxNear(path, 0, 0, 4000, 4000, 120);
        if (!c.curve && c.bezier) bezierNodes = static_cast<int>(path->m_kinds.size());
        if (c.curve) {
          EXPECT_LE(static_cast<int>(path->m_kinds.size()), bezierNodes);
        }
    }
}

// A refit starts from the raw contour each time: twice in a row gives the
// same path; a path moved once stays where it was moved; after two moves it
// lands at its traced place shifted by the last move only.
TEST(RefitTracedPaths, MovesAndRepeatedRefits)
{
    RefitScene s;
    s.Flags(1, 0, 0);
    EPath* path = s.AddTraced();
    s.tool.RefitSelectedPaths(s.view.get());
    const std::vector<CPoint> once = path->m_points;
    const std::vector<int> kinds = path->m_kinds;
    s.tool.RefitSelectedPaths(s.view.get());
    EXPECT_EQ(path->m_points, once);
    EXPECT_EQ(path->m_kinds, kinds);

    path->Move(0, 0, 5000, 1000);
    s.tool.RefitSelectedPaths(s.view.get());
    ExpectBoxNear(path, 5000, 1000, 9000, 5000, 120);

    path->Move(0, 0, 300, -200);
    s.tool.RefitSelectedPaths(s.view.get());
    ExpectBoxNear(path, 300, -200, 4300, 3800, 120);
}

// Unselected traced paths and selected paths without a raw contour (drawn
// ones, those of the batch pass) are stepped over; a refit that finds
// nothing to fit says that the traced outlines are to be selected, and
// records no undo step.
TEST(RefitTracedPaths, LeavesOtherPathsAlone)
{
    RefitScene s;
    s.Flags(0, 1, 0);
    EPath* unselected = s.AddTraced(10000, false);
    EPath* drawn = s.AddTraced(20000, true);
    drawn->m_tracedPoints.clear();
    const auto before = std::make_pair(unselected->m_points, drawn->m_points);
    const int steps = s.doc.m_undoStep;
    ScopedMessageRecorder messages;
    s.tool.RefitSelectedPaths(s.view.get());
    EXPECT_EQ(unselected->m_points, before.first);
    EXPECT_EQ(drawn->m_points, before.second);
    EXPECT_EQ(s.doc.m_undoStep, steps);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(91760));
    EXPECT_FALSE(messages.Last().text.IsEmpty());

    // With one traced outline selected among them, it alone is refitted,
    // without a word.
    unselected->Select(1);
    s.tool.RefitSelectedPaths(s.view.get());
    EXPECT_NE(unselected->m_points, before.first);
    EXPECT_EQ(drawn->m_points, before.second);
    EXPECT_EQ(messages.Count(), 1u);
}

// The refit of several paths is one undo step: undoing it brings back every
// path as it was, raw contour included, ready for another refit.
TEST(RefitTracedPaths, OneUndoStepForAllPaths)
{
    RefitScene s;
    s.Flags(0, 1, 0);
    EPath* a = s.AddTraced();
    EPath* b = s.AddTraced(6000);
    const std::vector<CPoint> pa = a->m_points, pb = b->m_points;
    const int steps = s.doc.m_undoStep;
    s.tool.RefitSelectedPaths(s.view.get());
    ASSERT_NE(a->m_points, pa);
    ASSERT_NE(b->m_points, pb);
    EXPECT_EQ(s.doc.m_undoStep, steps + 1);
    s.doc.Undo(s.view.get());
    std::vector<EPath*> live;
    for (SElem* e : s.doc.m_elements)
        if (!e->m_erased && e->IsPath()) live.push_back(static_cast<EPath*>(e));
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(live[0]->m_points, pa);
    EXPECT_EQ(live[1]->m_points, pb);
    EXPECT_EQ(live[0]->m_tracedPoints, RawD());
}

}  // namespace refit_paths_test
