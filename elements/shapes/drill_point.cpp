/*
 * Holds a drill point with its depth and passes, and keeps a square of bounds around it for
 * display and selection. In Set, Mirror and Rotate the point leads: it is changed first and
 * RecalcBounds builds the square from it. Scaling and the oldest supported records work the other
 * way, as the base class handles the bounds and CentreOnBounds takes the point from their centre.
 * Move shifts both by the same amount. SendToCutter uses the point itself, not the square.
 */
#include "elements/shapes/drill_point.h"

#include "elements/format_level.h"
#include "elements/shapes/shape_io.h"
#include "geometry/scalcul.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"

// VERSIONABLE_SCHEMA lets the archive accept objects stored under another schema number instead of
// throwing, so Serialize can sort out the levels.
IMPLEMENT_SERIAL(CPointDrille, EShape, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

CPointDrille::CPointDrille() = default;
CPointDrille::~CPointDrille() = default;

void CPointDrille::Set(int x, int y, double depth)
{
    m_drillX = x;
    m_drillY = y;
    m_engraveDepth = depth;
    RecalcBounds(1);
}

void CPointDrille::RecalcBounds(int)
{
    SetBounds(ElemRect(m_drillX - 500, m_drillY - 500, m_drillX + 500, m_drillY + 500));
}

void CPointDrille::CentreOnBounds()
{
    CRect b;
    SElem::GetBounds(&b, 0);
    m_drillX = CenterX(b);
    m_drillY = CenterY(b);
}

void CPointDrille::Serialize(CArchive& ar)
{
    // This tests the global level in both directions. Below 100 not even the base record is read
    // or written.
    if (g_formatLevel < 100) return;
    SElem::Serialize(ar);
    // Storing follows the global level, loading the element's own. The two branches below must
    // keep the same field order.
    const int level = ar.IsStoring() ? g_formatLevel : m_formatLevel;
    if (level >= 104 && level <= 107) {
        if (ar.IsStoring()) {
            ar << m_drillX << m_drillY << m_engraveDepth << m_engravePasses;
        } else {
            ar >> m_drillX >> m_drillY >> m_engraveDepth >> m_engravePasses;
        }
    } else if (ar.IsLoading()) {
        // Records of levels 100 to 103 hold the bounds only: the point is
        // their centre.
        CentreOnBounds();
    }
}

void CPointDrille::SetEngraveDepth(SEngraveDepth depth)
{
    m_engraveDepth = depth.depth;
    m_engravePasses = depth.passes;
}

SEngraveDepth CPointDrille::GetEngraveDepth() { return SEngraveDepth{m_engraveDepth, m_engravePasses}; }

void CPointDrille::Draw(ElemView* view, CDC* dc, int, int, int, int, int)
{
    if (!view || !dc) return;
    const int saved = dc->SaveDC();
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(HOLLOW_BRUSH);
    const CRect r = view->DocToDevRect(ElemLeft(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds),
                                       ElemTop(m_bounds));
    dc->Rectangle(r.left, r.top, r.right, r.bottom);
    dc->MoveTo(r.right, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->MoveTo(r.left, r.bottom);
    dc->LineTo(r.right, r.top);
    dc->RestoreDC(saved);
}

void CPointDrille::SendToCutter(CCutInfo*, int, int, NDecoupe* job)
{
    ElemCutService* cut = GetElemCutService();
    if (m_erased || !cut) return;
    const int n = m_engravePasses;
    const double d = m_engraveDepth;
    // Each pass goes deeper by an equal share: depth 6 in 3 passes drills at 2, 4 and 6. With zero
    // passes the loop does not run, so nothing is divided by zero.
    for (int i = 1; i <= n; ++i) cut->DrillPoint(job, m_drillX, m_drillY, SEngraveDepth{i * (d / n), n});
}

void CPointDrille::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    SElem::Scale(x0, y0, factor, scalePen);
    // The square keeps its scaled size here; the next RecalcBounds brings it back to 1000 units.
    CentreOnBounds();
}

void CPointDrille::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL)
{
    SElem::SetScaledBounds(left, bottom, right, top, sx, sy, 0);
    CentreOnBounds();
}

void CPointDrille::Move(int fromX, int fromY, int toX, int toY)
{
    m_drillX += toX - fromX;
    m_drillY += toY - fromY;
    SElem::Move(fromX, fromY, toX, toY);
}

void CPointDrille::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    CPoint m;
    SCalcul::MirrorPoint(&m, m_drillX, m_drillY, x1, y1, x2, y2);
    m_drillX = m.x + dx;
    m_drillY = m.y + dy;
    RecalcBounds(1);
}

void CPointDrille::Rotate(int cx, int cy, double angle)
{
    CPoint r;
    SCalcul::RotatePoint(&r, cx, cy, m_drillX, m_drillY, angle);
    m_drillX = r.x;
    m_drillY = r.y;
    RecalcBounds(1);
}

void CPointDrille::CopyFrom(SElem* other)
{
    if (!other || !other->IsPointDrille()) return;
    auto* o = static_cast<CPointDrille*>(other);
    m_drillX = o->m_drillX;
    m_drillY = o->m_drillY;
    m_engraveDepth = o->m_engraveDepth;
    m_engravePasses = o->m_engravePasses;
    CRect b;
    // The bounds are copied as they are, not rebuilt, so a scaled square stays scaled in the copy.
    // Selection, label id and step number are reset instead of copied.
    o->SElem::GetBounds(&b, 0);
    SetBounds(b);
    Select(0);
    m_document = o->m_document;
    m_version = o->m_version;
    m_erased = o->m_erased;
    m_labelId = 0;
    m_stepNumber = 0;
}

SElem* CPointDrille::Clone()
{
    auto* c = new CPointDrille;
    c->CopyFrom(this);
    return c;
}
