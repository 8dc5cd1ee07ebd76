/*
 * Carries shape data to and from archives and attribute blocks, and supplies the path, rectangle
 * and element factories that shapes share. Each write helper has a reader that takes the values in
 * the same order, so the two must change together. Readers check ranges and lengths before using a
 * value and throw an archive exception on bad data. Factories return new elements that the caller
 * owns.
 */
#include "elements/shapes/shape_io.h"

#include <cmath>

#include "elements/format_level.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/file.h"

namespace shapes {

int InchesToUnits(double inches)
{
    const double units = inches * kDocUnitsPerInch;
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    // The check comes before the conversion because an out-of-range double has no defined int
    // value.
    if (!(units >= -2147483648.0 && units <= 2147483647.0))
        AfxThrowArchiveException(CArchiveException::genericException);
    return StoredUnitsToInt(units);
}

void WriteInchPoint(CArchive& ar, CPoint p)
{
    ar << p.x / kDocUnitsPerInch << p.y / kDocUnitsPerInch;
}

CPoint ReadInchPoint(CArchive& ar)
{
    double x = 0, y = 0;
    ar >> x >> y;
    return CPoint(InchesToUnits(x), InchesToUnits(y));
}

void WriteEffectParams(CArchive& ar, const SEffectParams& p)
{
    for (double v : p.first) ar << v;
    ar << static_cast<int>(p.flag ? 1 : 0);
    for (double v : p.second) ar << v;
}

SEffectParams ReadEffectParams(CArchive& ar)
{
    SEffectParams p;
    for (double& v : p.first) ar >> v;
    int flag = 0;
    ar >> flag;
    // Any nonzero stored value becomes 1, so a 7 in the archive is written back as 1.
    p.flag = flag != 0 ? 1 : 0;
    for (double& v : p.second) ar >> v;
    return p;
}

CString ReadCountedString(BlockReader& r)
{
    const int n = r.Int();
    // Checked before the buffer is sized, so a damaged count cannot ask for more memory than the
    // data left could fill.
    if (n < 0 || static_cast<std::uint64_t>(n) > r.Remaining())
        AfxThrowArchiveException(CArchiveException::endOfFile);
    CString s;
    if (n > 0) {
        char* p = s.GetBufferSetLength(n);
        r.Raw(p, static_cast<UINT>(n));
    }
    return s;
}

void WriteCountedString(BlockWriter& w, const CString& s)
{
    w.Int(s.GetLength());
    // No terminator is stored; the count alone tells the reader where the string ends.
    w.Raw(s.GetString(), static_cast<UINT>(s.GetLength()));
}

void CutOwnedPath(EPath* path, CCutInfo* info, NDecoupe* job, bool checkColour)
{
    ElemCutService* cut = GetElemCutService();
    // A missing path, a missing cut service or a path without nodes is skipped silently, not
    // treated as an error.
    if (!path || !cut || path->m_kinds.empty()) return;
    if (checkColour && !LayerTakes(cut->Layer(info), path->GetPenColor())) return;
    cut->CutPath(job, path);
}

EPath* MakePath(const std::vector<int>& kinds, const std::vector<CPoint>& points, BOOL closed)
{
    auto* p = new EPath();
    p->m_kinds = kinds;
    p->m_points = points;
    p->m_closed = closed;
    // Must follow the node assignments, since the bounds are derived from them.
    p->RecalcBounds(1);
    return p;
}

EPath* MakePolylinePath(const std::vector<CPoint>& points, BOOL closed)
{
    std::vector<int> kinds(points.size(), kNodeLine);
    // Three points give move, line, line. The guard lets an empty list through, which yields a
    // path without nodes.
    if (!kinds.empty()) kinds[0] = kNodeMove;
    return MakePath(kinds, points, closed);
}

CRect DeviceRect(ElemView* view, const CRect& r)
{
    CRect d = view->DocToDevRect(ElemLeft(r), ElemBottom(r), ElemRight(r), ElemTop(r));
    d.NormalizeRect();
    return d;
}

bool RectsMeet(const CRect& a, const CRect& b)
{
    CRect na = a, nb = b;
    na.NormalizeRect();
    nb.NormalizeRect();
    // The comparisons are strict, so rectangles that only touch do not meet: 0 to 10 and 10 to 20
    // give false.
    return na.left < nb.right && nb.left < na.right && na.top < nb.bottom && nb.top < na.bottom;
}

CRect UnionRects(const CRect& a, const CRect& b)
{
    // If both are empty, b is returned with its coordinates intact.
    if (a.IsRectEmpty()) return b;
    if (b.IsRectEmpty()) return a;
    CRect u;
    u.UnionRect(a, b);
    return u;
}

CRect BoundsOf(SElem* e, BOOL withPen)
{
    CRect r;
    e->GetBounds(&r, withPen);
    return r;
}

// The first test that holds decides, so an element answering to both circle and ellipse gets the
// circle code. Null gives kKindOther, which CreateByKind turns back into null.
int KindCode(SElem* e)
{
    if (!e) return kKindOther;
    if (e->IsBitmap()) return kKindBitmap;
    if (e->IsTextLine()) return kKindText;
    if (e->IsPath()) return kKindPath;
    if (e->IsCircle()) return kKindCircle;
    if (e->IsEllipse()) return kKindEllipse;
    if (e->IsPicture()) return kKindPicture;
    return kKindOther;
}

SElem* CreateElementByName(const char* name)
{
    CRuntimeClass* cls = CRuntimeClass::FromName(name);
    // The derivation test is what makes the static_cast below valid.
    if (!cls || !cls->IsDerivedFrom(RUNTIME_CLASS(SElem))) return nullptr;
    return static_cast<SElem*>(cls->CreateObject());
}

SElem* CreateByKind(int code)
{
    switch (code) {
    case kKindBitmap: return CreateElementByName("EBitmap");
    case kKindText: return CreateElementByName("ETextLine");
    case kKindPath: return new EPath();
    case kKindCircle: return new ECircle();
    case kKindEllipse: return new EEllipse();
    case kKindPicture: return CreateElementByName("EPicture");
    default: return nullptr;
    }
}

}  // namespace shapes
