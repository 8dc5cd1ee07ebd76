// CShadow: data, records, information lines, bounds, hit tests, selection,
// node editing, transformations, style forwarding and copies.

#include "elements/shapes/shadow.h"

#include <cstring>
#include <memory>

#include "color/block_io.h"
#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/format_level.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/path_form.h"
#include "elements/shapes/shape_io.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/file.h"

// Keeps an owned copy of an element together with an offset, and derives the shadow rectangle and
// the overall bounds from those two. Edits are forwarded to the source copy, and the geometry
// methods then call RecalcBounds, which overwrites m_shadowRect, so the offset and not the
// rectangle is what has to be changed. Selection has two independent parts, the shadow's own flag
// and the source's, and Move reads both to decide whether a drag shifts the pair or just the
// offset. Both storage formats end with the source, and their readers must follow the writers'
// order exactly.
IMPLEMENT_SERIAL(CShadow, EShape, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// The images are opaque records in the stored block: written as zeros.
constexpr int kImageRecordSize = 164;

// Normalised because IsRectEmpty counts a rectangle with swapped edges as empty, and Inert would
// then suppress the drawing.
CRect Displaced(const CRect& b, int dx, int dy)
{
    CRect r = b;
    r.OffsetRect(dx, dy);
    r.NormalizeRect();
    return r;
}

}  // namespace

// The static lives in the function, so one callback serves all shadows. It is returned by
// reference so that a dialog can install or clear it by assignment; Move tests it before calling.
std::function<void(double, double)>& CShadow::OpenShadowDialog()
{
    static std::function<void(double, double)> dialog;
    return dialog;
}

CShadow::CShadow() { ClearBounds(); }

// Works on a clone, so the caller's element is neither kept nor changed. With a source spanning 0
// to 2000 and an offset of 500, the shadow spans 500 to 2500 and the bounds 0 to 2500. A null
// source leaves the default offset and colour with cleared bounds.
CShadow::CShadow(SElem* source, int offsetX, int offsetY, COLORREF color)
{
    m_renderScaleX = m_renderScaleY = 1.0;
    if (!source) {
        ClearBounds();
        return;
    }
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_shadowColor = color;
    m_shadowRect = Displaced(BoundsOf(source, 0), offsetX, offsetY);
    m_source = source->Clone();
    if (m_source) SetBounds(UnionRects(BoundsOf(m_source, 0), m_shadowRect));
}

CShadow::~CShadow() { delete m_source; }

// Also decides what Serialize accepts as a stored source; null counts as unsupported.
BOOL CShadow::IsSupportedSource(SElem* e)
{
    if (!e) return 0;
    return (e->IsEllipse() || e->IsCircle() || e->IsPath() || e->IsBitmap() || e->IsTextLine() || e->IsPicture() ||
            e->IsDimensionLines())
               ? 1
               : 0;
}

BOOL CShadow::HasSupportedSource() const { return IsSupportedSource(m_source); }

// The drawing methods return early on this. A shadow rectangle of zero width or height counts as
// empty too.
bool CShadow::Inert() const { return !m_source || m_shadowRect.IsRectEmpty() || !HasSupportedSource(); }

// This is the amount to subtract from white to get the shadow colour: a channel of 125 gives 130,
// and 255 - 130 is 125 again.
COLORREF CShadow::ComplementColor() const
{
    return RGB(255 - GetRValue(m_shadowColor), 255 - GetGValue(m_shadowColor), 255 - GetBValue(m_shadowColor));
}

// A shape source receives its own clone of the gradient, so the caller keeps the one passed in.
// The qualified EShape call bypasses any override in the source's class. A bitmap source is left
// alone.
void CShadow::SetGradient(const SGradient* gradient)
{
    if (!m_source || !gradient || m_source->IsBitmap()) return;
    if (auto* shape = dynamic_cast<EShape*>(m_source)) {
        shape->EShape::SetGradient(gradient->Clone());
        shape->m_fillMode = 1;
    } else if (m_source->IsPicture()) {
        if (ElemPictureService* svc = GetElemPictureService()) svc->SetGradient(m_source, gradient);
    }
}

// ---------------------------------------------------------------------------
// Archive record

void CShadow::Serialize(CArchive& ar)
{
    // The global level gates both directions: below 100 nothing is written or read here, not even
    // the base class part.
    if (g_formatLevel < 100) return;
    EShape::Serialize(ar);
    const bool storing = ar.IsStoring();
    // Storing goes by the level being written, loading by the element's own m_formatLevel, looked
    // up after the base call.
    const int level = storing ? g_formatLevel : m_formatLevel;
    if (!IsLevel100To107(level)) return;
    if (storing) {
        // The Get macros yield single bytes, so the colour takes three bytes here, whereas the
        // attribute block stores it as one int. The extraction below must keep this order and
        // these types.
        ar << m_offsetX << m_offsetY << m_renderScaleX << m_renderScaleY << GetRValue(m_shadowColor)
           << GetGValue(m_shadowColor) << GetBValue(m_shadowColor);
        ar << static_cast<int>(m_shadowRect.left) << static_cast<int>(m_shadowRect.top)
           << static_cast<int>(m_shadowRect.right) << static_cast<int>(m_shadowRect.bottom);
        ar.WriteObject(m_source);
        return;
    }
    // Everything is read into locals and assigned only once the source has been accepted, so an
    // exception on the way leaves these members and the old source untouched.
    int ox = 0, oy = 0;
    double sx = 0, sy = 0;
    BYTE r = 0, g = 0, b = 0;
    int l = 0, bo = 0, ri = 0, t = 0;
    ar >> ox >> oy >> sx >> sy >> r >> g >> b >> l >> bo >> ri >> t;
    CObject* object = ar.ReadOwnedObject(nullptr);
    auto* source = dynamic_cast<SElem*>(object);
    // A null object is accepted and gives a shadow without a source. Anything else must be a
    // supported element; it has no owner yet, so it is deleted before the throw.
    if (object && (!source || !IsSupportedSource(source))) {
        delete object;
        AfxThrowArchiveException(CArchiveException::badClass);
    }
    m_offsetX = ox;
    m_offsetY = oy;
    m_renderScaleX = sx;
    m_renderScaleY = sy;
    m_shadowColor = RGB(r, g, b);
    m_shadowRect = CRect(l, bo, ri, t);
    m_shadowRect.NormalizeRect();
    delete m_source;
    m_source = source;
}

// ---------------------------------------------------------------------------
// Attribute block

void CShadow::WriteAttributeBlock(CFile* file, int flag)
{
    // The base class writes its blocks first, and ReadAttributeBlock calls the base reader first
    // to match. The end mark is written even when the level is too low for a body.
    EShape::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    if (level < 100) {
        w.EndBlock();
        return;
    }
    w.BeginBlock(level);
    if (IsLevel100To107(level)) {
        const BYTE zeros[kImageRecordSize] = {};
        // Two records of 164 bytes, 328 in all, which the reader takes in one go and drops.
        w.Raw(zeros, kImageRecordSize);
        w.Raw(zeros, kImageRecordSize);
        w.Double(m_renderScaleX);
        w.Double(m_renderScaleY);
        w.Int(m_offsetX);
        w.Int(m_offsetY);
        w.Int(static_cast<int>(m_shadowColor));
        w.Int(m_shadowRect.left);
        w.Int(m_shadowRect.top);
        w.Int(m_shadowRect.right);
        w.Int(m_shadowRect.bottom);
        w.Raw(zeros, 4);
        // Without a source nothing follows the spare bytes, so the end mark comes next; the reader
        // relies on that to tell the two cases apart. The kind code goes first because the reader
        // must create the element before it can read its blocks.
        if (m_source) {
            w.Int(KindCode(m_source));
            m_source->WriteAttributeBlock(file, flag);
        }
    }
    w.EndBlock();
}

void CShadow::ReadAttributeBlock(CFile* file, int* count)
{
    EShape::ReadAttributeBlock(file, count);
    BlockReader r(file);
    while (r.NextBlock()) {
        // Blocks of other levels are passed over, so they leave the members as they are.
        if (!IsLevel100To107(r.Level())) {
            r.SkipBlockBody();
            continue;
        }
        BYTE images[2 * kImageRecordSize];
        r.Raw(images, sizeof images);
        // Declarators in one declaration are evaluated left to right, so the reads follow the file
        // order. As arguments of a single call their order would not be guaranteed.
        const double sx = r.Double(), sy = r.Double();
        const int ox = r.Int(), oy = r.Int();
        const COLORREF colour = static_cast<COLORREF>(r.Int());
        CRect rect;
        rect.left = r.Int();
        rect.top = r.Int();
        rect.right = r.Int();
        rect.bottom = r.Int();
        BYTE spare[4];
        r.Raw(spare, 4);
        m_renderScaleX = sx;
        m_renderScaleY = sy;
        m_offsetX = ox;
        m_offsetY = oy;
        m_shadowColor = colour;
        m_shadowRect = rect;
        // Both images were made for the data being replaced.
        m_captureImage.Free();
        m_shadowImage.Free();
        delete m_source;
        // Cleared at once because the reads below can throw, and the destructor would otherwise
        // delete the old source a second time.
        m_source = nullptr;
        // A block without a source ends here; otherwise a kind code (0 to 6,
        // never the end mark) and the source's own blocks follow.
        char mark[3];
        r.Raw(mark, 3);
        // These three bytes were the end mark itself, so the loop must stop here; another
        // NextBlock would read beyond this element's data.
        if (std::memcmp(mark, "FIN", 3) == 0) break;
        BYTE last = 0;
        r.Raw(&last, 1);
        int code = 0;
        // The three bytes already taken are the start of the code. A stored 2 arrives as 02 00 00
        // on a little-endian machine, does not match the mark, and the fourth byte completes the
        // int.
        const BYTE raw[4] = {static_cast<BYTE>(mark[0]), static_cast<BYTE>(mark[1]), static_cast<BYTE>(mark[2]),
                             last};
        std::memcpy(&code, raw, 4);
        // kKindOther stands for dimension lines here, so that class is created directly instead of
        // through CreateByKind.
        SElem* source = code == kKindOther ? new CLignesCotes() : CreateByKind(code);
        if (!source) AfxThrowArchiveException(CArchiveException::badClass);
        // The new source is not a member until it has been read completely, so a failure must
        // delete it here before passing the exception on.
        try {
            source->ReadAttributeBlock(file, count);
        } catch (...) {
            delete source;
            throw;
        }
        m_source = source;
    }
    if (count) *count = r.LastCount();
}

// ---------------------------------------------------------------------------
// Information lines

void CShadow::Describe(ElemView* view, std::vector<CString>* lines)
{
    lines->push_back(ElemString(2551));
    SElem::Describe(view, lines);
    CString colour = ElemString(2837);
    // The palette window supplies a name for the colour while it is open; otherwise the channels
    // are listed, as in "125, 125, 125".
    if (ElemColorNames* palette = GetOpenPaletteWindow()) {
        colour += palette->GetColorName(m_shadowColor);
    } else {
        CString text;
        text.Format("%d, %d, %d", GetRValue(m_shadowColor), GetGValue(m_shadowColor), GetBValue(m_shadowColor));
        colour += text;
    }
    lines->push_back(colour);
    if (!m_source) return;
    // The angle is not stored: it is taken from the centre of the source to the centre of the
    // shadow rectangle.
    const CRect sb = BoundsOf(m_source, 0);
    const double angle = SCalcul::RadToDeg(
        SCalcul::GetVectorAngle(CenterX(sb), CenterY(sb), CenterX(m_shadowRect), CenterY(m_shadowRect)));
    CString line = ElemString(2690);
    line += " ";
    CString number;
    SCalcul::FormatDecimals(number, angle, DisplayDecimals);
    line += number;
    lines->push_back(line);
}

// ---------------------------------------------------------------------------
// Bounds

void CShadow::RecalcBounds(int)
{
    // Recomputes the source first, then the shadow rectangle from it, then the union, since each
    // step uses the one before. Call it after any change to the source's geometry or the offset.
    // The argument is ignored.
    if (!m_source) return;
    m_source->RecalcBounds(1);
    const CRect sb = BoundsOf(m_source, 0);
    m_shadowRect = Displaced(sb, m_offsetX, m_offsetY);
    SetBounds(UnionRects(sb, m_shadowRect));
}

// ---------------------------------------------------------------------------
// Hit tests

SElem* CShadow::OffsetCopy()
{
    // Moves the clone from its own centre to that centre plus the offset. The caller owns the
    // result, which is null without a source.
    SElem* copy = m_source ? m_source->Clone() : nullptr;
    if (!copy) return nullptr;
    const CRect b = BoundsOf(copy, 0);
    copy->Move(CenterX(b), CenterY(b), CenterX(b) + m_offsetX, CenterY(b) + m_offsetY);
    return copy;
}

// The source is tried first because testing the shadow costs a complete clone, deleted again on
// return.
BOOL CShadow::HitTest(ElemView* view, int x, int y, int)
{
    if (!m_source) return 0;
    if (m_source->HitTest(view, x, y, 0)) return 1;
    std::unique_ptr<SElem> copy(OffsetCopy());
    return copy ? copy->HitTest(view, x, y, 0) : 0;
}

BOOL CShadow::ContainsPoint(ElemView* view, int x, int y)
{
    if (!m_source) return 0;
    if (m_source->ContainsPoint(view, x, y)) return 1;
    std::unique_ptr<SElem> copy(OffsetCopy());
    return copy ? copy->ContainsPoint(view, x, y) : 0;
}

// The caller's rectangle is not used: the source and the displaced copy both get an empty one.
BOOL CShadow::NodeOperation(ElemView* view, int x, int y, CRect)
{
    if (!m_source) return 0;
    if (m_source->NodeOperation(view, x, y, CRect())) return 1;
    std::unique_ptr<SElem> copy(OffsetCopy());
    return copy ? copy->NodeOperation(view, x, y, CRect()) : 0;
}

// ---------------------------------------------------------------------------
// Selection

void CShadow::Select(BOOL select)
{
    // Sets both flags together. Code that wants the shadow selected without its source calls
    // SElem::Select instead.
    if (m_source) m_source->Select(select);
    SElem::Select(select);
}

void CShadow::Deselect() { Select(0); }

BOOL CShadow::SelectIfHit(ElemView* view, int x, int y, int)
{
    // Clearing both flags first matters: when the point hits just the shadow, the source can stay
    // unselected while the shadow is selected, the state in which Move drags the offset. A
    // successful HitTest also guarantees that m_source is not null.
    Select(0);
    if (!HitTest(view, x, y, 0)) return 0;
    m_source->SelectIfHit(view, x, y, 0);
    SElem::Select(1);
    return 1;
}

BOOL CShadow::SelectIfInside(ElemView* view, CRect rect)
{
    if (!m_source || !view) return 0;
    rect.NormalizeRect();
    // Two opposite corners are enough for upright rectangles. They are converted to device pixels
    // because the selection rectangle is in those units.
    auto inside = [&](const CRect& r) {
        const CPoint a = view->DocToDev(ElemLeft(r), ElemBottom(r));
        const CPoint b = view->DocToDev(ElemRight(r), ElemTop(r));
        return rect.PtInRect(a) && rect.PtInRect(b);
    };
    // Enclosing the whole or the source selects both. Enclosing just the shadow, tested next,
    // selects the shadow alone, so a following Move changes the offset.
    if (inside(m_bounds) || inside(BoundsOf(m_source, 0))) {
        Select(1);
        return 1;
    }
    if (inside(m_shadowRect)) {
        SElem::Select(1);
        m_source->Select(0);
        return 1;
    }
    Select(0);
    return 0;
}

// ---------------------------------------------------------------------------
// Geometry

void CShadow::Move(int fromX, int fromY, int toX, int toY)
{
    if (!m_source) return;
    // A selected source, or printing in progress, moves the pair: the source moves and the shadow
    // follows at the same offset.
    if (m_source->IsSelected() || PrintingInProgress) {
        m_source->Move(fromX, fromY, toX, toY);
    } else if (m_selected) {
        // Just the shadow is selected, so the source stays put. Dragging from 200 to 500 turns an
        // offset of 1000 into 1300.
        m_offsetX += toX - fromX;
        m_offsetY += toY - fromY;
        if (auto& dialog = OpenShadowDialog()) {
            const CRect sb = BoundsOf(m_source, 0);
            const double ax = CenterX(sb), ay = CenterY(sb);
            // m_shadowRect still holds the place before this drag until RecalcBounds runs below,
            // so the step is added by hand.
            const double bx = CenterX(m_shadowRect) + (toX - fromX), by = CenterY(m_shadowRect) + (toY - fromY);
            dialog(SCalcul::RadToDeg(SCalcul::GetVectorAngle(ax, ay, bx, by)), SCalcul::DistanceD(ax, ay, bx, by));
        }
    } else {
        m_source->Move(fromX, fromY, toX, toY);
    }
    RecalcBounds(1);
}

void CShadow::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    if (!m_source) return;
    m_shadowImage.Free();
    m_source->Scale(x0, y0, factor, scalePen);
    // The offset scales with the source to keep the proportions. The cast drops the fraction
    // towards zero: 15 * 0.5 becomes 7, and -15 * 0.5 becomes -7.
    m_offsetX = static_cast<int>(m_offsetX * factor);
    m_offsetY = static_cast<int>(m_offsetY * factor);
    RecalcBounds(1);
}

void CShadow::SetScaledBounds(int left, int bottom, int, int, double sx, double sy, BOOL flag)
{
    if (!m_source) return;
    m_shadowImage.Free();
    // The requested rectangle is for source and shadow together, so the source gets its share of
    // it. With B from 0 to 3000, S from 0 to 2000, an offset of 1000, left 100 and sx 0.5, the
    // source goes to 100 to 1100, the offset to 500, and the new bounds run from 100 to 1600. Both
    // rectangles must be taken before the source changes.
    CRect B;
    SElem::GetBounds(&B, 0);
    const CRect S = BoundsOf(m_source, 0);
    m_source->SetScaledBounds(left + static_cast<int>((ElemLeft(S) - ElemLeft(B)) * sx),
                              bottom + static_cast<int>((ElemBottom(S) - ElemBottom(B)) * sy),
                              left + static_cast<int>((ElemRight(S) - ElemLeft(B)) * sx),
                              bottom + static_cast<int>((ElemTop(S) - ElemBottom(B)) * sy), sx, sy, flag);
    m_offsetX = static_cast<int>(m_offsetX * sx);
    m_offsetY = static_cast<int>(m_offsetY * sy);
    RecalcBounds(1);
}

void CShadow::ReplaceSourceByOutline()
{
    // The caller must have checked m_source. If no outline can be made the old source stays;
    // otherwise its selection flag is carried over before it is deleted.
    EPath* outline = PathFormInStyle(m_source, PathForm::curves);
    if (!outline) return;
    outline->Select(m_source->IsSelected());
    delete m_source;
    m_source = outline;
}

void CShadow::Transform(int referenceY, int a, double slantAngle, int, int)
{
    if (!m_source) return;
    m_shadowImage.Free();
    // A slant would not leave an ellipse or circle upright, so they become paths first. The offset
    // is not transformed, and the shadow keeps falling in the same direction.
    if (m_source->IsEllipse() || m_source->IsCircle()) ReplaceSourceByOutline();
    m_source->Transform(referenceY, a, slantAngle, -1, -1);
    RecalcBounds(1);
}

void CShadow::Mirror(int x1, int y1, int x2, int y2, int dx, int dy)
{
    if (!m_source) return;
    m_shadowImage.Free();
    // Just the source is mirrored; with the offset unchanged, the shadow stays on the same side of
    // it.
    m_source->Mirror(x1, y1, x2, y2, dx, dy);
    RecalcBounds(1);
}

void CShadow::Rotate(int cx, int cy, double angle)
{
    if (!m_source) return;
    m_shadowImage.Free();
    // A circle is unchanged in shape by rotation, so unlike in Transform just the ellipse is
    // converted.
    if (m_source->IsEllipse()) ReplaceSourceByOutline();
    m_source->Rotate(cx, cy, angle);
    RecalcBounds(1);
}

void CShadow::ConvertArcsToBeziers()
{
    if (m_source) m_source->ConvertArcsToBeziers();
}

// ---------------------------------------------------------------------------
// Node editing

BOOL CShadow::FindNodeInRect(ElemView* view, CRect rect)
{
    // Nodes belong to the source alone; the node methods below pass straight through to it.
    return m_source ? m_source->FindNodeInRect(view, rect) : 0;
}

BOOL CShadow::HitNode(ElemView* view, int x, int y, BYTE flag)
{
    return m_source ? m_source->HitNode(view, x, y, flag) : 0;
}

void CShadow::DragNodePreview(ElemView* view, CDC* dc, int x, int y)
{
    if (m_source) m_source->DragNodePreview(view, dc, x, y);
}

void CShadow::CloseNodes()
{
    if (m_source) m_source->CloseNodes();
}

void CShadow::DrawNodeDrag(ElemView* view, CDC* dc, int a, int b, int c, int d)
{
    if (m_source) m_source->DrawNodeDrag(view, dc, a, b, c, d);
}

namespace {

// The old area has to be captured before the edit, and the new one after RecalcBounds, so that
// their union repaints both what was uncovered and what is now covered. The rendered image no
// longer fits the edited outline and is released. Without a view the edit still runs, just without
// repainting.
template <class Edit>
void EditWithRepaint(CShadow* s, ElemView* view, Edit edit)
{
    CRect before;
    if (view) {
        before = DeviceRect(view, s->m_bounds);
        before.InflateRect(1000, 1000);
        before.NormalizeRect();
    }
    edit();
    s->RecalcBounds(1);
    s->ReleaseShadowImage();
    if (view) {
        CRect after = DeviceRect(view, s->m_bounds);
        CRect u;
        u.UnionRect(before, after);
        view->InvalidateArea(&u, 1);
    }
}

}  // namespace

void CShadow::DragNode(ElemView* view, int x, int y)
{
    if (!m_source) return;
    EditWithRepaint(this, view, [&] { m_source->DragNode(view, x, y); });
}

void CShadow::DropNode(ElemView* view, int x, int y, int a, int b)
{
    if (!m_source) return;
    EditWithRepaint(this, view, [&] { m_source->DropNode(view, x, y, a, b); });
}

// The overrides from here to TrimSelectedEnds do nothing, so these node operations have no effect
// on a shadow or its source.
void CShadow::SelectNodesInRect(ElemView*, CRect, BOOL) {}
void CShadow::DrawSelectedNodes(ElemView*, CDC*) {}
BOOL CShadow::HitNodeHandle(ElemView*, int, int, int) { return 0; }
void CShadow::ClearNodeSelection() {}
void CShadow::DrawNodeEdit(ElemView*, int, int, CDC*, BOOL) {}
void CShadow::NodeEditCommand(ElemView*) {}
void CShadow::TrimSelectedEnds(ElemView*, double) {}

// ---------------------------------------------------------------------------
// Style forwarding

void CShadow::SetMiterLimit(float limit)
{
    if (m_source) m_source->SetMiterLimit(limit);
}

float CShadow::GetMiterLimit()
{
    // Repairs an out-of-range value in the member itself: -3 is replaced by 1 and stays so for
    // later calls.
    if (m_miterLimit < 0.0f || m_miterLimit > 25000.0f) m_miterLimit = 1.0f;
    return m_miterLimit;
}

void CShadow::SetLineCap(int cap)
{
    if (m_source) m_source->SetLineCap(cap);
}

int CShadow::GetLineCap() { return m_source ? m_source->GetLineCap() : SElem::GetLineCap(); }

void CShadow::SetLineJoin(int join)
{
    if (m_source) m_source->SetLineJoin(join);
}

int CShadow::GetLineJoin() { return m_source ? m_source->GetLineJoin() : SElem::GetLineJoin(); }

void CShadow::SetRuntimeSchema(UINT schema)
{
    SElem::SetRuntimeSchema(schema);
    if (m_source) m_source->SetRuntimeSchema(schema);
}

BOOL CShadow::HasNoPen() { return m_source ? m_source->HasNoPen() : 0; }
BOOL CShadow::HasNoFill() { return m_source ? m_source->HasNoFill() : 0; }

// The style setters reach the source and leave m_shadowColor alone, so recolouring the element
// does not recolour its shadow.
void CShadow::SetBrushColor(COLORREF c, int a)
{
    if (m_source) m_source->SetBrushColor(c, a);
}
void CShadow::SetPenColor(COLORREF c, int a)
{
    if (m_source) m_source->SetPenColor(c, a);
}
void CShadow::SetBrushStyle(int s, int a)
{
    if (m_source) m_source->SetBrushStyle(s, a);
}
void CShadow::SetPenStyle(int s, int a)
{
    if (m_source) m_source->SetPenStyle(s, a);
}
void CShadow::SetBrushHatch(int h, int a)
{
    if (m_source) m_source->SetBrushHatch(h, a);
}
void CShadow::SetPenWidth(int w, int a)
{
    if (m_source) m_source->SetPenWidth(w, a);
}

COLORREF CShadow::GetPenColor() { return m_source ? m_source->GetPenColor() : SElem::GetPenColor(); }
COLORREF CShadow::GetBrushColor() { return m_source ? m_source->GetBrushColor() : SElem::GetBrushColor(); }
int CShadow::GetBrushStyle() { return m_source ? m_source->GetBrushStyle() : 0; }
int CShadow::GetPenStyle() { return m_source ? m_source->GetPenStyle() : 0; }
int CShadow::GetPenWidth() { return m_source ? m_source->GetPenWidth() : SElem::GetPenWidth(); }

// A shadow writes nothing to AI or EPS output, and neither is its source written from here.
void CShadow::WriteAI(ElemTextOutput*, void*) {}
void CShadow::WriteEPS(ElemTextOutput*, int) {}

// Just the source's contours go to the cutter; the shadow itself adds none.
void CShadow::SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job)
{
    if (m_source) m_source->SendToCutter(info, pass, flags, job);
}

// ---------------------------------------------------------------------------
// Copies

SElem* CShadow::Clone()
{
    auto* c = new CShadow;
    c->m_offsetX = m_offsetX;
    c->m_offsetY = m_offsetY;
    c->m_shadowColor = m_shadowColor;
    c->m_shadowRect = m_shadowRect;
    c->m_renderScaleX = m_renderScaleX;
    c->m_renderScaleY = m_renderScaleY;
    c->m_source = m_source ? m_source->Clone() : nullptr;
    // The rendered image is copied, but the capture image is not, as the drawing code fills and
    // frees it within each pass.
    if (m_shadowImage.IsAllocated())
        m_shadowImage.CopyRect(c->m_shadowImage, CRect(0, 0, m_shadowImage.Width(), m_shadowImage.Height()));
    // Called after the source has been cloned, so that its copy is deselected too.
    c->Select(0);
    c->m_document = m_document;
    c->m_closed = m_closed;
    c->m_version = m_version;
    c->m_erased = m_erased;
    // Label and step number are not inherited: the copy starts with 0 for both.
    c->m_labelId = 0;
    c->m_stepNumber = 0;
    c->m_gradientRect = m_gradientRect;
    c->m_ownGradientRect = m_ownGradientRect;
    c->m_reserved[0] = m_reserved[0];
    c->m_reserved[1] = m_reserved[1];
    // m_bounds was not copied, so it is rebuilt here from the cloned source and the offset.
    c->RecalcBounds(1);
    return c;
}

void CShadow::CopyFrom(SElem* other)
{
    // The kind check is what makes the static_cast below valid; null or another kind leaves this
    // element unchanged.
    if (!other || !other->IsShadow()) return;
    auto* o = static_cast<CShadow*>(other);
    delete m_source;
    m_source = o->m_source ? o->m_source->Clone() : nullptr;
    // Both old images are freed even if the other shadow has no rendered image to copy, so none
    // from the previous source survives.
    m_captureImage.Free();
    m_shadowImage.Free();
    if (o->m_shadowImage.IsAllocated())
        o->m_shadowImage.CopyRect(m_shadowImage, CRect(0, 0, o->m_shadowImage.Width(), o->m_shadowImage.Height()));
    m_offsetX = o->m_offsetX;
    m_offsetY = o->m_offsetY;
    m_shadowColor = o->m_shadowColor;
    m_shadowRect = o->m_shadowRect;
    m_renderScaleX = o->m_renderScaleX;
    m_renderScaleY = o->m_renderScaleY;
    Select(0);
    m_document = o->m_document;
    m_closed = o->m_closed;
    m_version = o->m_version;
    m_erased = o->m_erased;
    m_labelId = 0;
    m_stepNumber = 0;
    m_gradientRect = o->m_gradientRect;
    m_ownGradientRect = o->m_ownGradientRect;
    m_reserved[0] = o->m_reserved[0];
    m_reserved[1] = o->m_reserved[1];
    RecalcBounds(1);
}
