/*
 * Keeps a mark as a figure of points and node kinds in its own coordinates, with a matrix that
 * places it in the document. Moving and scaling change the matrix and the bounds, not the points.
 * WalkContours maps the points and splits them into contours for drawing, cutting and path
 * building, while RecalcBounds maps them on its own. Mark kind 2 is filled and never cut; kind 3
 * is a corner mark, which does not scale and takes other marks along when it moves. The format
 * level decides which parts are saved.
 */
#include "elements/shapes/registre.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "color/block_io.h"
#include "elements/display_settings.h"
#include "elements/format_level.h"
#include "elements/shapes/shape_io.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

IMPLEMENT_SERIAL(CRegistre, EShape, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// One contour of the mapped figure: node kinds (move, line, cubic) of the
// path element and their points.
struct Contour {
    // One entry per node, while a cubic owns three points: a move and two cubics make 3 kinds and
    // 7 points. Whoever reads a contour has to step a separate index through the points.
    std::vector<int> kinds;
    std::vector<CPoint> points;
};

}  // namespace

CRegistre::CRegistre() : CRegistre(0) {}

// Kind 0 gets the default figure and a brush at once. Kinds 2 and 3 start without points, so
// BuildMarks, SetShape or a load has to supply them. Any other number is stored as kind 0, but
// without the default figure.
CRegistre::CRegistre(int kind)
{
    m_matrix.SetIdentity();
    m_anchorX = m_anchorY = 0;
    m_spare = 0;
    m_originFlag = 0;
    m_markSize = 500.0;
    m_position = 1;
    if (kind == 0) {
        m_markKind = 0;
        SetDefaultFigure();
        // Style 1 is BS_HOLLOW, so the colour and hatch set here do not show until the style
        // changes.
        m_markBrush.lbStyle = 1;
        m_markBrush.lbColor = 0;
        m_markBrush.lbHatch = 2;
        RecalcBounds(1);
    } else if (kind == 2 || kind == 3) {
        m_markKind = kind;
    } else {
        m_markKind = 0;
    }
}

CRegistre::~CRegistre() { ClearPaths(); }

// The mark owns the paths in m_paths. Pointers that BuildPaths gave out without copying end their
// life here.
void CRegistre::ClearPaths()
{
    for (EPath* p : m_paths) delete p;
    m_paths.clear();
}

// Appends to the figure, so callers clear it first. The fifth point repeats the first because the
// closing side is stored as a line of its own.
void CRegistre::AddSquare()
{
    m_points.insert(m_points.end(),
                    {CPoint(0, 5000), CPoint(5000, 5000), CPoint(5000, 0), CPoint(0, 0), CPoint(0, 5000)});
    m_nodeKinds.insert(m_nodeKinds.end(), {kMove, kLine, kLine, kLine, kLine});
}

void CRegistre::SetDefaultFigure()
{
    m_points.clear();
    m_nodeKinds.clear();
    AddSquare();
    // An oval of two cubics. In m_nodeKinds each point has its own entry, so a cubic appears as
    // three kBezier entries: two control points and an end point. The control points at y = 4000
    // lift the curve only to 2500 + 0.75 * 1500 = 3625.
    m_points.insert(m_points.end(), {CPoint(1500, 2500), CPoint(1500, 4000), CPoint(3500, 4000),
                                     CPoint(3500, 2500), CPoint(3500, 1000), CPoint(1500, 1000),
                                     CPoint(1500, 2500)});
    m_nodeKinds.insert(m_nodeKinds.end(), {kMove, kBezier, kBezier, kBezier, kBezier, kBezier, kBezier});
}

// Shapes 3, 4 and 5 are the corner marks, with arms of m_markSize; shape 2 is a square whose side
// does not depend on it. Another number keeps the figure and just renews the bounds.
// DerivePositionFromFigure recognises the corner marks by their number of moves and their first
// point, so a change to these points has to be matched there.
void CRegistre::SetShape(int shape)
{
    const int L = static_cast<int>(m_markSize);
    const int s = static_cast<int>(10000 * 0.118);
    switch (shape) {
    case 2:
        m_points = {CPoint(s, s), CPoint(s, 0), CPoint(0, 0), CPoint(0, s), CPoint(s, s)};
        m_nodeKinds = {kMove, kLine, kLine, kLine, kLine};
        break;
    case 3:
        m_points = {CPoint(0, L), CPoint(0, 0), CPoint(L, 0), CPoint(1100, 1100), CPoint(1500, 1500)};
        m_nodeKinds = {kMove, kLine, kLine, kMove, kLine};
        break;
    case 4:
        m_points = {CPoint(L, L), CPoint(0, L), CPoint(0, 0)};
        m_nodeKinds = {kMove, kLine, kLine};
        break;
    case 5:
        m_points = {CPoint(0, 0), CPoint(L, 0), CPoint(L, L)};
        m_nodeKinds = {kMove, kLine, kLine};
        break;
    default:
        break;
    }
    RecalcBounds(1);
}

void CRegistre::BuildMarks(int shape, const std::vector<CPoint>& points, const std::vector<BYTE>& kinds)
{
    if (shape == 0) {
        // Refuses the lists when just one of them is empty. Two empty lists clear the figure, and
        // lists of unequal length are taken as they are, since WalkContours and RecalcBounds stop
        // at the end of the shorter one.
        if ((points.empty() || kinds.empty()) && points.size() != kinds.size()) return;
        m_points = points;
        m_nodeKinds = kinds;
        RecalcBounds(1);
        return;
    }
    m_points.clear();
    m_nodeKinds.clear();
    if (shape == 7) {
        SetShape(2);
        return;
    }
    AddSquare();
    // Closes the outline by repeating the first point as a line, so n corners add n + 1 entries:
    // the hexagon adds 7.
    auto polygon = [&](const CPoint* p, int n) {
        for (int i = 0; i < n; ++i) {
            m_points.push_back(p[i]);
            m_nodeKinds.push_back(i == 0 ? kMove : kLine);
        }
        m_points.push_back(p[0]);
        m_nodeKinds.push_back(kLine);
    };
    switch (shape) {
    case 2: {
        const CPoint sq[] = {CPoint(1500, 3500), CPoint(3500, 3500), CPoint(3500, 1500), CPoint(1500, 1500)};
        polygon(sq, 4);
        break;
    }
    case 3: {
        CPoint hex[6];
        SCalcul::GetCirclePoints(2500, 2500, 2500, 4000, hex, 6);
        polygon(hex, 6);
        break;
    }
    case 4: {
        CPoint star[10];
        SCalcul::BuildStarPoints(2500, 2500, 2500, 4000, star, 10);
        polygon(star, 10);
        break;
    }
    case 5: {
        const CPoint plus[] = {CPoint(2300, 4000), CPoint(2600, 4000), CPoint(2600, 2600), CPoint(4000, 2600),
                               CPoint(4000, 2300), CPoint(2600, 2300), CPoint(2600, 1000), CPoint(2300, 1000),
                               CPoint(2300, 2300), CPoint(1000, 2300), CPoint(1000, 2600), CPoint(2300, 2600)};
        polygon(plus, 12);
        break;
    }
    // Every number without a case above ends up here and gets the oval of the default figure
    // inside the square.
    default: {
        const CPoint circle[] = {CPoint(1500, 2500), CPoint(1500, 4000), CPoint(3500, 4000), CPoint(3500, 2500),
                                 CPoint(3500, 1000), CPoint(1500, 1000), CPoint(1500, 2500)};
        m_points.insert(m_points.end(), std::begin(circle), std::end(circle));
        m_nodeKinds.insert(m_nodeKinds.end(), {kMove, kBezier, kBezier, kBezier, kBezier, kBezier, kBezier});
        break;
    }
    }
    RecalcBounds(1);
}

// The third column of the matrix holds the offset, and the bottom row is not used. The casts cut
// towards zero, so 10.9 becomes 10 and -10.9 becomes -10.
CPoint CRegistre::MapPoint(CPoint p) const
{
    const double x = p.x, y = p.y;
    return CPoint(static_cast<int>(m_matrix.m00 * x + m_matrix.m01 * y + m_matrix.m02),
                  static_cast<int>(m_matrix.m10 * x + m_matrix.m11 * y + m_matrix.m12));
}

// Hands over each contour in order, with its points already mapped and one kind per node instead
// of one per point. The result is false when a line or cubic comes before the first move; no
// contour has been handed over in that case.
template <class OnContour>
bool CRegistre::WalkContours(OnContour onContour) const
{
    Contour current;
    bool open = false;
    const std::size_t n = std::min(m_points.size(), m_nodeKinds.size());
    for (std::size_t i = 0; i < n;) {
        const BYTE k = m_nodeKinds[i];
        if (k == kMove) {
            if (open) onContour(current);
            current = Contour{};
            current.kinds.push_back(kNodeMove);
            current.points.push_back(MapPoint(m_points[i]));
            open = true;
            ++i;
        } else if (k == kBezier) {
            if (!open) return false;
            // A cubic with fewer than three points left ends the walk, but the contour gathered so
            // far is still handed over below and the result is true.
            if (i + 3 > n) break;
            current.kinds.push_back(kNodeBezier);
            for (int j = 0; j < 3; ++j) current.points.push_back(MapPoint(m_points[i + j]));
            // Only the kind of a cubic's first point is looked at; the entries of the other two
            // are stepped over.
            i += 3;
        } else {
            if (!open) return false;
            current.kinds.push_back(kNodeLine);
            current.points.push_back(MapPoint(m_points[i]));
            ++i;
        }
    }
    if (open) onContour(current);
    return true;
}

void CRegistre::RecalcBounds(int)
{
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    auto take = [&](CPoint p) {
        minX = std::min(minX, static_cast<int>(p.x));
        minY = std::min(minY, static_cast<int>(p.y));
        maxX = std::max(maxX, static_cast<int>(p.x));
        maxY = std::max(maxY, static_cast<int>(p.y));
    };
    CPoint prev;
    const std::size_t n = std::min(m_points.size(), m_nodeKinds.size());
    for (std::size_t i = 0; i < n;) {
        // A cubic with fewer than three entries left is taken as single points here, where
        // WalkContours would stop.
        if (m_nodeKinds[i] == kBezier && i + 3 <= n) {
            const CPoint ctrl[4] = {prev, MapPoint(m_points[i]), MapPoint(m_points[i + 1]),
                                    MapPoint(m_points[i + 2])};
            CPoint out[20];
            // The curve is sampled because its control points lie outside it: for the default oval
            // they reach y = 4000 and the curve only 3625. The previous end point serves as the
            // first control point, so prev has to be kept up to date in both branches.
            SCalcul::EvalBezierPoints(ctrl, 4, out, 20);
            for (const CPoint& p : out) take(p);
            prev = ctrl[3];
            i += 3;
        } else {
            prev = MapPoint(m_points[i]);
            take(prev);
            ++i;
        }
    }
    // Nothing was taken, so the figure is empty and gets a rectangle of one unit.
    if (minX > maxX) {
        SetBounds(ElemRect(0, 0, 1, 1));
        return;
    }
    // A figure that is a straight horizontal or vertical line still gets a rectangle one unit
    // thick.
    if (maxX == minX) maxX = minX + 1;
    if (maxY == minY) maxY = minY + 1;
    SetBounds(ElemRect(minX, minY, maxX, maxY));
}

// ---------------------------------------------------------------------------
// Geometry

void CRegistre::ApplyTranslation(double dx, double dy)
{
    Matrice t;
    t.SetTranslation(dx, dy);
    m_matrix = m_matrix.Multiply(t);
}

// The matrix and the base class's own data have to move by the same amount, or the drawn figure
// and its bounds would part.
void CRegistre::Translate(int fromX, int fromY, int toX, int toY)
{
    ApplyTranslation(toX - fromX, toY - fromY);
    SElem::Move(fromX, fromY, toX, toY);
}

void CRegistre::Move(int fromX, int fromY, int toX, int toY)
{
    // Dragging a corner mark adjusts the whole set; while printing, just this mark is shifted.
    if (m_markKind == 3 && !PrintingInProgress) {
        MoveCornerMarks(m_position, fromX, fromY, toX, toY);
        return;
    }
    Translate(fromX, fromY, toX, toY);
}

// Position 1 is the origin, 2 the top-left and 3 the bottom-right mark; p is the one being
// dragged. The origin and each of the others share one coordinate, so they follow each other along
// that axis only. Dragging the top-left mark by (1000, 500) moves the origin by 1000 in x, leaves
// the bottom-right mark alone, takes 0.1 inch off the width and adds 0.05 inch to the height.
void CRegistre::MoveCornerMarks(int p, int fromX, int fromY, int toX, int toY)
{
    if (p < 1 || p > 3) return;
    const int dx = toX - fromX, dy = toY - fromY;
    std::vector<CRegistre*> marks;
    if (ElemDocument* doc = GetActiveElemDocument()) {
        for (SElem* e : doc->ElementList())
            if (!e->m_erased && e->IsRegistre()) marks.push_back(static_cast<CRegistre*>(e));
    }
    // Without an active document, or when its list does not yield this mark, the mark is added
    // here so that it still moves. The search keeps it from being shifted twice.
    if (std::find(marks.begin(), marks.end(), this) == marks.end()) marks.push_back(this);
    for (CRegistre* m : marks) {
        const int q = m->m_position;
        // Changes the matrix and the bounds directly. Calling Move instead would enter this method
        // again for every corner mark.
        auto shift = [m](int x, int y) {
            m->ApplyTranslation(x, y);
            m->m_bounds.OffsetRect(x, y);
        };
        if (p == 1) {
            if (q == 1) {
                shift(dx, dy);
                m->m_anchorX += dx;
                m->m_anchorY += dy;
            } else if (q == 2) {
                shift(dx, 0);
            } else if (q == 3) {
                shift(0, dy);
            }
            // Each mark carries its own copy of the width and height, so the update runs for all
            // of them, shifted or not. One inch is 10000 units.
            m->m_widthInches -= dx / 10000.0;
            m->m_heightInches -= dy / 10000.0;
        } else if (p == 2) {
            if (q == 1) {
                shift(dx, 0);
                m->m_anchorX = ElemLeft(m->m_bounds);
            } else if (q == 2) {
                shift(dx, dy);
            }
            m->m_widthInches -= dx / 10000.0;
            m->m_heightInches += dy / 10000.0;
        } else {
            if (q == 1) {
                shift(0, dy);
                m->m_anchorY += dy;
            } else if (q == 3) {
                shift(dx, dy);
            }
            m->m_widthInches += dx / 10000.0;
            m->m_heightInches -= dy / 10000.0;
        }
    }
    if (ActiveElemView) ActiveElemView->InvalidateArea(nullptr, 1);
}

void CRegistre::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    // A corner mark keeps its size and place when the drawing is scaled; neither its matrix nor
    // its bounds change.
    if (m_markKind == 3) return;
    Matrice t1, s, t2;
    t1.SetTranslation(-x0, -y0);
    s.SetScale(factor, factor);
    t2.SetTranslation(x0, y0);
    // Takes the fixed point to the origin, scales there and takes it back. With factor 2 and x0 =
    // 100, an x of 150 goes through 50 and 100 to 200.
    m_matrix = m_matrix.Multiply(t1).Multiply(s).Multiply(t2);
    SElem::Scale(x0, y0, factor, scalePen);
}

void CRegistre::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag)
{
    if (m_markKind == 3) return;
    CRect b;
    // The old bounds have to be read before the base class call at the end sets the new ones.
    // Their lower left corner is what lands on (left, bottom); right and top are only passed on.
    SElem::GetBounds(&b, 0);
    Matrice t1, s, t2;
    t1.SetTranslation(-ElemLeft(b), -ElemBottom(b));
    s.SetScale(sx, sy);
    t2.SetTranslation(left, bottom);
    m_matrix = m_matrix.Multiply(t1).Multiply(s).Multiply(t2);
    SElem::SetScaledBounds(left, bottom, right, top, sx, sy, flag);
}

// These setters change the mark's own brush, which drawing and BuildPaths read. The second
// argument is not used.
void CRegistre::SetBrushColor(COLORREF color, int) { m_markBrush.lbColor = color; }
void CRegistre::SetBrushStyle(int style, int) { m_markBrush.lbStyle = static_cast<UINT>(style); }
void CRegistre::SetBrushHatch(int hatch, int) { m_markBrush.lbHatch = static_cast<std::uint32_t>(hatch); }

// Both exports are left empty, so the mark adds nothing to these outputs.
void CRegistre::WriteAI(ElemTextOutput*, void*) {}
void CRegistre::WriteEPS(ElemTextOutput*, int) {}

// ---------------------------------------------------------------------------
// Drawing

void CRegistre::Draw(ElemView* view, CDC* dc, int, int, int, int, int)
{
    if (!view || !dc || m_points.empty()) return;
    // RestoreDC at the end selects the earlier pen and brush again, so the local ones are no
    // longer in use when they are destroyed.
    const int saved = dc->SaveDC();
    CPen pen;
    CBrush brush;
    if (m_markKind == 3) {
        // Drawing also writes this style and colour into the element's own pen, so they stay after
        // the call.
        m_pen.lopnStyle = PS_SOLID;
        m_pen.lopnColor = RGB(7, 0, 0);
        const double sx = view->DocUnitsPerPixel();
        // Document units become pixels and the fraction is dropped: a pen of 50 units at 20 units
        // per pixel is 2 wide, one of 10 units gives 0, which GDI draws one pixel wide.
        const int width = sx != 0.0 ? static_cast<int>(GetPenWidth() / sx) : 1;
        pen.CreatePen(PS_SOLID, width, RGB(7, 0, 0));
        dc->SelectObject(&pen);
    } else {
        brush.CreateBrushIndirect(&m_markBrush);
        dc->SelectObject(&brush);
    }
    auto dev = [view](CPoint p) { return view->DocToDev(p.x, p.y); };
    const bool corner = m_markKind == 3;
    bool pathOpen = false;
    WalkContours([&](const Contour& c) {
        std::vector<CPoint> d;
        for (const CPoint& p : c.points) d.push_back(dev(p));
        if (corner) {
            // All points are joined by straight lines, which fits the corner figures of SetShape,
            // as they hold no cubics.
            dc->Polyline(d.data(), static_cast<int>(d.size()));
            return;
        }
        // A new contour first ends the one before it, which is only stroked. The last contour is
        // left open for the code after the walk.
        if (pathOpen) {
            dc->EndPath();
            dc->StrokePath();
        }
        dc->BeginPath();
        pathOpen = true;
        dc->MoveTo(d[0].x, d[0].y);
        std::size_t idx = 1;
        for (std::size_t k = 1; k < c.kinds.size(); ++k) {
            if (c.kinds[k] == kNodeBezier) {
                dc->PolyBezierTo(&d[idx], 3);
                idx += 3;
            } else {
                dc->LineTo(d[idx].x, d[idx].y);
                ++idx;
            }
        }
    });
    // Only the last contour can be filled. With the figures BuildMarks makes, the outer square
    // therefore stays an outline and the figure inside it gets the brush.
    if (pathOpen) {
        dc->CloseFigure();
        dc->EndPath();
        if (m_markKind == 2)
            dc->StrokeAndFillPath();
        else
            dc->StrokePath();
    }
    dc->RestoreDC(saved);
}

void CRegistre::DrawPrintable(CDC* dc, double s, CRect)
{
    if (!dc || m_points.empty()) return;
    // s is the number of document units per device unit and a divisor below, so 0 is taken as 1.
    if (s == 0.0) s = 1.0;
    CBrush brush;
    brush.CreateBrushIndirect(&m_markBrush);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = nullptr;
    // The two ways of getting a pen need their own way back at the end: ReleasePenBrush after
    // CreatePen, and selecting the old pen again after the stock pen.
    if (m_markKind == 3)
        CreatePen(dc, s * 1000);
    else
        oldPen = dc->SelectStockObject(BLACK_PEN);
    auto dev = [s](CPoint p) { return CPoint(static_cast<int>(p.x / s), static_cast<int>(p.y / s)); };
    bool pathOpen = false;
    WalkContours([&](const Contour& c) {
        std::vector<CPoint> d;
        for (const CPoint& p : c.points) d.push_back(dev(p));
        if (pathOpen) {
            dc->EndPath();
            dc->StrokePath();
        }
        dc->BeginPath();
        pathOpen = true;
        dc->MoveTo(d[0].x, d[0].y);
        std::size_t idx = 1;
        for (std::size_t k = 1; k < c.kinds.size(); ++k) {
            if (c.kinds[k] == kNodeBezier) {
                dc->PolyBezierTo(&d[idx], 3);
                idx += 3;
            } else {
                dc->LineTo(d[idx].x, d[idx].y);
                ++idx;
            }
        }
    });
    // The last contour ends as it stands, without the CloseFigure of Draw. Corner marks come
    // through here too, and their arms stay open.
    if (pathOpen) {
        dc->EndPath();
        if (m_markKind == 2)
            dc->StrokeAndFillPath();
        else
            dc->StrokePath();
    }
    // The local brush has to be out of the device context before it is destroyed on return.
    dc->SelectObject(oldBrush);
    if (m_markKind == 3)
        ReleasePenBrush(dc);
    else if (oldPen)
        dc->SelectObject(oldPen);
}

// ---------------------------------------------------------------------------
// Cutting and paths

void CRegistre::SendToCutter(CCutInfo* info, int, int, NDecoupe* job)
{
    if (m_markKind == 2) return;
    WalkContours([&](const Contour& c) {
        // The unique_ptr keeps the path and deletes it once the contour is cut, so CutOwnedPath
        // gets it for the length of the call only.
        std::unique_ptr<EPath> p(MakePath(c.kinds, c.points, 0));
        CutOwnedPath(p.get(), info, job, false);
    });
}

// Builds one path per contour into m_paths, replacing those of the last call. With copy set, the
// caller receives clones of its own; otherwise it receives the mark's own paths, which it must not
// delete and which last until the next ClearPaths. A null list just rebuilds m_paths.
void CRegistre::BuildPaths(std::list<SElem*>* out, BOOL copy)
{
    ClearPaths();
    bool first = true;
    WalkContours([&](const Contour& c) {
        EPath* p = MakePath(c.kinds, c.points, 0);
        p->SetPenColor(0, 0);
        p->SetPenStyle(PS_SOLID, 0);
        // The first contour, the square in most figures, gets a hollow brush so that it does not
        // cover what lies under it. The later ones take the mark's brush.
        if (first) {
            p->SetBrushColor(RGB(255, 255, 255), 0);
            p->SetBrushStyle(BS_HOLLOW, 0);
        } else {
            p->SetBrushColor(m_markBrush.lbColor, 0);
            p->SetBrushStyle(static_cast<int>(m_markBrush.lbStyle), 0);
            p->SetBrushHatch(static_cast<int>(m_markBrush.lbHatch), 0);
        }
        first = false;
        p->Select(m_selected);
        m_paths.push_back(p);
    });
    if (!out) return;
    for (EPath* p : m_paths) {
        if (copy) {
            SElem* c = p->Clone();
            c->Select(m_selected);
            out->push_back(c);
        } else {
            out->push_back(p);
        }
    }
}

// ---------------------------------------------------------------------------
// Archive record

namespace {

void WriteMatrix(CArchive& ar, const Matrice& m)
{
    ar << m.m00 << m.m01 << m.m02 << m.m10 << m.m11 << m.m12 << m.m20 << m.m21 << m.m22;
}

void ReadMatrix(CArchive& ar, Matrice& m)
{
    ar >> m.m00 >> m.m01 >> m.m02 >> m.m10 >> m.m11 >> m.m12 >> m.m20 >> m.m21 >> m.m22;
}

}  // namespace

void CRegistre::Serialize(CArchive& ar)
{
    if (g_formatLevel < 100) return;
    SElem::Serialize(ar);
    const bool storing = ar.IsStoring();
    // When loading, the level is taken from the element, after the base class has run. Each part
    // below belongs to a minimum level, newest first: a record of level 105 has the inches, the
    // kind and the figure, but no EShape part and no anchor.
    const int level = storing ? g_formatLevel : m_formatLevel;
    if (level > 107) return;
    if (level >= 107) EShape::Serialize(ar);
    if (level >= 106) {
        if (storing) {
            // The mark size is stored as a whole number, so a fraction is lost on saving.
            ar << m_anchorX << m_anchorY << static_cast<int>(m_markSize);
        } else {
            unsigned int size = 0;
            ar >> m_anchorX >> m_anchorY >> size;
            m_markSize = static_cast<double>(size);
        }
    }
    if (level >= 105) {
        if (storing)
            ar << m_heightInches << m_widthInches << m_markKind;
        else
            ar >> m_heightInches >> m_widthInches >> m_markKind;
    }
    if (level >= 100) {
        if (storing) {
            ar.WriteCount(m_points.size());
            for (const CPoint& p : m_points) ar << static_cast<int>(p.x) << static_cast<int>(p.y);
            ar.WriteCount(m_nodeKinds.size());
            if (!m_nodeKinds.empty()) ar.Write(m_nodeKinds.data(), m_nodeKinds.size());
            // The order here is colour, hatch, style, while the attribute block uses style,
            // colour, hatch. Each reader has to follow its own writer.
            ar << static_cast<int>(m_markBrush.lbColor) << static_cast<int>(m_markBrush.lbHatch)
               << static_cast<int>(m_markBrush.lbStyle);
            WriteMatrix(ar, m_matrix);
        } else {
            const ULONGLONG np = ar.ReadCount();
            // The count is checked before a vector of that size is made; a point takes two 4-byte
            // integers, hence 8.
            ar.CheckCount(np, 8);
            std::vector<CPoint> points(static_cast<std::size_t>(np));
            for (CPoint& p : points) {
                int x = 0, y = 0;
                ar >> x >> y;
                p = CPoint(x, y);
            }
            const ULONGLONG nk = ar.ReadCount();
            ar.CheckCount(nk, 1);
            std::vector<BYTE> kinds(static_cast<std::size_t>(nk));
            if (nk) ar.EnsureRead(kinds.data(), kinds.size());
            int colour = 0, hatch = 0, style = 0;
            ar >> colour >> hatch >> style;
            ReadMatrix(ar, m_matrix);
            // The points, kinds and brush are taken over only after the reads have succeeded, so
            // an exception on a short record leaves the old ones in place. The matrix is read
            // straight into its member.
            m_points = std::move(points);
            m_nodeKinds = std::move(kinds);
            m_markBrush.lbColor = static_cast<COLORREF>(colour);
            m_markBrush.lbHatch = static_cast<std::uint32_t>(hatch);
            m_markBrush.lbStyle = static_cast<UINT>(style);
        }
    }
    // The position is not part of the record, so a corner mark works it out again from its points.
    if (!storing && m_markKind == 3) DerivePositionFromFigure();
}

void CRegistre::DerivePositionFromFigure()
{
    // Origin: an L and a tick (two contours); bottom-right: an L starting at
    // the corner of the figure; top-left: the other L.
    int moves = 0;
    // The points are compared before mapping, so the place of the mark in the document does not
    // matter. SetShape(3) has two moves and gives position 1, SetShape(5) starts at (0, 0) and
    // gives 3, and SetShape(4) starts at (L, L) and gives 2.
    for (BYTE k : m_nodeKinds) moves += k == kMove;
    if (moves >= 2) {
        m_position = 1;
        m_originFlag = 1;
    } else if (!m_points.empty() && m_points.front() == CPoint(0, 0)) {
        m_position = 3;
        m_originFlag = 0;
    } else {
        m_position = 2;
        m_originFlag = 0;
    }
}

// ---------------------------------------------------------------------------
// Attribute block

void CRegistre::WriteAttributeBlock(CFile* file, int flag)
{
    const int level = g_formatLevel;
    if (level < 100) return;
    SElem::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    w.BeginBlock(level);
    // At a level outside this range the block is still begun and ended, but with nothing in it.
    if (IsLevel100To107(level)) {
        w.Int(static_cast<int>(m_points.size()));
        for (const CPoint& p : m_points) {
            w.Int(p.x);
            w.Int(p.y);
        }
        w.Int(static_cast<int>(m_nodeKinds.size()));
        if (!m_nodeKinds.empty()) w.Raw(m_nodeKinds.data(), static_cast<UINT>(m_nodeKinds.size()));
        // These eight bytes hold a place that ReadAttributeBlock reads and drops. Leaving them out
        // on one side only would shift the matrix and everything after it.
        const BYTE meaningless[8] = {};
        w.Raw(meaningless, 8);
        for (double v : {m_matrix.m00, m_matrix.m01, m_matrix.m02, m_matrix.m10, m_matrix.m11, m_matrix.m12,
                         m_matrix.m20, m_matrix.m21, m_matrix.m22})
            w.Double(v);
        w.Int(static_cast<int>(m_markBrush.lbStyle));
        w.Int(static_cast<int>(m_markBrush.lbColor));
        w.Int(static_cast<int>(m_markBrush.lbHatch));
    }
    w.EndBlock();
}

void CRegistre::ReadAttributeBlock(CFile* file, int* count)
{
    SElem::ReadAttributeBlock(file, count);
    BlockReader r(file);
    // Blocks of other levels are skipped as a whole. If several blocks match, the last one read
    // decides.
    while (r.NextBlock()) {
        if (!IsLevel100To107(r.Level())) {
            r.SkipBlockBody();
            continue;
        }
        const int np = r.Int();
        // The product is formed in 64 bits, since 300000000 points times 8 would overflow an int.
        // A count the rest of the file cannot hold throws before any memory is taken for it.
        if (np < 0 || static_cast<std::uint64_t>(np) * 8 > r.Remaining())
            AfxThrowArchiveException(CArchiveException::endOfFile);
        std::vector<CPoint> points(static_cast<std::size_t>(np));
        for (CPoint& p : points) {
            p.x = r.Int();
            p.y = r.Int();
        }
        const int nk = r.Int();
        if (nk < 0 || static_cast<std::uint64_t>(nk) > r.Remaining())
            AfxThrowArchiveException(CArchiveException::endOfFile);
        std::vector<BYTE> kinds(static_cast<std::size_t>(nk));
        if (nk) r.Raw(kinds.data(), static_cast<UINT>(nk));
        BYTE ignored[8];
        r.Raw(ignored, 8);
        Matrice m;
        for (double* v : {&m.m00, &m.m01, &m.m02, &m.m10, &m.m11, &m.m12, &m.m20, &m.m21, &m.m22}) *v = r.Double();
        LOGBRUSH brush;
        brush.lbStyle = static_cast<UINT>(r.Int());
        brush.lbColor = static_cast<COLORREF>(r.Int());
        brush.lbHatch = static_cast<std::uint32_t>(r.Int());
        // The members change only once the whole block has been read, so an exception part way
        // leaves the mark as it was before this block.
        m_points = std::move(points);
        m_nodeKinds = std::move(kinds);
        m_matrix = m;
        m_markBrush = brush;
    }
    if (count) *count = r.LastCount();
}

// ---------------------------------------------------------------------------
// Copies

void CRegistre::CopyFrom(SElem* other)
{
    // The type check has to come before the static_cast; null or another kind of element leaves
    // the mark unchanged.
    if (!other || !other->IsRegistre()) return;
    auto* o = static_cast<CRegistre*>(other);
    m_points = o->m_points;
    m_nodeKinds = o->m_nodeKinds;
    m_matrix = o->m_matrix;
    m_markKind = o->m_markKind;
    CRect b;
    o->SElem::GetBounds(&b, 0);
    SetBounds(b);
    m_markSize = o->m_markSize;
    m_position = o->m_position;
    m_spare = o->m_spare;
    m_originFlag = o->m_originFlag;
    m_heightInches = o->m_heightInches;
    m_widthInches = o->m_widthInches;
    m_anchorX = o->m_anchorX;
    m_anchorY = o->m_anchorY;
    m_markBrush = o->m_markBrush;
    Select(0);
    m_document = o->m_document;
    m_version = o->m_version;
    m_erased = o->m_erased;
    // The copy starts unselected, without the label and step number of the source.
    m_labelId = 0;
    m_stepNumber = 0;
    // Paths built from the old figure no longer match and are dropped; those of the source are not
    // shared.
    ClearPaths();
}

// The default figure made by the constructor is replaced by copies of the members. m_paths stays
// empty, so no path has two owners. A new member has to be added both here and in CopyFrom.
SElem* CRegistre::Clone()
{
    auto* c = new CRegistre(0);
    c->m_points = m_points;
    c->m_nodeKinds = m_nodeKinds;
    CRect b;
    SElem::GetBounds(&b, 0);
    c->SetBounds(b);
    c->m_heightInches = m_heightInches;
    c->m_widthInches = m_widthInches;
    c->m_anchorX = m_anchorX;
    c->m_anchorY = m_anchorY;
    c->m_spare = m_spare;
    c->m_originFlag = m_originFlag;
    c->m_markSize = m_markSize;
    c->m_position = m_position;
    c->m_matrix = m_matrix;
    c->m_markKind = m_markKind;
    c->m_markBrush = m_markBrush;
    c->Select(0);
    c->m_document = m_document;
    c->m_version = m_version;
    c->m_erased = m_erased;
    c->m_labelId = 0;
    c->m_stepNumber = 0;
    return c;
}
