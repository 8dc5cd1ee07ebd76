// ECircle: data, records, geometry, hit tests, information line, measure,
// cut output and copies.

#include "elements/shapes/circle.h"

#include <climits>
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

// Keeps a circle as its bounds plus a start point, an end point and a direction, and reads,
// writes, transforms, measures and copies these together. Centre and radius are worked out from
// the bounds when needed, while the two points decide between a full circle and a pie. IsWhole
// compares the points exactly, so each operation that changes the bounds must carry both points
// along in the same way. Bounds are mostly read through SElem::GetBounds by its qualified name,
// which bypasses any override.
IMPLEMENT_SERIAL(ECircle, EShape, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// The middle of the right edge: right 100, bottom 0 and top 50 give (100, 25). Used for both
// points, it makes a full circle.
CPoint AngleZeroPoint(const CRect& b) { return CPoint(ElemRight(b), (ElemBottom(b) + ElemTop(b)) / 2); }

void InitCircle(ECircle* c)
{
    // Version 6 matches Serialize, which at levels 0 and 1 reads the start point from version 5 on
    // and the end point from version 6 on.
    c->m_closed = 1;
    c->m_version = 6;
    c->m_direction = 1;
}

}  // namespace

ECircle::ECircle()
{
    InitCircle(this);
    ClearBounds();
    m_startPoint = m_endPoint = CPoint(0, 0);
}

ECircle::ECircle(int left, int bottom, int right, int top)
{
    InitCircle(this);
    SetBounds(ElemRect(left, bottom, right, top));
    m_startPoint = m_endPoint = AngleZeroPoint(m_bounds);
}

ECircle::~ECircle() = default;

// ---------------------------------------------------------------------------
// Archive record

void ECircle::Serialize(CArchive& ar)
{
    EShape::Serialize(ar);
    if (ar.IsStoring()) {
        // Storing follows the global level, loading the element's own m_formatLevel. Each loading
        // branch must read the fields in the order its storing branch wrote them, or all that
        // follows in the archive is misread. Levels 0 to 7 can be loaded, but storing at them adds
        // no circle fields.
        const int level = g_formatLevel;
        if (level == 71 || level == 72 || level == 80) {
            WriteInchPoint(ar, m_startPoint);
            WriteInchPoint(ar, m_endPoint);
        } else if (level == 90 || (level >= 100 && level <= 103)) {
            ar << m_direction;
            WriteInchPoint(ar, m_startPoint);
            WriteInchPoint(ar, m_endPoint);
        } else if (level >= 104 && level <= 107) {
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
        ar >> m_engraveDepth >> m_engravePasses;
        m_effectParams = ReadEffectParams(ar);
        ar >> m_direction;
        m_startPoint = ReadInchPoint(ar);
        m_endPoint = ReadInchPoint(ar);
    }
    // A circle counts as closed whatever the base record held.
    m_closed = 1;
}

// ---------------------------------------------------------------------------
// Attribute block

void ECircle::WriteAttributeBlock(CFile* file, int flag)
{
    EShape::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    // The block is opened and ended at every level, even when it stays empty, so the reader finds
    // a block in each case.
    w.BeginBlock(level);
    if (level == 90 || IsLevel100To107(level)) {
        w.Int(m_startPoint.x);
        w.Int(m_startPoint.y);
        w.Int(m_endPoint.x);
        w.Int(m_endPoint.y);
    }
    w.EndBlock();
}

void ECircle::ReadAttributeBlock(CFile* file, int* count)
{
    EShape::ReadAttributeBlock(file, count);
    BlockReader r(file);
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
        } else {
            // The body must be skipped for a level without points, so that NextBlock starts at the
            // next block.
            r.SkipBlockBody();
        }
        if (count) *count = r.LastCount();
    }
}

// ---------------------------------------------------------------------------
// Geometry

void ECircle::SetExtent(int left, int bottom, int right, int top)
{
    SElem::SetExtent(left, bottom, right, top);
    // Resets both points, so a pie becomes a full circle here.
    m_startPoint = m_endPoint = AngleZeroPoint(m_bounds);
}

// Bounds and points shift by the same difference: from (10, 10) to (25, 5) adds 15 to x and takes
// 5 from y.
void ECircle::Move(int fromX, int fromY, int toX, int toY)
{
    SElem::Move(fromX, fromY, toX, toY);
    m_startPoint.Offset(toX - fromX, toY - fromY);
    m_endPoint.Offset(toX - fromX, toY - fromY);
}

void ECircle::Scale(int x0, int y0, double f, BOOL scalePen)
{
    // Passes 0 for the pen, since the pen width is scaled by the last line of this method.
    SElem::Scale(x0, y0, f, 0);
    // The cast cuts toward zero: about x0 = 0 with f = 1.5, x = 5 becomes 7. Equal points stay
    // equal, so a full circle stays full.
    auto map = [&](CPoint p) {
        return CPoint(static_cast<int>(x0 + f * (p.x - static_cast<double>(x0))),
                      static_cast<int>(y0 + f * (p.y - static_cast<double>(y0))));
    };
    m_startPoint = map(m_startPoint);
    m_endPoint = map(m_endPoint);
    // The absolute value keeps the width positive when a negative factor flips the circle.
    if (GetPenRescale() && scalePen) SetPenWidth(static_cast<int>(std::fabs(f) * GetPenWidth()), 0);
}

void ECircle::SetScaledBounds(int left, int bottom, int right, int top, double fx, double fy, BOOL flag)
{
    CRect o;
    SElem::GetBounds(&o, 0);
    auto map = [&](CPoint p) {
        return CPoint(static_cast<int>(left + (p.x - static_cast<double>(ElemLeft(o))) * fx),
                      static_cast<int>(top + (p.y - static_cast<double>(ElemTop(o))) * fy));
    };
    // The points must be mapped before the base call replaces the bounds they are measured from.
    // With the old left at 100, the new left at 0 and fx = 0.5, x = 300 becomes 100.
    m_startPoint = map(m_startPoint);
    m_endPoint = map(m_endPoint);
    SElem::SetScaledBounds(left, bottom, right, top, fx, fy, flag);
    // Uses the mean of both factors: fx = 2 and fy = 1 turn width 10 into 15.
    if (GetPenRescale() && flag)
        SetPenWidth(static_cast<int>((std::fabs(fy) + std::fabs(fx)) / 2 * GetPenWidth()), 0);
}

void ECircle::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    const int w = ElemRight(b) - ElemLeft(b), h = ElemTop(b) - ElemBottom(b);
    CPoint m;
    SCalcul::MirrorPoint(&m, CenterX(b), CenterY(b), x1, y1, x2, y2);
    // Only the centre is mirrored and the box is rebuilt around it. Adding the full w and h to the
    // lower corner keeps the size exact for odd values: w = 5 gives left = m.x - 2 and right = m.x
    // + 3.
    const int left = m.x + (-w) / 2, bottom = m.y + (-h) / 2;
    SetBounds(ElemRect(left, bottom, left + w, bottom + h));
    CPoint s, e;
    SCalcul::MirrorPoint(&s, m_startPoint.x, m_startPoint.y, x1, y1, x2, y2);
    SCalcul::MirrorPoint(&e, m_endPoint.x, m_endPoint.y, x1, y1, x2, y2);
    CRect nb = m_bounds;
    nb.OffsetRect(dx, dy);
    SetBounds(nb);
    m_startPoint = CPoint(s.x + dx, s.y + dy);
    m_endPoint = CPoint(e.x + dx, e.y + dy);
    if (m_gradient) m_gradient->Mirror(dx, dy);
}

void ECircle::Rotate(int cx, int cy, double angle)
{
    // The angle is in radians, while the gradient takes degrees with the opposite sign: pi / 2
    // becomes -90.
    if (m_gradient) m_gradient->Rotate(SCalcul::RadToDeg(-angle));
    CRect b;
    SElem::GetBounds(&b, 0);
    const int w = ElemRight(b) - ElemLeft(b), h = ElemTop(b) - ElemBottom(b);
    CPoint p;
    // The box itself is not turned, as a circle looks the same at any angle; only its centre
    // moves, and the two points carry the rotation.
    SCalcul::RotatePoint(&p, cx, cy, CenterX(b), CenterY(b), angle);
    const int left = p.x + (-w) / 2, bottom = p.y + (-h) / 2;
    SetBounds(ElemRect(left, bottom, left + w, bottom + h));
    CPoint s, e;
    SCalcul::RotatePoint(&s, cx, cy, m_startPoint.x, m_startPoint.y, angle);
    SCalcul::RotatePoint(&e, cx, cy, m_endPoint.x, m_endPoint.y, angle);
    m_startPoint = s;
    m_endPoint = e;
}

// Overridden as empty, so the call leaves bounds and points unchanged.
void ECircle::ScaleNodes(int, int, double) {}
void ECircle::SetParameters(SElemParameters) {}

// ---------------------------------------------------------------------------
// Hit tests

BOOL ECircle::IsNearPoint(int x, int y)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    // True only strictly inside the circle. The radius is half the height in whole numbers, so a
    // height of 101 gives 50 and a distance of exactly 50 fails.
    return SCalcul::Distance(x, y, CenterX(b), CenterY(b)) < (ElemTop(b) - ElemBottom(b)) / 2 ? 1 : 0;
}

BOOL ECircle::ConnectsTo(SElem* other)
{
    return other ? other->IsNearPoint(m_startPoint.x, m_startPoint.y) : 0;
}

BOOL ECircle::HitTest(ElemView* view, int x, int y, int flag)
{
    // The base test turns away distant points first. Then a set flag or a fill accepts the whole
    // inside, and otherwise only the outline counts, compared in device units.
    if (!SElem::HitTest(view, x, y, 0)) return 0;
    if (flag || IsFilled()) return ContainsPoint(view, x, y);
    const CRect d = view->DocToDevRect(ElemLeft(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds),
                                       ElemTop(m_bounds));
    return IsNearEllipseOutline(x, y, d.left, d.top, d.right, d.bottom);
}

BOOL ECircle::ContainsPoint(ElemView* view, int x, int y)
{
    if (!SElem::HitTest(view, x, y, 0)) return 0;
    const CRect d = DeviceRect(view, m_bounds);
    CRgn region;
    // A region that cannot be created, for instance for lack of resources, counts as a miss.
    if (!region.CreateEllipticRgn(d.left, d.top, d.right, d.bottom)) return 0;
    return region.PtInRegion(x, y) ? 1 : 0;
}

void ECircle::Flatten(const CRect& r, CPoint p1, CPoint p2, double resolution, std::vector<CPoint>& out,
                       bool pageSpace) const
{
    const int direction = pageSpace ? (m_direction == 1 ? 0 : 1) : m_direction;
    FlattenEllipseArc(r.left, r.top, r.right, r.bottom, p1.x, p1.y, p2.x, p2.y, direction, resolution, out);
}

// ---------------------------------------------------------------------------
// Construction through three points

void ECircle::ArcThroughPoints(ElemView* view, int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!view) return;
    // The circle through the three points where they lie in the drawing,
    // its centre and radius on the nearest whole units.
    const CPoint a = view->DevToDocPoint(x1, y1), b = view->DevToDocPoint(x2, y2), c = view->DevToDocPoint(x3, y3);
    // Taking the first point as origin shortens the circumcentre formula. Points (0, 0), (4, 0)
    // and (0, 4) give d = 32, centre (2, 2) and a radius of 2.83, rounded to 3, so the bounds run
    // from -1 to 5.
    const double bx = static_cast<double>(b.x) - a.x, by = static_cast<double>(b.y) - a.y;
    const double cx = static_cast<double>(c.x) - a.x, cy = static_cast<double>(c.y) - a.y;
    const double d = 2.0 * (bx * cy - by * cx);
    if (d == 0) return;  // on one line: no circle goes through them
    const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    // Kept in 64 bits so that the range test below can run before the casts to int; nearly
    // straight points give a very large radius.
    const long long centreX = std::llround(a.x + ux), centreY = std::llround(a.y + uy);
    const long long r = std::llround(std::hypot(ux, uy));
    if (centreX - r < INT_MIN || centreX + r > INT_MAX || centreY - r < INT_MIN || centreY + r > INT_MAX) return;
    const int left = static_cast<int>(centreX - r), bottom = static_cast<int>(centreY - r);
    SetBounds(ElemRect(left, bottom, static_cast<int>(centreX + r), static_cast<int>(centreY + r)));
    CRect box;
    SElem::GetBounds(&box, 0);
    // Equal points make the result a full circle, even if the element was a pie before.
    m_startPoint = m_endPoint = CPoint(ElemRight(box), ElemBottom(box) + (ElemTop(box) - ElemBottom(box)) / 2);
}

// ---------------------------------------------------------------------------
// Information line and measure

void ECircle::Describe(ElemView* view, std::vector<CString>* lines)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    CString line = ElemString(2424);
    line += "(";
    line += FormatDisplayLength(view, CenterX(b));
    line += ",";
    line += FormatDisplayLength(view, CenterY(b));
    line += "), ";
    line += ElemString(2656);
    line += " (";
    line += FormatDisplayLength(view, (ElemRight(b) - ElemLeft(b)) / 2);
    line += ")";
    lines->push_back(line);
    EShape::Describe(view, lines);
}

void ECircle::AddMeasureInfo(int, std::vector<CMesureInfo>* out, BOOL flag)
{
    if (!out) return;
    CRect b;
    SElem::GetBounds(&b, 0);
    // The halving is done in whole numbers before the conversion to double, so a width of 101
    // counts as 50.
    double r = (ElemRight(b) - ElemLeft(b)) / 2;
    if (MagicRulerScale > 0 && flag) {
        double number = 0.0;
        CString text;
        SCalcul::ConvertLength(r, 10000.0, MagicRulerScale, MagicRulerUnit, &number, &text);
        r = number;
    } else {
        r = SCalcul::DeviceToUnit(r, 10000.0, g_displayUnit);
    }
    const double pi = 3.141592653589793;
    CMesureInfo m;
    // The radius is already converted here, so the surface comes out in the square of that unit: 3
    // gives a length of 18.85 and a surface of 28.27.
    m.length = 2.0 * pi * r;
    m.surface = pi * r * r;
    out->push_back(m);
}

void ECircle::CountSegments(int*, int*, int*, int*, int* circles, int*, int*)
{
    if (circles) ++*circles;
}

BOOL ECircle::IsSameClassAs(SElem* other) { return other ? other->IsCircle() : 0; }

void ECircle::SetEngraveDepth(SEngraveDepth depth)
{
    m_engraveDepth = depth.depth;
    m_engravePasses = depth.passes;
}

SEngraveDepth ECircle::GetEngraveDepth() { return SEngraveDepth{m_engraveDepth, m_engravePasses}; }

// ---------------------------------------------------------------------------
// Cut output

void ECircle::SendToCutter(CCutInfo* info, int, int, NDecoupe* job)
{
    ElemCutService* cut = GetElemCutService();
    if (!cut) return;
    const ElemCutLayer layer = cut->Layer(info);
    // The layer selects by pen colour, and a circle it does not take sends nothing to the cutter.
    if (!LayerTakes(layer, GetPenColor())) return;
    CutWithPasses(this, layer, [&] {
        cut->CutCircle(job, this, m_startPoint.x, m_startPoint.y, m_endPoint.x, m_endPoint.y);
    });
}

// ---------------------------------------------------------------------------
// Copies

SElem* ECircle::Clone()
{
    CRect b;
    SElem::GetBounds(&b, 0);
    // The constructor sets both points to the middle of the right edge, so they have to be copied
    // afterwards for a pie to stay a pie.
    auto* c = new ECircle(ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b));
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
    c->m_direction = m_direction;
    c->SetLineCap(GetLineCap());
    c->SetLineJoin(GetLineJoin());
    c->SetMiterLimit(GetMiterLimit());
    c->m_gradientRect = m_gradientRect;
    c->m_ownGradientRect = m_ownGradientRect;
    // Each circle gets its own gradient object, so changing one leaves the other as it was.
    c->SetGradient(m_gradient ? m_gradient->Clone() : nullptr);
    c->m_fillMode = m_fillMode;
    c->SetPenRescale(GetPenRescale());
    c->m_engraveDepth = m_engraveDepth;
    c->m_engravePasses = m_engravePasses;
    c->m_effectParams = m_effectParams;
    c->m_locked = m_locked;
    // The caller owns the new circle; it carries the document pointer but is not added to the
    // document here.
    return c;
}

void ECircle::CopyFrom(SElem* other)
{
    if (!other || !other->IsCircle()) return;
    // The cast relies on the IsCircle test above, so a class that is not an ECircle must not
    // answer 1 there.
    auto* o = static_cast<ECircle*>(other);
    Select(0);
    m_stepNumber = 0;
    m_labelId = 0;
    m_document = o->m_document;
    m_version = o->m_version;
    CRect b;
    o->SElem::GetBounds(&b, 0);
    SetBounds(b);
    m_erased = o->m_erased;
    m_closed = o->m_closed;
    m_pen = o->m_pen;
    m_brush = o->m_brush;
    // Copied after the bounds, which alone do not tell a pie from a full circle.
    m_startPoint = o->m_startPoint;
    m_endPoint = o->m_endPoint;
    m_direction = o->m_direction;
    SetLineCap(o->GetLineCap());
    SetLineJoin(o->GetLineJoin());
    SetMiterLimit(o->GetMiterLimit());
    m_gradientRect = o->m_gradientRect;
    m_ownGradientRect = o->m_ownGradientRect;
    SetGradient(o->m_gradient ? o->m_gradient->Clone() : nullptr);
    m_fillMode = o->m_fillMode;
    m_engraveDepth = o->m_engraveDepth;
    m_engravePasses = o->m_engravePasses;
    m_effectParams = o->m_effectParams;
    m_locked = o->m_locked;
}
