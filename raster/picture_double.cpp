/*
 * Draws a set of double-precision outlines with one pen and one brush, and turns them into paths
 * or a group, with an optional perspective or rotation in space. The transformations leave the
 * object itself unchanged: Project and Turn fill a temporary PictureDouble through the installed
 * engine, and the drawing or conversion then works on that temporary. With no engine set, the
 * outlines are copied across as they are. Draw selects the pen and brush it creates into the
 * device context, and ReleaseObjects takes them out again before deleting them.
 */
#include "raster/picture_double.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "raster/picture.h"

namespace {

// Shared by all PictureDouble objects and not owned here: SetPreviewShapeEngine replaces the
// pointer without deleting the old engine.
PreviewShapeEngine* g_engine = nullptr;

// Twice the signed area (y up: positive when counter-clockwise).
double SignedArea(const std::vector<CPoint>& pts)
{
    // Each product is computed in double, so large coordinates cannot overflow int. The last point
    // is not joined back to the first, so a contour must repeat its start. For (0,0) (10,0)
    // (10,10) (0,10) (0,0) the sum is 0 + 100 + 100 + 0 = 200.
    double a = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        a += static_cast<double>(pts[i].x) * pts[i + 1].y - static_cast<double>(pts[i + 1].x) * pts[i].y;
    return a;
}

// Reverses a single-contour polyline when it does not turn the asked way
// (1 clockwise, 0 counter-clockwise).
void SetPathDirection(EPath& path, int clockwise)
{
    const double a = SignedArea(path.m_points);
    // A contour without area has no direction to correct.
    if (a == 0) return;
    // Only the points are reversed: m_kinds, a move followed by lines, fits the reversed order as
    // well.
    if ((a < 0 ? 1 : 0) != clockwise) std::reverse(path.m_points.begin(), path.m_points.end());
}

}  // namespace

PreviewShapeEngine* GetPreviewShapeEngine() { return g_engine; }
void SetPreviewShapeEngine(PreviewShapeEngine* engine) { g_engine = engine; }

bool PreviewOutline::AppendDevicePoints(ElemView* view, std::vector<CPoint>& out) const
{
    const double limit = view->DeviceCoordinateLimit();
    bool ok = true;
    for (const Vertex& v : vertices) {
        const CPoint d = view->DocToDev(static_cast<int>(std::trunc(v.x)), static_cast<int>(std::trunc(v.y)));
        // A point past the limit only makes the result false. It is still appended, so the outline
        // keeps its full number of vertices.
        if (std::abs(d.x) > limit || std::abs(d.y) > limit) ok = false;
        out.push_back(d);
    }
    return ok;
}

void PreviewOutline::StoreToPath(EPath& path) const
{
    path.m_kinds.clear();
    path.m_points.clear();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        path.m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
        // Rounds to the nearest unit, where AppendDevicePoints cuts the fraction: 10.7 is stored
        // as 11 here but drawn from 10.
        path.m_points.emplace_back(static_cast<int>(std::lround(vertices[i].x)), static_cast<int>(std::lround(vertices[i].y)));
    }
    // Four distinct corners give five points, one move and four lines. An outline that already
    // ends on its start after rounding gets no second closing point.
    if (!open && !path.m_points.empty() && path.m_points.front() != path.m_points.back()) {
        path.m_kinds.push_back(kNodeLine);
        path.m_points.push_back(path.m_points.front());
    }
}

void PictureDouble::Assign(const PictureDouble& other)
{
    if (&other == this) return;
    // The GDI pointers are not copied: the object that created them also deletes them, and a
    // shared pointer would be deleted twice.
    m_outlines = other.m_outlines;
    CopyStyle(other);
}

void PictureDouble::CopyStyle(const PictureDouble& other)
{
    m_penColor = other.m_penColor;
    m_penStyle = other.m_penStyle;
    m_brushStyle = other.m_brushStyle;
    m_penWidth = other.m_penWidth;
    m_brushColor = other.m_brushColor;
    m_brushHatch = other.m_brushHatch;
}

void PictureDouble::SetBrush(COLORREF color, int style)
{
    m_brushColor = color;
    m_brushStyle = style;
}

int PictureDouble::GetPixelPenWidth(ElemView* view, int width) const
{
    const double scale = view ? view->DocUnitsPerPixel() : 0.0;
    if (scale == 0.0 || WireframeMode) return 1;
    // A width of 100 at 30 units per pixel gives 3; a width of 10 gives 0 and is raised to 1.
    const int w = static_cast<int>(width / scale);
    return w > 1 ? w : 1;
}

void PictureDouble::SelectBrush(CDC* dc)
{
    LOGBRUSH lb{static_cast<UINT>(m_brushStyle), m_brushColor, static_cast<std::uint32_t>(m_brushHatch)};
    // The brush lives until ReleaseObjects. A second call before that would lose track of both
    // this brush and the context's original one.
    m_brush = new CBrush;
    m_brush->CreateBrushIndirect(&lb);
    m_oldBrush = dc->SelectObject(m_brush);
}

void PictureDouble::SelectPen(ElemView* view, CDC* dc)
{
    if (m_penStyle == PS_NULL) {
        // m_oldPen stays null on this path, so ReleaseObjects has no pen to put back and RestoreDC
        // in Draw brings back the earlier one.
        dc->SelectStockObject(NULL_PEN);
        return;
    }
    m_pen = new CPen(m_penStyle, GetPixelPenWidth(view, m_penWidth), m_penColor);
    m_oldPen = dc->SelectObject(m_pen);
}

void PictureDouble::ReleaseObjects(CDC* dc)
{
    // The old objects go back first, because a GDI object must not be deleted while a context
    // still has it selected.
    if (m_oldBrush) dc->SelectObject(m_oldBrush);
    if (m_oldPen) dc->SelectObject(m_oldPen);
    delete m_brush;
    delete m_pen;
    m_brush = nullptr;
    m_pen = nullptr;
    m_oldBrush = nullptr;
    m_oldPen = nullptr;
}

void PictureDouble::Draw(ElemView* view, CDC* dc)
{
    if (!view || !dc) return;
    dc->SetPolyFillMode(WINDING);
    const int saved = dc->SaveDC();
    if (WireframeMode) {
        dc->SelectStockObject(NULL_BRUSH);
        dc->SelectStockObject(BLACK_PEN);
    } else {
        SelectBrush(dc);
        SelectPen(view, dc);
    }
    std::vector<CPoint> pts;
    std::vector<int> counts;
    std::vector<CPoint> line;
    // Closed outlines are gathered for a single call, so that under the winding rule an inner
    // outline running the other way makes a hole.
    for (const PreviewOutline& o : m_outlines) {
        if (o.open) continue;
        const std::size_t before = pts.size();
        o.AppendDevicePoints(view, pts);
        counts.push_back(static_cast<int>(pts.size() - before));
    }
    if (counts.size() == 1)
        dc->Polygon(pts.data(), counts[0]);
    else if (counts.size() > 1)
        dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
    // Lines are drawn as lines: a fill would close them.
    for (const PreviewOutline& o : m_outlines) {
        if (!o.open) continue;
        line.clear();
        o.AppendDevicePoints(view, line);
        if (line.size() >= 2) dc->Polyline(line.data(), static_cast<int>(line.size()));
    }
    if (!WireframeMode) ReleaseObjects(dc);
    dc->RestoreDC(saved);
}

void PictureDouble::Project(PictureDouble& out, int x, int y, double depth, int* changed) const
{
    out.CopyStyle(*this);
    for (const PreviewOutline& o : m_outlines) {
        // The results are appended to out, and one outline may yield whatever the engine adds.
        if (!g_engine) {
            out.m_outlines.push_back(o);
        } else if (o.projectionFlag) {
            g_engine->ProjectFirst(o, x, y, depth, out);
        } else if (g_engine->ProjectSecond(o, x, y, depth, out) && changed) {
            *changed = 1;
        }
    }
}

void PictureDouble::Turn(PictureDouble& out, int cx, int cy, double alpha, double beta, double gamma,
                         double distance) const
{
    out.CopyStyle(*this);
    for (const PreviewOutline& o : m_outlines) {
        if (g_engine)
            g_engine->RotateOutline(o, out, cx, cy, alpha, beta, gamma, distance);
        else
            out.m_outlines.push_back(o);
    }
}

void PictureDouble::DrawProjected(ElemView* view, CDC* dc, int x, int y, double depth)
{
    PictureDouble temp;
    Project(temp, x, y, depth, nullptr);
    temp.Draw(view, dc);
}

void PictureDouble::ToPaths(SElemList& list, int x, int y, double depth, int* changed)
{
    PictureDouble temp;
    Project(temp, x, y, depth, changed);
    for (const PreviewOutline& o : temp.m_outlines) {
        EPath path;
        o.StoreToPath(path);
        path.RecalcBounds(1);
        path.m_closed = 1;
        // The bounds computed above stay valid, since reversing the order moves no point.
        SetPathDirection(path, o.directionFlag ? 0 : 1);
        // The path is a local, so the list gets a copy that outlives this loop.
        list.push_back(path.Clone());
    }
}

void PictureDouble::DrawRotated(ElemView* view, CDC* dc, int cx, int cy, double alpha, double beta, double gamma,
                                double distance)
{
    PictureDouble temp;
    Turn(temp, cx, cy, alpha, beta, gamma, distance);
    temp.Draw(view, dc);
}

SElem* PictureDouble::ApplyRotation(ElemView* view, SDoc* doc, int cx, int cy, double alpha, double beta,
                                    double gamma, double distance)
{
    PictureDouble temp;
    Turn(temp, cx, cy, alpha, beta, gamma, distance);
    auto* picture = new EPicture(1);
    for (const PreviewOutline& o : temp.m_outlines) {
        EPath path;
        o.StoreToPath(path);
        path.RecalcBounds(1);
        path.m_closed = o.open ? 0 : 1;
        path.m_pen.lopnStyle = static_cast<UINT>(m_penStyle);
        path.m_pen.lopnColor = m_penColor;
        path.m_pen.lopnWidth.x = m_penWidth;
        path.m_brush.lbStyle = static_cast<UINT>(m_brushStyle);
        path.m_brush.lbColor = m_brushColor;
        picture->AddElement(&path, view);
    }
    picture->RecalcBounds(1);
    picture->Select(1);
    // Without a document the group is only returned, and the caller has to keep hold of it.
    if (doc)
        doc->AddElement(picture, false);
    return picture;
}
