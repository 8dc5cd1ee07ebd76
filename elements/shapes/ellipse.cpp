// EEllipse: data, records, geometry, hit tests, information line, cut
// output and copies.

#include "elements/shapes/ellipse.h"

#include <cmath>

#include "color/block_io.h"
#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/format_level.h"
#include "elements/shapes/shape_io.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "platform/gfx/gdi.h"

IMPLEMENT_SERIAL(EEllipse, EShape, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// The point at angle 0 of element bounds.
CPoint AngleZeroPoint(const CRect& b) { return CPoint(ElemRight(b), (ElemBottom(b) + ElemTop(b)) / 2); }

}  // namespace

EEllipse::EEllipse()
{
    // Equal start and end points mean a whole ellipse, so even this empty element counts as whole.
    InitEllipse();
    ClearBounds();
    m_startPoint = m_endPoint = CPoint(0, 0);
    m_closed = 1;
    m_direction = 1;
}

EEllipse::EEllipse(int left, int bottom, int right, int top)
{
    InitEllipse();
    SetBounds(ElemRect(left, bottom, right, top));
    // Both points go to the middle of the right side, which makes the ellipse whole: bounds from
    // (0, 0) to (200, 100) give (200, 50).
    m_startPoint = m_endPoint = AngleZeroPoint(m_bounds);
    m_closed = 1;
    m_direction = 1;
}

EEllipse::~EEllipse() = default;

void EEllipse::InitEllipse()
{
    // Version 6 is the first for which Serialize expects both arc points in the oldest records;
    // see the tests against 4 and 5 there.
    m_version = 6;
    m_dragAnchor = CPoint(0, 0);
}

void EEllipse::SetArcPoints(int x1, int y1, int x2, int y2)
{
    // The bounds and the direction stay as they are. Passing the same point twice turns a sector
    // back into a whole ellipse.
    m_startPoint = CPoint(x1, y1);
    m_endPoint = CPoint(x2, y2);
}

// ---------------------------------------------------------------------------
// Archive record

void EEllipse::Serialize(CArchive& ar)
{
    // The base record comes first in both directions. After it, the level alone fixes which fields
    // follow, so each storing branch needs a loading branch with the same fields in the same
    // order.
    EShape::Serialize(ar);
    if (ar.IsStoring()) {
        const int level = g_formatLevel;
        // These levels have no direction field; on loading, m_direction keeps the value it had,
        // which is 1 after construction.
        if (level == 71 || level == 72 || level == 80) {
            WriteInchPoint(ar, m_startPoint);
            WriteInchPoint(ar, m_endPoint);
        } else if (level == 90 || (level >= 100 && level <= 103)) {
            ar << m_direction;
            WriteInchPoint(ar, m_startPoint);
            WriteInchPoint(ar, m_endPoint);
        } else if (level >= 104 && level <= 107) {
            // The mask joins the record at level 105, ahead of the engraving fields, so a level
            // 104 record starts directly with the depth.
            if (level >= 105) ar << static_cast<int>(m_mask);
            ar << m_engraveDepth << m_engravePasses;
            WriteEffectParams(ar, m_effectParams);
            ar << m_direction;
            WriteInchPoint(ar, m_startPoint);
            WriteInchPoint(ar, m_endPoint);
        }
        m_closed = 1;
        return;
    }

    const int level = m_formatLevel;
    if (level == 0 || level == 1) {
        // At levels 0 and 1 the element version decides: up to 4 there are no points, 5 has the
        // start only, and 6 has both.
        if (m_version > 4) m_startPoint = ReadInchPoint(ar);
        if (m_version > 5) m_endPoint = ReadInchPoint(ar);
    } else if ((level >= 2 && level <= 7) || level == 71 || level == 72 || level == 80) {
        m_startPoint = ReadInchPoint(ar);
        m_endPoint = ReadInchPoint(ar);
    } else if (level == 90 || (level >= 100 && level <= 103)) {
        ar >> m_direction;
        m_startPoint = ReadInchPoint(ar);
        m_endPoint = ReadInchPoint(ar);
    } else if (level >= 104 && level <= 107) {
        if (level >= 105) {
            int mask = 0;
            ar >> mask;
            m_mask = mask;
        }
        ar >> m_engraveDepth >> m_engravePasses;
        m_effectParams = ReadEffectParams(ar);
        ar >> m_direction;
        m_startPoint = ReadInchPoint(ar);
        m_endPoint = ReadInchPoint(ar);
    }
    m_closed = 1;
}

// ---------------------------------------------------------------------------
// Attribute block

void EEllipse::WriteAttributeBlock(CFile* file, int flag)
{
    EShape::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    w.BeginBlock(level);
    // At any other level the block is still opened and closed, but stays empty. The points go out
    // as plain integers here, not through WriteInchPoint as in the archive.
    if (level == 90 || IsLevel100To107(level)) {
        w.Int(m_startPoint.x);
        w.Int(m_startPoint.y);
        w.Int(m_endPoint.x);
        w.Int(m_endPoint.y);
    }
    w.EndBlock();
}

void EEllipse::ReadAttributeBlock(CFile* file, int* count)
{
    EShape::ReadAttributeBlock(file, count);
    BlockReader r(file);
    // Blocks are read until none is left. A block of an unknown level is skipped whole, which
    // keeps the file position in step for the next one, and count ends up with the value of the
    // last block.
    while (r.NextBlock()) {
        const int level = r.Level();
        if (level == 90 || IsLevel100To107(level)) {
            CPoint s, e;
            s.x = r.Int();
            s.y = r.Int();
            e.x = r.Int();
            e.y = r.Int();
            m_startPoint = s;
            m_endPoint = e;
            if (count) *count = r.LastCount();
        } else {
            r.SkipBlockBody();
            if (count) *count = r.LastCount();
        }
    }
}

// ---------------------------------------------------------------------------
// Geometry

void EEllipse::SetExtent(int left, int bottom, int right, int top)
{
    SElem::SetExtent(left, bottom, right, top);
    // A new extent drops any sector: both points return to the right side and the ellipse is whole
    // again.
    m_startPoint = m_endPoint = AngleZeroPoint(m_bounds);
}

void EEllipse::Move(int fromX, int fromY, int toX, int toY)
{
    SElem::Move(fromX, fromY, toX, toY);
    m_startPoint.Offset(toX - fromX, toY - fromY);
    m_endPoint.Offset(toX - fromX, toY - fromY);
}

void EEllipse::Scale(int x0, int y0, double f, BOOL scalePen)
{
    auto map = [&](CPoint p) {
        // The cast cuts the scaled offset towards zero before x0 is added. With x0 = 100, p.x =
        // 205 and f = 0.5 the offset 52.5 becomes 52 and the result is 152.
        return CPoint(x0 + static_cast<int>(f * (p.x - static_cast<double>(x0))),
                      y0 + static_cast<int>(f * (p.y - static_cast<double>(y0))));
    };
    m_startPoint = map(m_startPoint);
    m_endPoint = map(m_endPoint);
    SElem::Scale(x0, y0, f, scalePen);
    // The absolute value keeps the width positive under a negative factor. The pen changes only if
    // both the element and the caller ask for it.
    if (GetPenRescale() && scalePen) SetPenWidth(static_cast<int>(std::fabs(f) * GetPenWidth()), 0);
}

void EEllipse::SetScaledBounds(int left, int bottom, int right, int top, double fx, double fy, BOOL flag)
{
    CRect o;
    // The old bounds are the origin of the mapping, so they must be read before
    // SElem::SetScaledBounds replaces them.
    SElem::GetBounds(&o, 0);
    auto map = [&](CPoint p) {
        // x is measured from the left side and y from the top. With old left 100, new left 0 and
        // fx = 2, x = 150 maps to 100; with old top 300, new top 600 and fy = 2, y = 250 maps to
        // 500.
        return CPoint(static_cast<int>(left + (p.x - static_cast<double>(ElemLeft(o))) * fx),
                      static_cast<int>(top + (p.y - static_cast<double>(ElemTop(o))) * fy));
    };
    m_startPoint = map(m_startPoint);
    m_endPoint = map(m_endPoint);
    SElem::SetScaledBounds(left, bottom, right, top, fx, fy, flag);
    // One pen width has to serve both axes, so the mean factor is used: fx = 2 and fy = 1 turn a
    // width of 10 into 15.
    if (GetPenRescale() && flag)
        SetPenWidth(static_cast<int>((std::fabs(fy) + std::fabs(fx)) / 2 * GetPenWidth()), 0);
}

void EEllipse::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    // Only the centre is mirrored; width and height are kept, so the ellipse stays parallel to the
    // axes even if the mirror line is slanted. A centre at x = 100 with width 40, mirrored to
    // -100, gives the sides -120 and -80.
    const int w = ElemRight(b) - ElemLeft(b), hh = ElemTop(b) - ElemBottom(b);
    CPoint m;
    SCalcul::MirrorPoint(&m, CenterX(b), CenterY(b), x1, y1, x2, y2);
    const int left = m.x + (-w) / 2, bottom = m.y + (-hh) / 2;
    SetBounds(ElemRect(left, bottom, left + w, bottom + hh));
    CPoint s, e;
    SCalcul::MirrorPoint(&s, m_startPoint.x, m_startPoint.y, x1, y1, x2, y2);
    SCalcul::MirrorPoint(&e, m_endPoint.x, m_endPoint.y, x1, y1, x2, y2);
    CRect nb = m_bounds;
    nb.OffsetRect(dx, dy);
    SetBounds(nb);
    m_startPoint = CPoint(s.x + dx, s.y + dy);
    m_endPoint = CPoint(e.x + dx, e.y + dy);
    // A reflection reverses the sense of turning. Without this flip the sector between the
    // mirrored points would be the complement of the old one.
    m_direction = m_direction == 0 ? 1 : 0;
    if (m_gradient) m_gradient->Mirror(dx, dy);
}

// The empty body leaves the bounds and both arc points untouched.
void EEllipse::ScaleNodes(int, int, double) {}

// ---------------------------------------------------------------------------
// Hit tests

BOOL EEllipse::IsNearPoint(int x, int y)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    const int a = (ElemRight(b) - ElemLeft(b)) / 2, h = (ElemTop(b) - ElemBottom(b)) / 2;
    // A flat box has no inside, and its half axes would be divisors below.
    if (a == 0 || h == 0) return 0;
    // Offsets are scaled by the half axes, which turns the ellipse into a unit circle. In bounds
    // of 200 x 100 from the origin, (150, 75) gives u = v = 0.5 and a sum of 0.5, so it is inside.
    // A point exactly on the outline gives 1 and is not. The sector is not considered.
    const double u = (x - static_cast<double>(CenterX(b))) / a;
    const double v = (y - static_cast<double>(CenterY(b))) / h;
    return u * u + v * v < 1.0 ? 1 : 0;
}

BOOL EEllipse::ConnectsTo(SElem* other)
{
    // Only this element's start point is tested against the other one, so the result can differ
    // when the two are exchanged.
    return other ? other->IsNearPoint(m_startPoint.x, m_startPoint.y) : 0;
}

BOOL EEllipse::HitTest(ElemView* view, int x, int y, int flag)
{
    // The base test turns away most misses before any outline is worked out. After it, a filled
    // ellipse can be hit anywhere inside, an unfilled one near its outline unless flag asks for
    // the inside.
    if (!SElem::HitTest(view, x, y, 0)) return 0;
    if (flag || IsFilled()) return ContainsPoint(view, x, y);
    const CRect d = DeviceRect(view, m_bounds);
    return IsNearEllipseOutline(x, y, d.left, d.top, d.right, d.bottom);
}

void EEllipse::Flatten(const CRect& r, CPoint p1, CPoint p2, double resolution, std::vector<CPoint>& out,
                       bool pageSpace) const
{
    // Exactly one of the two senses is passed on, so a caller with the wrong pageSpace gets the
    // complementary sector.
    const int direction = pageSpace ? (m_direction == 1 ? 0 : 1) : m_direction;
    FlattenEllipseArc(r.left, r.top, r.right, r.bottom, p1.x, p1.y, p2.x, p2.y, direction, resolution, out);
}

BOOL EEllipse::ContainsPoint(ElemView* view, int x, int y)
{
    if (!SElem::HitTest(view, x, y, 0)) return 0;
    const CRect d = DeviceRect(view, m_bounds);
    std::vector<CPoint> pts;
    // The test is made on the shape as it appears on screen: box and points go to device units, as
    // x and y already are. The view must not be null.
    Flatten(d, view->DocToDev(m_startPoint.x, m_startPoint.y), view->DocToDev(m_endPoint.x, m_endPoint.y), 20.0,
            pts);
    // Fewer than three points enclose no area, so there is no region to build.
    if (pts.size() < 3) return 0;
    CRgn region;
    if (!region.CreatePolygonRgn(pts.data(), static_cast<int>(pts.size()), ALTERNATE)) return 0;
    return region.PtInRegion(x, y) ? 1 : 0;
}

BOOL EEllipse::NodeOperation(ElemView* view, int x, int y, CRect)
{
    if (!view) return 0;
    const CRect d = DeviceRect(view, m_bounds);
    // The whole ellipse can be tested directly from its box. A sector needs the flattened outline,
    // which leaves out the missing part of the curve.
    if (IsWhole()) return IsNearEllipseOutline(x, y, d.left, d.top, d.right, d.bottom);
    std::vector<CPoint> pts;
    Flatten(d, view->DocToDev(m_startPoint.x, m_startPoint.y), view->DocToDev(m_endPoint.x, m_endPoint.y), 20.0,
            pts);
    return IsPointNearPolyline(x, y, pts.data(), static_cast<int>(pts.size()), 3);
}

// ---------------------------------------------------------------------------
// Information line, counters, class tests

void EEllipse::Describe(ElemView* view, std::vector<CString>* lines)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    CString line = ElemString(2405);
    line += "(";
    line += FormatDisplayLength(view, CenterX(b));
    line += ",";
    line += FormatDisplayLength(view, CenterY(b));
    line += "), ";
    line += ElemString(2654);
    line += " (";
    // The two figures after the centre are half the width and half the height. Centre and radii
    // come from the bounds, so a sector reports the values of its full ellipse.
    line += FormatDisplayLength(view, (ElemRight(b) - ElemLeft(b)) / 2);
    line += "), ";
    line += ElemString(2655);
    line += " (";
    line += FormatDisplayLength(view, (ElemTop(b) - ElemBottom(b)) / 2);
    line += ")";
    // The ellipse's own line goes in before those of the base class.
    lines->push_back(line);
    EShape::Describe(view, lines);
}

void EEllipse::CountSegments(int*, int*, int*, int*, int*, int* ellipses, int*)
{
    if (ellipses) ++*ellipses;
}

BOOL EEllipse::IsSameClassAs(SElem* other) { return other ? other->IsEllipse() : 0; }

void EEllipse::SetEngraveDepth(SEngraveDepth depth)
{
    m_engraveDepth = depth.depth;
    m_engravePasses = depth.passes;
}

SEngraveDepth EEllipse::GetEngraveDepth() { return SEngraveDepth{m_engraveDepth, m_engravePasses}; }

// ---------------------------------------------------------------------------
// Cut output

void EEllipse::SendToCutter(CCutInfo* info, int, int, NDecoupe* job)
{
    ElemCutService* cut = GetElemCutService();
    if (!cut) return;
    const ElemCutLayer layer = cut->Layer(info);
    // A layer takes part by pen colour; an ellipse whose colour it does not take sends nothing.
    if (!LayerTakes(layer, GetPenColor())) return;
    CutWithPasses(this, layer, [&] {
        // The two points do not describe the shape alone; the element goes along because the
        // bounds and the direction are held there.
        cut->CutEllipse(job, this, m_startPoint.x, m_startPoint.y, m_endPoint.x, m_endPoint.y);
    });
}

// ---------------------------------------------------------------------------
// Copies

SElem* EEllipse::Clone()
{
    CRect b;
    SElem::GetBounds(&b, 0);
    // This constructor makes a whole ellipse, so both points have to be assigned afterwards for a
    // sector to survive. The caller owns the new element.
    auto* c = new EEllipse(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
    // Selection, step number and label id belong to the individual element and start afresh in the
    // copy.
    c->Select(0);
    c->m_stepNumber = 0;
    c->m_labelId = 0;
    c->m_classIndices[1] = m_classIndices[1];
    c->m_document = m_document;
    c->m_version = m_version;
    c->m_pen = m_pen;
    c->m_brush = m_brush;
    c->m_closed = m_closed;
    c->m_erased = m_erased;
    c->m_startPoint = m_startPoint;
    c->m_endPoint = m_endPoint;
    c->m_gradientRect = m_gradientRect;
    c->m_ownGradientRect = m_ownGradientRect;
    c->m_direction = m_direction;
    c->SetLineCap(GetLineCap());
    c->SetLineJoin(GetLineJoin());
    c->SetMiterLimit(GetMiterLimit());
    c->SetPenRescale(GetPenRescale());
    // The gradient is cloned so that the two elements do not share one object; without a gradient
    // the copy gets null.
    c->SetGradient(m_gradient ? m_gradient->Clone() : nullptr);
    c->m_fillMode = m_fillMode;
    c->m_engraveDepth = m_engraveDepth;
    c->m_engravePasses = m_engravePasses;
    c->m_effectParams = m_effectParams;
    // The lock goes along with a clone, whereas CopyFrom leaves its target unlocked.
    c->m_locked = m_locked;
    return c;
}

void EEllipse::CopyFrom(SElem* other)
{
    // IsEllipse guards the cast below; with null or another class the element stays as it was.
    if (!other || !other->IsEllipse()) return;
    auto* o = static_cast<EEllipse*>(other);
    Select(0);
    m_labelId = 0;
    m_stepNumber = 0;
    m_document = o->m_document;
    m_version = o->m_version;
    CRect b;
    o->SElem::GetBounds(&b, 0);
    SetBounds(b);
    m_erased = o->m_erased;
    m_closed = o->m_closed;
    m_pen = o->m_pen;
    m_brush = o->m_brush;
    m_startPoint = o->m_startPoint;
    m_endPoint = o->m_endPoint;
    m_direction = o->m_direction;
    SetLineCap(o->GetLineCap());
    SetLineJoin(o->GetLineJoin());
    SetMiterLimit(o->GetMiterLimit());
    m_gradientRect = o->m_gradientRect;
    m_ownGradientRect = o->m_ownGradientRect;
    // The source keeps its gradient and this element receives a separate clone, or null if there
    // is none.
    SetGradient(o->m_gradient ? o->m_gradient->Clone() : nullptr);
    m_fillMode = o->m_fillMode;
    SetPenRescale(o->GetPenRescale());
    m_engraveDepth = o->m_engraveDepth;
    m_engravePasses = o->m_engravePasses;
    m_effectParams = o->m_effectParams;
    m_locked = 0;
}
