// EPath: cutting a closed outline along a straight line, the outline shown
// while a transformation is dragged, and picking the path with the mouse.

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "elements/services.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"

namespace {

// The contours of the path as node/point slices: [firstNode, endNode) and
// the index of the first point.  A malformed tail ends the walk.
struct ContourSlice {
    int firstNode = 0;
    int endNode = 0;
    int firstPoint = 0;
    // One past the contour's last point, so the slice holds endPoint - firstPoint points.
    int endPoint = 0;
};

// Walks kinds and points in step, since a kind alone tells how many points its node takes. Kinds
// move, line, line, move, line with five points give the slices {0, 3, 0, 3} and {3, 5, 3, 5}. A
// path without usable nodes gives an empty list.
std::vector<ContourSlice> Contours(const EPath& p)
{
    std::vector<ContourSlice> out;
    const int count = static_cast<int>(p.m_points.size());
    int pt = 0;
    for (int n = 0; n < static_cast<int>(p.m_kinds.size()); ++n) {
        const int used = NodePointCount(p.m_kinds[n]);
        if (used == 0 || pt + used > count)
            break;
        // The test for an empty list opens a slice even when the path does not begin with a move,
        // so out.back() below always exists. The slice starts empty and grows node by node.
        if (p.m_kinds[n] == kNodeMove || out.empty())
            out.push_back({n, n, pt, pt});
        out.back().endNode = n + 1;
        out.back().endPoint = pt + used;
        pt += used;
    }
    return out;
}

// The slice must hold at least one node, as those from Contours do, because the first kind is
// overwritten. The copy is marked closed whatever the state of the source path.
std::unique_ptr<EPath> ContourCopy(const EPath& p, const ContourSlice& c)
{
    auto q = std::make_unique<EPath>();
    q->m_kinds.assign(p.m_kinds.begin() + c.firstNode, p.m_kinds.begin() + c.endNode);
    q->m_kinds.front() = kNodeMove;
    q->m_points.assign(p.m_points.begin() + c.firstPoint, p.m_points.begin() + c.endPoint);
    q->m_closed = 1;
    return q;
}

}  // namespace

// ---------------------------------------------------------------------------
// Cutting along a line

int EPath::SplitAlongSegment(int x1, int y1, int x2, int y2, std::vector<EPath*>* pathsOut,
                             std::vector<CPoint>* pointsOut)
{
    CRect box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    // A horizontal or vertical line has a box without width or height; the margin gives it some. A
    // line from (5, 10) to (5, 40) gets the box 3 to 7 by 8 to 42.
    box.InflateRect(2, 2);
    CRect b;
    GetBounds(&b, 0);
    // The comparison below needs left <= right and top <= bottom, whichever way round GetBounds
    // fills the rectangle.
    b.NormalizeRect();
    // Edges count as meeting: a line along the bounds still reaches the path.
    if (b.left > box.right || box.left > b.right || b.top > box.bottom || box.top > b.bottom)
        return 0;
    PathBooleanEngine* engine = GetPathBooleanEngine();
    if (!engine || m_points.size() < 2)
        return 0;
    const std::vector<ContourSlice> contours = Contours(*this);
    std::vector<EPath*> pieces;
    std::vector<CPoint> crossings;
    bool cut = false;
    for (const ContourSlice& c : contours) {
        std::unique_ptr<EPath> contour = ContourCopy(*this, c);
        contour->CopyStyleFrom(this);
        std::vector<EPath*> got;
        std::vector<CPoint> points;
        // A contour of a single node is not offered to the engine, and the else branch drops it
        // too. A cut counts only if the engine reports success and also delivers pieces.
        if (contour->m_kinds.size() >= 2 &&
            engine->SplitAlongLine(*contour, x1, y1, x2, y2, got, points) && !got.empty()) {
            cut = true;
            pieces.insert(pieces.end(), got.begin(), got.end());
            crossings.insert(crossings.end(), points.begin(), points.end());
        } else {
            for (EPath* p : got)
                delete p;
            // A contour the line leaves whole (a counter beside the cut) is
            // kept as its own piece, so that the cut loses nothing.
            if (contour->m_kinds.size() >= 2) {
                contour->RecalcBounds(1);
                // Cleared after RecalcBounds, so that the piece is not left marked as erased
                // whatever the recalculation decided.
                contour->m_erased = 0;
                pieces.push_back(contour.release());
            }
        }
    }
    // Here the list holds nothing but whole copies of contours. They are freed and both output
    // lists stay as they were.
    if (!cut) {
        for (EPath* p : pieces)
            delete p;
        return 0;
    }
    // The caller takes ownership of the pieces, which are appended to what its list already holds.
    // Without a list they are freed, but the result still reports the cut.
    if (pathsOut)
        pathsOut->insert(pathsOut->end(), pieces.begin(), pieces.end());
    else
        for (EPath* p : pieces)
            delete p;
    if (pointsOut) {
        const CPoint origin(x1, y1);
        // Crossings arrive contour by contour; sorting puts them in order along the line from its
        // first end. With the origin at (0, 0), crossings at x = 30, 10, 20 come out as 10, 20,
        // 30. Equal distances keep their order.
        std::stable_sort(crossings.begin(), crossings.end(), [origin](const CPoint& a, const CPoint& b) {
            return SCalcul::DistanceD(origin.x, origin.y, a.x, a.y) < SCalcul::DistanceD(origin.x, origin.y, b.x, b.y);
        });
        pointsOut->insert(pointsOut->end(), crossings.begin(), crossings.end());
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Transform preview

void EPath::PrepareTransformPreview(ElemView*, BOOL* rectangleOnly, CDC*)
{
    PrepareTransformPreviewLists(rectangleOnly ? *rectangleOnly : 0);
}

// Fills two parallel lists in document coordinates that DrawTransformPreview replays: type 6 moves
// and type 2 draws a line, each using one point, and type 4 draws a cubic using three. The lists
// must be rebuilt when the path's nodes change.
void EPath::PrepareTransformPreviewLists(int rectangleOnly)
{
    m_previewPoints.clear();
    m_previewTypes.clear();
    if (rectangleOnly)
        return;
    // A path with this many nodes is previewed as its bounding box, which keeps each redraw short.
    // The fifth point repeats the first to close it.
    if (static_cast<int>(m_kinds.size()) >= kPreviewNodeLimit) {
        CRect b;
        GetBounds(&b, 0);
        const int l = ElemLeft(b), bo = ElemBottom(b), r = ElemRight(b), t = ElemTop(b);
        m_previewTypes = {6, 2, 2, 2, 2};
        m_previewPoints = {CPoint(l, bo), CPoint(r, bo), CPoint(r, t), CPoint(l, t), CPoint(l, bo)};
        return;
    }
    const int count = static_cast<int>(m_points.size());
    int k = 0;
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0 || k + used > count)
            break;
        switch (kind) {
        case kNodeMove:
            m_previewTypes.push_back(6);
            m_previewPoints.push_back(m_points[k]);
            break;
        case kNodeLine:
            m_previewTypes.push_back(2);
            m_previewPoints.push_back(m_points[k]);
            break;
        case kNodeBezier:
            // A curve needs the point before it as its start. The break leaves only the switch, so
            // k still moves past the node's points.
            if (k == 0)
                break;
            m_previewTypes.push_back(4);
            m_previewPoints.insert(m_previewPoints.end(), m_points.begin() + k, m_points.begin() + k + 3);
            break;
        case kNodeQuadratic: {
            // Drawn as its cubic: controls two thirds of the way to the control point.
            if (k == 0)
                break;
            const CPoint s = m_points[k - 1], q = m_points[k], e = m_points[k + 1];
            m_previewTypes.push_back(4);
            // With start 0, control point 30 and end 60 on one axis, the cubic's controls are 0 +
            // 60 / 3 = 20 and 60 - 60 / 3 = 40.
            m_previewPoints.push_back(CPoint(s.x + (2 * (q.x - s.x)) / 3, s.y + (2 * (q.y - s.y)) / 3));
            m_previewPoints.push_back(CPoint(e.x + (2 * (q.x - e.x)) / 3, e.y + (2 * (q.y - e.y)) / 3));
            m_previewPoints.push_back(e);
            break;
        }
        case kNodeArc: {
            if (k == 0)
                break;
            const CPoint s = m_points[k - 1], c = m_points[k], e = m_points[k + 2];
            CPointArray pts;
            // The arc becomes line entries, one per flattened point. The x of its middle point is
            // a plain value, not a position, and is passed on unscaled.
            SCalcul::FlattenArc(c.x, c.y, s.x, s.y, e.x, e.y, m_points[k + 1].x, 5.0, pts);
            for (const CPoint& p : pts) {
                m_previewTypes.push_back(2);
                m_previewPoints.push_back(p);
            }
            break;
        }
        default:
            break;
        }
        k += used;
    }
}

void EPath::DrawTransformPreview(CDC* dc, const Matrice* matrix, int, int, int rectangleOnly, int)
{
    ElemView* view = ActiveElemView;
    if (!view || !dc || !matrix)
        return;
    // The matrix is applied at drawing time, so the same lists serve every position of a drag. Its
    // third column is the translation, and results are cut toward zero.
    auto map = [matrix](double x, double y) {
        const double nx = matrix->m00 * x + matrix->m01 * y + matrix->m02;
        const double ny = matrix->m10 * x + matrix->m11 * y + matrix->m12;
        return CPoint(static_cast<int>(std::trunc(nx)), static_cast<int>(std::trunc(ny)));
    };
    CRect b;
    GetBounds(&b, 0);
    const CPoint lo = map(ElemLeft(b), ElemBottom(b));
    const CPoint hi = map(ElemRight(b), ElemTop(b));
    CRect r = view->DocToDevRect(lo.x, lo.y, hi.x, hi.y);
    const double limit = view->DeviceCoordinateLimit();
    // One edge at or beyond the device limit is enough to give up the outline and draw the clipped
    // rectangle instead.
    const bool tooLarge = std::abs(static_cast<double>(r.left)) >= limit || std::abs(static_cast<double>(r.top)) >= limit ||
                          std::abs(static_cast<double>(r.right)) >= limit ||
                          std::abs(static_cast<double>(r.bottom)) >= limit;
    if (!rectangleOnly && !tooLarge) {
        // Index of the next unused point; it must advance by exactly what each type consumes, or
        // all later segments shift. The checks against n keep a short list from being overrun.
        std::size_t i = 0;
        const std::size_t n = m_previewPoints.size();
        auto dev = [&](std::size_t at) {
            const CPoint p = map(m_previewPoints[at].x, m_previewPoints[at].y);
            return view->DocToDev(p.x, p.y);
        };
        for (BYTE cmd : m_previewTypes) {
            if (cmd == 6 && i < n) {
                dc->MoveTo(dev(i));
                i += 1;
            } else if (cmd == 2 && i < n) {
                dc->LineTo(dev(i));
                i += 1;
            } else if (cmd == 4 && i + 3 <= n) {
                POINT three[3];
                for (int q = 0; q < 3; ++q) {
                    const CPoint p = dev(i + q);
                    three[q].x = p.x;
                    three[q].y = p.y;
                }
                // The curve starts at the current position left by the previous command, hence
                // three points and not four.
                dc->PolyBezierTo(three, 3);
                i += 3;
            }
        }
        return;
    }
    if (tooLarge) {
        DrawRectClipped(view, dc, r.left, r.top, r.right, r.bottom);
        return;
    }
    r.NormalizeRect();
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
}

// ---------------------------------------------------------------------------
// Selection

BOOL EPath::SelectIfHit(ElemView* view, int x, int y, int force)
{
    // A locked path, or a point well off its bounds, is not hit.
    if (!view || !SElem::HitTest(view, x, y, 0))
        return 0;
    // The interior counts only when it is visible as a fill, or when force asks for it. A miss
    // here still goes on to the outline test.
    if ((IsFilled() && !WireframeMode) || force) {
        if (ContainsPoint(view, x, y)) {
            Select(1);
            return 1;
        }
    }
    std::vector<CPoint> poly;
    // The loop does not advance idx itself: it relies on FlattenNodeForScreen to step over each
    // node's points while poly collects the whole outline.
    int idx = 0;
    const CRect noClip(0, 0, 0, 0);
    for (int kind : m_kinds)
        FlattenNodeForScreen(view, kind, idx, poly, noClip);
    if (!poly.empty() && IsPointNearPolyline(x, y, poly.data(), static_cast<int>(poly.size()), 3)) {
        Select(1);
        return 1;
    }
    // A miss leaves the current selection untouched; nothing is deselected here.
    return 0;
}

BOOL EPath::SelectIfInside(ElemView* view, CRect rect)
{
    if (!view)
        return 0;
    CRect b;
    GetBounds(&b, 0);
    const CPoint a = view->DocToDev(ElemLeft(b), ElemBottom(b));
    const CPoint c = view->DocToDev(ElemRight(b), ElemTop(b));
    // PtInRect needs an ordered rectangle, and a selection frame may be dragged in any direction.
    // It leaves out the right and bottom edges: in a frame from 10 to 50, a corner at 50 is
    // outside.
    rect.NormalizeRect();
    const BOOL inside = rect.PtInRect(a) && rect.PtInRect(c);
    // Unlike SelectIfHit, this also deselects a path that is not wholly inside. The return value
    // is the state after Select, not the test itself.
    Select(inside);
    return m_selected;
}
