// CLignesCotes: construction, creation, label font, geometric operations,
// hit test, information lines, style forwarding and copies.

#include "elements/shapes/dimension.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/shapes/shape_io.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/paths.h"
#include "platform/profile.h"

// Keeps a dimension, linear or angular, as a handful of points that stay as first set, plus one
// matrix that gathers each later move, scaling, mirroring and rotation. The hit test and the arc
// run the points through that matrix to find their present place. The label is a text element of
// its own, owned by the dimension; it does not follow the matrix, so each operation is passed on
// to it as well, and the bounds are recalculated last. Colours and styles are passed to the label
// too.
IMPLEMENT_SERIAL(CLignesCotes, SElem, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// The dimension tool's snap tolerance in pixels ("Snap Tol").
int SnapTolerancePixels()
{
    // The cast keeps the low eight bits, so the result lies in 0 to 255: a stored 300 counts as
    // 44.
    return static_cast<int>(static_cast<BYTE>(GetProfileInt("Preference", "Snap Tol", 5)));
}

// The part of a font name after its last folder separator.
CString FileNamePart(const CString& name)
{
    // A missing separator gives -1, so the larger position is the last one of either kind: "a\b/c"
    // is cut at 3 and gives "c", and a bare name comes back whole.
    const int cut = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    return cut < 0 ? name : name.Mid(cut + 1);
}

}  // namespace

std::filesystem::path& DimensionFontFolder()
{
    // Built on the first call and handed out by reference, so a caller can point all later users
    // to another folder.
    static std::filesystem::path folder = std::filesystem::path(UserDataDir()) / "VLM";
    return folder;
}

CLignesCotes::CLignesCotes()
{
    m_matrix.SetIdentity();
    m_logFont.lfHeight = 3000;
    m_logFont.lfWidth = 3000;
    m_logFont.lfWeight = 400;
    m_logFont.lfOutPrecision = 2;
    m_logFont.lfClipPrecision = 1;
    m_logFont.lfQuality = 2;
    m_logFont.lfPitchAndFamily = 0x12;
    ClearBounds();
}

CLignesCotes::CLignesCotes(int left, int bottom, int right, int top) : CLignesCotes()
{
    SetBounds(ElemRect(left, bottom, right, top));
    m_logFont.lfOutPrecision = 0;
    m_logFont.lfClipPrecision = 0;
    m_logFont.lfQuality = 0;
    m_logFont.lfPitchAndFamily = 2;
}

CLignesCotes::~CLignesCotes()
{
    delete m_linePath;
    delete m_arcPath;
    delete m_label;
}

// ---------------------------------------------------------------------------
// Creation

void CLignesCotes::SetLinear(int lsx, int lsy, int asx, int asy, int lex, int ley, int aex, int aey, int unit,
                             int includeUnit, int decimals, int dynamicMeasure)
{
    m_dynamicMeasure = dynamicMeasure;
    m_includeUnit = includeUnit;
    m_unit = unit;
    m_anchorStart = CPoint(asx, asy);
    m_lineStart = CPoint(lsx, lsy);
    m_lineEnd = CPoint(lex, ley);
    m_anchorEnd = CPoint(aex, aey);
    m_decimals = decimals;
    // A length in document units between the ends of the line: (0, 0) to (3000, 4000) gives 5000
    // and a label at (1500, 2000). m_kind is not set here, unlike in SetAngular.
    m_measure = SCalcul::Distance(m_lineStart.x, m_lineStart.y, m_lineEnd.x, m_lineEnd.y);
    m_labelPos = CPoint((m_lineEnd.x - m_lineStart.x) / 2 + m_lineStart.x,
                        (m_lineEnd.y - m_lineStart.y) / 2 + m_lineStart.y);
    // A ruler scale is multiplied into the stored measure, so 5000 at scale 2 becomes 10000.
    // Describe tells this case by m_scale and prints the number without converting it.
    if (MagicRulerScale > 0) {
        m_scaleUnit = MagicRulerUnit;
        m_scale = MagicRulerScale;
        m_measure *= m_scale;
    }
    RecalcBounds(1);
}

void CLignesCotes::SetAngular(int vx, int vy, int lsx, int lsy, int asx, int asy, int lex, int ley, int aex,
                              int aey, int unit, int includeUnit, int decimals, int dynamicMeasure,
                              int arcDirection)
{
    m_kind = 3;
    m_dynamicMeasure = dynamicMeasure;
    m_includeUnit = includeUnit;
    m_unit = unit;
    m_anchorStart = CPoint(asx, asy);
    m_lineStart = CPoint(lsx, lsy);
    m_lineEnd = CPoint(lex, ley);
    m_anchorEnd = CPoint(aex, aey);
    m_vertex = CPoint(vx, vy);
    m_decimals = decimals;
    m_arcDirection = arcDirection;
    // The angle between the two legs is what the turn at the vertex leaves of 180 degrees: a turn
    // of 120 makes 60.
    m_measure = 180.0 - SCalcul::RadToDeg(SCalcul::GetTurnAngle(m_lineStart.x, m_lineStart.y, m_vertex.x,
                                                                 m_vertex.y, m_lineEnd.x, m_lineEnd.y));
    CPointArray arc;
    SCalcul::FlattenArcByCount(m_vertex.x, m_vertex.y, m_lineStart.x, m_lineStart.y, m_lineEnd.x, m_lineEnd.y,
                               m_arcDirection, arc, 20);
    if (!arc.empty()) {
        m_labelPos = arc[arc.size() / 2];
    } else {
        const double pi2 = 2 * 3.141592653589793;
        const double a1 = SCalcul::GetAngleInt(m_vertex.x, m_vertex.y, m_anchorStart.x, m_anchorStart.y);
        const double a2 = SCalcul::GetAngleInt(m_vertex.x, m_vertex.y, m_anchorEnd.x, m_anchorEnd.y);
        // Without arc points the label goes on the bisector of the smaller angle between the
        // anchors. b is a2 brought up to a1 or beyond: with 350 and 30 degrees, b is 390, d is 40,
        // and m is 370, brought back to 10. With 10 and 350, d is 340, so half of the other 20 is
        // added to 350.
        double b = a2;
        while (b < a1) b += pi2;
        const double d = b - a1;
        double m = d > pi2 / 2 ? a2 + (pi2 - d) / 2 : a1 + d / 2;
        while (m > pi2) m -= pi2;
        const double r = SCalcul::Distance(m_vertex.x, m_vertex.y, m_lineStart.x, m_lineStart.y);
        m_labelPos = CPoint(static_cast<int>(m_vertex.x + r * std::cos(m)), static_cast<int>(m_vertex.y + r * std::sin(m)));
    }
    RecalcBounds(1);
}

void CLignesCotes::SetLabelFont(int isTrueType, const CString& fontName, const LOGFONTA* logFont)
{
    m_isTrueType = isTrueType;
    m_fontName = fontName;
    if (logFont) std::memcpy(&m_logFont, logFont, sizeof(LOGFONTA));
    if (m_label) {
        // The text is saved before the label goes, so a label made later in the new font can have
        // it again.
        if (ElemTextService* text = GetElemTextService()) m_labelText = text->GetText(m_label);
        delete m_label;
        m_label = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Matrix

void CLignesCotes::TransformPoint(double& x, double& y) const { m_matrix.TransformPoint(x, y); }

// The new matrix acts after the gathered ones, which is why callers can hand over a shift, a
// scaling and the shift back one by one.
Matrice CLignesCotes::ComposeWithMatrix(const Matrice& t) const { return m_matrix.Multiply(t); }

namespace {

// A transformed coordinate cut toward zero, as the cast does; a damaged
// matrix (huge factors, or not numbers) gives the nearest coordinate that
// keeps the difference of two of them within an int, or 0.
int HeldCoordinate(double v)
{
    constexpr double kHeld = std::numeric_limits<int>::max() / 2;
    // Tested first, since clamp passes a NaN through and casting one to int is undefined. The
    // limit is 1073741823, so the two extremes differ by 2147483646, just within an int.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, -kHeld, kHeld));
}

}  // namespace

CPoint CLignesCotes::Transformed(CPoint p) const
{
    double x = p.x, y = p.y;
    TransformPoint(x, y);
    return CPoint(HeldCoordinate(x), HeldCoordinate(y));
}

// Only gathers the matrix, despite the name: callers recalculate the bounds once, after their last
// step and after the label has followed.
void CLignesCotes::ApplyAndRecalc(const Matrice& t) { m_matrix = ComposeWithMatrix(t); }

void CLignesCotes::Move(int fromX, int fromY, int toX, int toY)
{
    Matrice t;
    t.SetTranslation(toX - fromX, toY - fromY);
    ApplyAndRecalc(t);
    if (m_label) m_label->Move(fromX, fromY, toX, toY);
    RecalcBounds(1);
}

// Brings the fixed point to the origin, scales there and goes back: about x0 = 1000 with factor 2,
// 1500 becomes 500, 1000 and then 2000. scalePen goes to the label alone.
void CLignesCotes::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    Matrice t1, s, t2;
    t1.SetTranslation(-x0, -y0);
    s.SetScale(factor, factor);
    t2.SetTranslation(x0, y0);
    ApplyAndRecalc(t1);
    ApplyAndRecalc(s);
    ApplyAndRecalc(t2);
    if (m_label) m_label->Scale(x0, y0, factor, scalePen);
    RecalcBounds(1);
}

void CLignesCotes::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL flag)
{
    CRect b;
    SElem::GetBounds(&b, 0);
    Matrice t1, s, t2;
    // The old lower left corner goes to (left, bottom) and the size follows from sx and sy; right
    // and top reach only the label.
    t1.SetTranslation(-ElemLeft(b), -ElemBottom(b));
    s.SetScale(sx, sy);
    t2.SetTranslation(left, bottom);
    ApplyAndRecalc(t1);
    ApplyAndRecalc(s);
    ApplyAndRecalc(t2);
    if (m_label) m_label->SetScaledBounds(left, bottom, right, top, sx, sy, flag);
    RecalcBounds(1);
}

void CLignesCotes::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    // A reflection reverses the sense of travel. FlattenArc builds the arc anew from the
    // transformed points, so without this it would go the other way round the vertex.
    m_arcDirection = 1 - m_arcDirection;
    const bool vertical = x1 == x2, horizontal = y1 == y2;
    if (vertical) {
        Matrice m, t;
        m.SetMirrorX();
        // Negating x mirrors about 0, and twice the axis brings the result into place: with x1 =
        // 100 and dx = 0, 130 becomes -130 and then 70.
        t.SetTranslation(dx + 2.0 * x1, 0);
        ApplyAndRecalc(m);
        ApplyAndRecalc(t);
    }
    if (horizontal) {
        Matrice m, t;
        m.SetMirrorY();
        t.SetTranslation(0, dy + 2.0 * y1);
        ApplyAndRecalc(m);
        ApplyAndRecalc(t);
    }
    if (!vertical && !horizontal) {
        // A slanted axis: the reflection across the line through the two
        // points, then the offset.
        const double ux0 = x2 - x1, uy0 = y2 - y1, len = std::hypot(ux0, uy0);
        const double ux = ux0 / len, uy = uy0 / len;
        // Cosine and sine of twice the axis angle. An axis at 45 degrees gives a = 0 and b = 1,
        // which swaps x and y. len is not zero here, since the two points differ in both
        // coordinates.
        const double a = ux * ux - uy * uy, b = 2 * ux * uy;
        Matrice r;
        r.SetIdentity();
        r.m00 = a;
        r.m01 = b;
        r.m10 = b;
        r.m11 = -a;
        // Chosen so that the axis stays put: (x1, y1) maps to itself, then moves by dx and dy.
        r.m02 = x1 - (a * x1 + b * y1) + dx;
        r.m12 = y1 - (b * x1 - a * y1) + dy;
        ApplyAndRecalc(r);
    }
    if (m_label) m_label->Mirror(x1, y1, x2, y2, dx, dy);
    RecalcBounds(1);
}

void CLignesCotes::Rotate(int cx, int cy, double angle)
{
    Matrice t1, r, t2;
    t1.SetTranslation(-cx, -cy);
    // The angle comes in radians, while SetRotation is given degrees; the label gets the radians
    // unchanged.
    r.SetRotation(angle * 180.0 / 3.141592653589793);
    t2.SetTranslation(cx, cy);
    ApplyAndRecalc(t1);
    ApplyAndRecalc(r);
    ApplyAndRecalc(t2);
    if (m_label) m_label->Rotate(cx, cy, angle);
    RecalcBounds(1);
}

void CLignesCotes::ScaleNodes(int, int, double) {}
void CLignesCotes::Transform(int, int, double, int, int) {}

// ---------------------------------------------------------------------------
// Arc

std::vector<CPoint> CLignesCotes::FlattenArc(int n) const
{
    const CPoint s = Transformed(m_lineStart), e = Transformed(m_lineEnd), v = Transformed(m_vertex);
    CPointArray arc;
    SCalcul::FlattenArcByCount(v.x, v.y, s.x, s.y, e.x, e.y, m_arcDirection, arc, n);
    return arc;
}

// ---------------------------------------------------------------------------
// Hit test

BOOL CLignesCotes::HitTest(ElemView* view, int x, int y, int)
{
    if (!view) return 0;
    // Points are compared in device pixels, so the tolerance does not depend on the scale of the
    // view.
    auto dev = [&](CPoint p) {
        const CPoint t = Transformed(p);
        return view->DocToDev(t.x, t.y);
    };
    const CPoint as = dev(m_anchorStart), ae = dev(m_anchorEnd), ls = dev(m_lineStart), le = dev(m_lineEnd),
                 v = dev(m_vertex);
    const int tol = SnapTolerancePixels();
    auto near = [&](CPoint a, CPoint b) { return DistancePointToSegment(x, y, a.x, a.y, b.x, b.y) < tol; };
    ElemTextService* text = GetElemTextService();
    auto labelHit = [&] { return m_label && text && text->HitTestChars(m_label, view, x, y); };
    if (m_kind >= 0 && m_kind <= 2) return (near(as, ls) || near(ls, le) || near(le, ae) || labelHit()) ? 1 : 0;
    if (m_kind == 3) {
        if (near(ls, as) || near(as, v) || near(le, ae) || near(ae, v)) return 1;
        // The arc is flattened in document units and then turned into pixels. It is tested within
        // a fixed 3, not the tolerance from the settings that the legs use.
        std::vector<CPoint> arc = FlattenArc(20);
        for (CPoint& p : arc) p = view->DocToDev(p.x, p.y);
        return (IsPointNearPointArray(arc, x, y, 3) || labelHit()) ? 1 : 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Information lines

void CLignesCotes::Describe(ElemView* view, std::vector<CString>* lines)
{
    // The kind picks the string number, 2693 to 2696; a kind outside 0 to 3 adds no lines at all.
    if (m_kind < 0 || m_kind > 3) return;
    lines->push_back(ElemString(2693 + m_kind));
    lines->push_back(ElemString(m_isTrueType == 1 ? 2480 : 2481));
    const CString name = FileNamePart(m_fontName);
    CString display = name;
    if (m_isTrueType != 1) {
        const std::filesystem::path index = DimensionFontFolder() / "WinFile.NAM";
        // The index maps the font's file name to an entry whose part before the first dot is
        // shown. A missing entry falls back to the file name itself; a value without a dot leaves
        // the name empty.
        CString value = GetPrivateProfileString("FILE", name.GetString(), name.GetString(), index);
        if (value.GetLength() > 255) value = value.Left(255);
        const int dot = value.Find('.');
        display = dot < 0 ? CString() : value.Left(dot);
    }
    CString fontLine = ElemString(2650);
    fontLine += display;
    lines->push_back(fontLine);
    SElem::Describe(view, lines);
    CString number;
    if (m_kind <= 2) {
        const double v = m_scale == 0.0 ? SCalcul::DeviceToUnit(m_measure, 10000.0, m_unit) : m_measure;
        SCalcul::FormatDecimals(number, v, m_decimals);
        CString line = ElemString(2689);
        line += number;
        line += " ";
        line += SCalcul::GetUnitName(m_unit);
        lines->push_back(line);
    } else {
        SCalcul::FormatDecimals(number, m_measure, m_decimals);
        CString line = ElemString(2690);
        line += " ";
        line += number;
        line += " ";
        line += ElemString(2691);
        lines->push_back(line);
    }
}

// ---------------------------------------------------------------------------
// Style forwarding to the label

ETextLine* CLignesCotes::GetTextLine() { return reinterpret_cast<ETextLine*>(m_label); }
BOOL CLignesCotes::IsSameClassAs(SElem* other) { return other ? other->IsDimensionLines() : 0; }
BOOL CLignesCotes::HasNoPen() { return m_label ? m_label->HasNoPen() : 0; }
BOOL CLignesCotes::HasNoFill() { return m_label ? m_label->HasNoFill() : 0; }

void CLignesCotes::SetBrushColor(COLORREF c, int)
{
    // Without a label the colour is dropped, not kept for a later one.
    if (m_label) m_label->SetBrushColor(c, 0);
}
void CLignesCotes::SetPenColor(COLORREF c, int)
{
    if (m_label) m_label->SetPenColor(c, 0);
}
void CLignesCotes::SetPenStyle(int s, int)
{
    if (m_label) m_label->SetPenStyle(s, 0);
}
void CLignesCotes::SetBrushStyle(int s, int a)
{
    if (m_label) m_label->SetBrushStyle(s, a);
}
void CLignesCotes::SetPenWidth(int, int) {}

COLORREF CLignesCotes::GetPenColor()
{
    // The first character speaks for the whole label; without a label or the text service the
    // answer is 0.
    ElemTextService* text = GetElemTextService();
    return m_label && text ? text->GetCharPenColor(m_label, 0) : 0;
}

COLORREF CLignesCotes::GetBrushColor()
{
    ElemTextService* text = GetElemTextService();
    return m_label && text ? text->GetCharFillColor(m_label, 0) : 0;
}

int CLignesCotes::GetPenStyle() { return m_label ? m_label->GetPenStyle() : 0; }
int CLignesCotes::GetPenWidth() { return 1; }

// ---------------------------------------------------------------------------
// Copies

void CLignesCotes::CopyFields(const CLignesCotes& o)
{
    m_dynamicMeasure = o.m_dynamicMeasure;
    CRect b = o.m_bounds;
    b.NormalizeRect();
    SetBounds(b);
    m_arcDirection = o.m_arcDirection;
    m_labelPos = o.m_labelPos;
    m_lineStart = o.m_lineStart;
    m_lineEnd = o.m_lineEnd;
    m_anchorStart = o.m_anchorStart;
    m_anchorEnd = o.m_anchorEnd;
    m_vertex = o.m_vertex;
    m_decimals = o.m_decimals;
    m_kind = o.m_kind;
    m_includeUnit = o.m_includeUnit;
    m_unit = o.m_unit;
    m_measure = o.m_measure;
    m_matrix = o.m_matrix;
    m_textHeight = o.m_textHeight;
    m_scale = o.m_scale;
    m_scaleUnit = o.m_scaleUnit;
    // Each dimension deletes its own label, so the other's is cloned, not shared. The line and arc
    // paths are not copied, nor is m_erased, which CopyFrom takes over by itself.
    delete m_label;
    m_label = o.m_label ? o.m_label->Clone() : nullptr;
    m_isTrueType = o.m_isTrueType;
    m_fontName = o.m_fontName;
    std::memcpy(&m_logFont, &o.m_logFont, sizeof(LOGFONTA));
    m_labelText = o.m_labelText;
}

SElem* CLignesCotes::Clone()
{
    auto* c = new CLignesCotes;
    c->CopyFields(*this);
    return c;
}

void CLignesCotes::CopyFrom(SElem* other)
{
    // The type test makes the cast below valid; null or another kind of element changes nothing.
    if (!other || !other->IsDimensionLines()) return;
    CopyFields(*static_cast<CLignesCotes*>(other));
    // Undo and redo restore a dimension from its snapshot: whether it is in
    // the drawing comes back with it, as for the other elements.
    m_erased = other->m_erased;
}
