/*
 * Holds a path and two text elements as one shape and passes the element interface on to them.
 * Drawing, hit tests, selection and styles go to the path and the fitted text, which keep their
 * own selection, while the source text feeds the layout. A node drag or drop changes the path
 * first and then calls RefitText, which rebuilds the fitted characters from the source and
 * refreshes the bounds. Loading, SetParts and CopyFrom delete the old parts through DeleteParts
 * before storing new ones. A new element has no parts, so calls have to allow for null.
 */
#include "elements/shapes/superpath.h"

#include <cmath>
#include <memory>

#include "color/block_io.h"
#include "color/gradient.h"
#include "elements/format_level.h"
#include "elements/shapes/path_measure.h"
#include "elements/shapes/shape_io.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/gfx/raster_image.h"

IMPLEMENT_SERIAL(CSuperPath, EShape, 107 | VERSIONABLE_SCHEMA)

using namespace shapes;

namespace {

// Builds a text line by its class name; the caller owns it. Callers need no null test, because a
// class that cannot be created raises an archive exception here.
SElem* NewTextLine()
{
    SElem* t = CreateElementByName("ETextLine");
    if (!t) AfxThrowArchiveException(CArchiveException::badClass);
    return t;
}

}  // namespace

CSuperPath::CSuperPath() { ClearBounds(); }

CSuperPath::~CSuperPath() { DeleteParts(); }

// Sets the pointers to null after the deletes, so that the destructor or a second call finds
// nothing left to delete.
void CSuperPath::DeleteParts()
{
    delete m_pathPart;
    delete m_fittedText;
    delete m_sourceText;
    m_pathPart = nullptr;
    m_fittedText = nullptr;
    m_sourceText = nullptr;
}

// The old parts are deleted before the new ones are stored, so no argument may be a part this
// element already holds. The bounds are then rebuilt from the path and the fitted text.
void CSuperPath::SetParts(EPath* path, SElem* fittedText, SElem* sourceText)
{
    DeleteParts();
    m_pathPart = path;
    m_fittedText = fittedText;
    m_sourceText = sourceText;
    RecalcBounds(1);
}

// The list receives borrowed pointers: the parts remain owned by this element. The answer is TRUE
// even when nothing was added.
BOOL CSuperPath::CollectWeldParts(SElemList& parts)
{
    if (m_fittedText)
        parts.push_back(m_fittedText);
    if (m_pathPart)
        parts.push_back(m_pathPart);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Archive record and attribute block

void CSuperPath::Serialize(CArchive& ar)
{
    // Below level 100 nothing passes through the archive, not even the base record.
    if (g_formatLevel < 100) return;
    EShape::Serialize(ar);
    if (ar.IsStoring()) {
        if (!IsLevel100To107(g_formatLevel)) return;
        // The loading branch reads three parts without any flag in front of them, so a missing
        // part cannot be expressed in the record and stops the save.
        if (!m_pathPart || !m_fittedText || !m_sourceText)
            AfxThrowArchiveException(CArchiveException::genericException);
        // The order fitted text, path, source text is part of the format and must match the
        // loading branch below. The parts are streamed in place with no class tag, which is why
        // the reader creates them itself.
        m_fittedText->Serialize(ar);
        m_pathPart->Serialize(ar);
        m_sourceText->Serialize(ar);
        return;
    }
    if (!IsLevel100To107(m_formatLevel)) return;
    // The new parts stay in smart pointers until all three are read. If the archive throws
    // halfway, they are freed and the element still has its old parts.
    std::unique_ptr<SElem> fitted(NewTextLine());
    // The part was created here and not by the archive, so it is given the level of the record
    // around it before it reads its own fields.
    fitted->m_formatLevel = m_formatLevel;
    fitted->Serialize(ar);
    auto path = std::make_unique<EPath>();
    path->m_formatLevel = m_formatLevel;
    path->Serialize(ar);
    std::unique_ptr<SElem> source(NewTextLine());
    source->m_formatLevel = m_formatLevel;
    source->Serialize(ar);
    DeleteParts();
    m_fittedText = fitted.release();
    m_pathPart = path.release();
    m_sourceText = source.release();
}

void CSuperPath::WriteAttributeBlock(CFile* file, int flag)
{
    EShape::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    // Older levels get the end mark alone after the base block, so a reader's block loop still
    // finds where this class stops.
    if (level <= 99) {
        w.EndBlock();
        return;
    }
    w.BeginBlock(level);
    if (IsLevel100To107(level) && m_pathPart && m_fittedText && m_sourceText) {
        m_fittedText->WriteAttributeBlock(file, flag);
        m_pathPart->WriteAttributeBlock(file, flag);
        m_sourceText->WriteAttributeBlock(file, flag);
    }
    w.EndBlock();
}

void CSuperPath::ReadAttributeBlock(CFile* file, int* count)
{
    EShape::ReadAttributeBlock(file, count);
    BlockReader r(file);
    while (r.NextBlock()) {
        // A block of a level outside 100 to 107 is skipped whole, which leaves the file at the
        // next block and the parts unchanged.
        if (!IsLevel100To107(r.Level())) {
            r.SkipBlockBody();
            continue;
        }
        std::unique_ptr<SElem> fitted(NewTextLine());
        auto path = std::make_unique<EPath>();
        std::unique_ptr<SElem> source(NewTextLine());
        fitted->ReadAttributeBlock(file, count);
        path->ReadAttributeBlock(file, count);
        source->ReadAttributeBlock(file, count);
        // The old parts go once all three new ones have been read. If several blocks match, the
        // last one read stays.
        DeleteParts();
        m_fittedText = fitted.release();
        m_pathPart = path.release();
        m_sourceText = source.release();
    }
}

// ---------------------------------------------------------------------------
// Delegation

BOOL CSuperPath::IsSameClassAs(SElem* other) { return other ? other->IsSuperPath() : 0; }

void CSuperPath::WriteAI(ElemTextOutput* out, void* window)
{
    if (m_pathPart) m_pathPart->WriteAI(out, window);
    if (m_fittedText) m_fittedText->WriteAI(out, window);
}

void CSuperPath::WriteEPS(ElemTextOutput* out, int flag)
{
    if (m_pathPart) m_pathPart->WriteEPS(out, flag);
    if (m_fittedText) m_fittedText->WriteEPS(out, flag);
}

void CSuperPath::CountSegments(int* a, int* b, int* c, int* d, int* e, int* f, int* g)
{
    if (m_pathPart) m_pathPart->CountSegments(a, b, c, d, e, f, g);
    if (m_fittedText) m_fittedText->CountSegments(a, b, c, d, e, f, g);
}

BOOL CSuperPath::DrawInBitmapDC(SRenderRecord record)
{
    if (!record.bitmap || !record.bitmap->IsAllocated()) return 0;
    // Nothing is drawn when the element's bounds lie outside the area the record describes.
    if (!RectsMeet(m_bounds, CRect(record.left, record.top, record.right, record.bottom))) return 0;
    std::unique_ptr<CImageDC> own;
    // The record is a copy, so a DC made here does not reach the caller. Both parts share it, and
    // it is released when the method returns.
    if (!record.dc) {
        own = record.bitmap->CreateDC();
        record.dc = own.get();
    }
    // The text is drawn first and the path over it; Draw uses the opposite order. The answer is 0
    // whether or not something was drawn.
    if (m_fittedText) m_fittedText->DrawInBitmapDC(record);
    if (m_pathPart) m_pathPart->DrawInBitmapDC(record);
    return 0;
}

// Hands out the fitted text, not the source text. It remains owned by this element and is null
// when there is no text.
ETextLine* CSuperPath::GetTextLine() { return reinterpret_cast<ETextLine*>(m_fittedText); }

BOOL CSuperPath::HitTest(ElemView* view, int x, int y, int)
{
    if (m_pathPart && m_pathPart->HitTest(view, x, y, 0)) return 1;
    ElemTextService* text = GetElemTextService();
    // The text is tested character by character through the text service, so without that service
    // the path alone can be hit.
    if (m_fittedText && text && text->HitTestChars(m_fittedText, view, x, y)) return 1;
    return 0;
}

void CSuperPath::DrawForExport(ElemView* view, CDC* dc, int l, int t, int r, int b, int rop)
{
    if (m_fittedText) m_fittedText->DrawForExport(view, dc, l, t, r, b, rop);
    if (m_pathPart) m_pathPart->DrawForExport(view, dc, l, t, r, b, rop);
}

void CSuperPath::Draw(ElemView* view, CDC* dc, int l, int t, int r, int b, int rop)
{
    if (m_pathPart) m_pathPart->Draw(view, dc, l, t, r, b, rop);
    if (m_fittedText) m_fittedText->Draw(view, dc, l, t, r, b, rop);
}

void CSuperPath::DrawPrintable(CDC* dc, double scale, CRect clip)
{
    // Normalised copies serve the overlap test only, as it needs ordered edges. The parts receive
    // the clip rectangle as it came in.
    CRect nc = clip;
    nc.NormalizeRect();
    auto meets = [&](SElem* part) {
        CRect pb = BoundsOf(part, 0);
        pb.NormalizeRect();
        return RectsMeet(pb, nc);
    };
    if (m_fittedText && meets(m_fittedText)) m_fittedText->DrawPrintable(dc, scale, clip);
    if (m_pathPart && meets(m_pathPart)) m_pathPart->DrawPrintable(dc, scale, clip);
}

void CSuperPath::SendToCutter(CCutInfo* info, int pass, int flags, NDecoupe* job)
{
    ElemCutService* cut = GetElemCutService();
    // The layer is decided by the element's own pen colour, not by that of the path. When the
    // layer does not take this colour, neither part is cut.
    if (!cut || !LayerTakes(cut->Layer(info), GetPenColor())) return;
    CutOwnedPath(m_pathPart, info, job, false);
    if (m_fittedText) m_fittedText->SendToCutter(info, pass, flags, job);
}

void CSuperPath::Scale(int x0, int y0, double factor, BOOL scalePen)
{
    if (m_fittedText) m_fittedText->Scale(x0, y0, factor, scalePen);
    if (m_pathPart) m_pathPart->Scale(x0, y0, factor, scalePen);
}

void CSuperPath::SetScaledBounds(int l, int b, int r, int t, double fx, double fy, BOOL flag)
{
    // The element's own bounds are the origin for both parts, so they are read before the base
    // call at the end changes them.
    CRect O;
    SElem::GetBounds(&O, 0);
    for (SElem* part : {static_cast<SElem*>(m_pathPart), m_fittedText}) {
        if (!part) continue;
        const CRect P = BoundsOf(part, 0);
        // Each edge keeps its distance from the old left or bottom edge, multiplied by the factor.
        // With an old left of 1000, a part from 1500 to 2000, fx 2 and a new left of 3000, the
        // part runs from 3000 + 500 * 2 = 4000 to 3000 + 1000 * 2 = 5000.
        part->SetScaledBounds(l + static_cast<int>((ElemLeft(P) - ElemLeft(O)) * fx),
                              b + static_cast<int>((ElemBottom(P) - ElemBottom(O)) * fy),
                              l + static_cast<int>((ElemRight(P) - ElemLeft(O)) * fx),
                              b + static_cast<int>((ElemTop(P) - ElemBottom(O)) * fy), fx, fy, flag);
    }
    SElem::SetScaledBounds(l, b, r, t, fx, fy, flag);
}

// With allParts at 0 only the selected parts count, so the result is an empty rectangle when
// neither is selected.
CRect* CSuperPath::GetTotalBounds(CRect* out, int allParts, BOOL withPen)
{
    CRect u;
    for (SElem* part : {static_cast<SElem*>(m_pathPart), m_fittedText})
        if (part && (allParts || part->IsSelected())) u = UnionRects(u, BoundsOf(part, withPen));
    *out = u;
    return out;
}

void CSuperPath::Select(BOOL select)
{
    SElem::Select(select);
    if (m_fittedText) m_fittedText->Select(select);
    if (m_pathPart) m_pathPart->Select(select);
}

BOOL CSuperPath::SelectIfInside(ElemView* view, CRect rect)
{
    BOOL any = 0;
    // The |= has no short cut, so the second part is tested and updates its own selection even
    // when the first was inside. One part inside is enough to select the element.
    for (SElem* part : {static_cast<SElem*>(m_pathPart), m_fittedText})
        if (part) any |= part->SelectIfInside(view, rect);
    SElem::Select(any);
    return any;
}

BOOL CSuperPath::SelectIfHit(ElemView* view, int x, int y, int)
{
    // A hit adds to the selection: a part that is missed keeps the state it had. The element's own
    // state is then taken from both parts, so a click that misses both can still answer true.
    if (m_pathPart && m_pathPart->HitTest(view, x, y, 0)) m_pathPart->Select(1);
    ElemTextService* text = GetElemTextService();
    if (m_fittedText && text && text->HitTestChars(m_fittedText, view, x, y)) m_fittedText->Select(1);
    const BOOL any = (m_pathPart && m_pathPart->IsSelected()) || (m_fittedText && m_fittedText->IsSelected());
    SElem::Select(any);
    return any;
}

void CSuperPath::Deselect()
{
    if (m_fittedText) m_fittedText->Deselect();
    if (m_pathPart) m_pathPart->Deselect();
    SElem::Deselect();
}

// More than a query: when just one part is selected, a copy of the other is put into the active
// document, and each further call would add another. The answer is 1 as soon as either part is
// selected.
BOOL CSuperPath::IsSelectedIn(ElemView*)
{
    const bool path = m_pathPart && m_pathPart->IsSelected();
    const bool text = m_fittedText && m_fittedText->IsSelected();
    if (!path && !text) return 0;
    if (path && text) return 1;
    // One part goes: the other stays in the drawing as an element of its own.
    ElemDocument* doc = GetActiveElemDocument();
    SElem* kept = path ? m_fittedText->Clone() : m_pathPart->Clone();
    if (doc && kept) {
        // The copy must not take part in the operation running on the selection, so it is
        // deselected before it joins the document.
        kept->Select(0);
        doc->AddElementToDocument(kept, false);
    } else {
        // Reached without a document or without a copy; a copy that was not handed over is freed
        // here.
        delete kept;
    }
    return 1;
}

// The parts are recalculated first because the union is built from their bounds. An empty union
// leaves the element's previous bounds in place.
void CSuperPath::RecalcBounds(int)
{
    CRect u;
    for (SElem* part : {static_cast<SElem*>(m_pathPart), m_fittedText}) {
        if (!part) continue;
        part->RecalcBounds(1);
        u = UnionRects(u, BoundsOf(part, 0));
    }
    if (!u.IsRectEmpty()) SetBounds(u);
}

BOOL CSuperPath::ContainsPoint(ElemView* view, int x, int y)
{
    return (m_pathPart && m_pathPart->ContainsPoint(view, x, y)) ||
           (m_fittedText && m_fittedText->ContainsPoint(view, x, y));
}

void CSuperPath::Move(int fromX, int fromY, int toX, int toY)
{
    if (m_pathPart) m_pathPart->Move(fromX, fromY, toX, toY);
    if (m_fittedText) m_fittedText->Move(fromX, fromY, toX, toY);
    // The element's rectangle is shifted by the same distance instead of being rebuilt. The source
    // text is not moved: RefitText uses the width of its bounds and not their position.
    CRect b = m_bounds;
    b.OffsetRect(toX - fromX, toY - fromY);
    SetBounds(b);
}

BOOL CSuperPath::FindNodeInRect(ElemView* view, CRect rect)
{
    return m_pathPart ? m_pathPart->FindNodeInRect(view, rect) : 0;
}

BOOL CSuperPath::HitNode(ElemView* view, int x, int y, BYTE)
{
    return m_pathPart ? m_pathPart->HitNode(view, x, y, 0) : 0;
}

BOOL CSuperPath::NodeOperation(ElemView* view, int x, int y, CRect)
{
    // The text is asked only when the path did not take the operation.
    return (m_pathPart && m_pathPart->NodeOperation(view, x, y, CRect())) ||
           (m_fittedText && m_fittedText->NodeOperation(view, x, y, CRect()));
}

void CSuperPath::DragNodePreview(ElemView* view, CDC* dc, int x, int y)
{
    if (m_pathPart) m_pathPart->DragNodePreview(view, dc, x, y);
}

void CSuperPath::DrawNodeDrag(ElemView* view, CDC* dc, int a, int b, int c, int d)
{
    if (m_pathPart) m_pathPart->DrawNodeDrag(view, dc, a, b, c, d);
}

void CSuperPath::DragNode(ElemView* view, int x, int y)
{
    if (!m_pathPart) return;
    m_pathPart->DragNode(view, x, y);
    // The path has its new shape by now, so the text can be laid out again. The caret stays where
    // it is because nothing is being typed.
    RefitText(view, 0);
}

void CSuperPath::DropNode(ElemView* view, int x, int y, int a, int b)
{
    if (!m_pathPart) return;
    m_pathPart->DropNode(view, x, y, a, b);
    RefitText(view, 0);
}

// True as soon as one of the two parts has no pen, even if the other has one.
BOOL CSuperPath::HasNoPen()
{
    return (m_pathPart && m_pathPart->HasNoPen()) || (m_fittedText && m_fittedText->HasNoPen());
}

BOOL CSuperPath::HasNoFill()
{
    return (m_pathPart && m_pathPart->HasNoFill()) || (m_fittedText && m_fittedText->HasNoFill());
}

void CSuperPath::Rotate(int cx, int cy, double angle)
{
    if (m_fittedText) m_fittedText->Rotate(cx, cy, angle);
    if (m_pathPart) m_pathPart->Rotate(cx, cy, angle);
}

// ---------------------------------------------------------------------------
// Style setters

template <class PathOp, class TextOp, class OwnOp>
void CSuperPath::SetStyle(PathOp pathOp, TextOp textOp, OwnOp ownOp, bool sourceFirst)
{
    // The path and the text are styled by their own selection, so a colour can go to one of them
    // and leave the other alone.
    if (m_pathPart && m_pathPart->IsSelected()) pathOp(m_pathPart);
    if (m_fittedText && m_fittedText->IsSelected()) {
        if (sourceFirst) {
            // The source text follows the fitted text's selection. RefitText fills the fitted text
            // from the source, so a style set on the fitted text alone would be lost at the next
            // layout.
            if (m_sourceText) textOp(m_sourceText);
            textOp(m_fittedText);
        } else {
            textOp(m_fittedText);
            if (m_sourceText) textOp(m_sourceText);
        }
    }
    // The element's own style changes whatever is selected; its pen colour is what SendToCutter
    // compares with the layer.
    ownOp();
}

void CSuperPath::SetBrushColor(COLORREF c, int a)
{
    SetStyle([&](SElem* p) { p->SetBrushColor(c, a); }, [&](SElem* t) { t->SetBrushColor(c, a); },
             [&] { EShape::SetBrushColor(c, a); }, true);
}

void CSuperPath::SetPenColor(COLORREF c, int a)
{
    SetStyle([&](SElem* p) { p->SetPenColor(c, a); }, [&](SElem* t) { t->SetPenColor(c, 0); },
             [&] { EShape::SetPenColor(c, a); }, false);
}

void CSuperPath::SetBrushStyle(int s, int a)
{
    SetStyle([&](SElem* p) { p->SetBrushStyle(s, a); }, [&](SElem* t) { t->SetBrushStyle(s, 0); },
             [&] { EShape::SetBrushStyle(s, a); }, false);
}

void CSuperPath::SetPenStyle(int s, int a)
{
    SetStyle([&](SElem* p) { p->SetPenStyle(s, a); }, [&](SElem* t) { t->SetPenStyle(s, 0); },
             [&] { EShape::SetPenStyle(s, a); }, false);
}

void CSuperPath::SetBrushHatch(int h, int a)
{
    SetStyle([&](SElem* p) { p->SetBrushHatch(h, a); }, [&](SElem* t) { t->SetBrushHatch(h, 0); },
             [&] { EShape::SetBrushHatch(h, a); }, false);
}

void CSuperPath::SetPenWidth(int w, int a)
{
    SetStyle([&](SElem* p) { p->SetPenWidth(w, a); }, [&](SElem* t) { t->SetPenWidth(w, 0); },
             [&] { EShape::SetPenWidth(w, a); }, true);
}

void CSuperPath::ShareGradient()
{
    for (SElem* part : {static_cast<SElem*>(m_pathPart), m_fittedText}) {
        // A part that is not an EShape has no gradient fields and is passed over, as are null and
        // unselected parts.
        auto* shape = dynamic_cast<EShape*>(part);
        if (!shape || !part->IsSelected()) continue;
        // Each part gets its own copy of the gradient. An element without a gradient passes null
        // and so clears the one in the part.
        shape->SetGradient(m_gradient ? m_gradient->Clone() : nullptr);
        shape->m_fillMode = m_fillMode;
        shape->m_gradientRect = m_gradientRect;
    }
}

// ---------------------------------------------------------------------------
// Copies

SElem* CSuperPath::Clone()
{
    auto* c = new CSuperPath;
    // Without a path part the copy takes over neither text; it then has just the bounds, pen and
    // brush.
    if (m_pathPart) {
        c->m_pathPart = static_cast<EPath*>(m_pathPart->Clone());
        c->m_fittedText = m_fittedText ? m_fittedText->Clone() : nullptr;
        c->m_sourceText = m_sourceText ? m_sourceText->Clone() : nullptr;
    }
    CRect b;
    SElem::GetBounds(&b, 0);
    c->SetBounds(b);
    // The copy keeps the pen and brush: its pen colour decides the layer it
    // is cut with.
    c->m_pen = m_pen;
    c->m_brush = m_brush;
    return c;
}

void CSuperPath::CopyFrom(SElem* other)
{
    if (!other || !other->IsSuperPath()) return;
    auto* o = static_cast<CSuperPath*>(other);
    // Deselects the element and its old parts. The label and step number belong to one element in
    // the drawing and are reset, not copied.
    Select(0);
    m_labelId = 0;
    m_stepNumber = 0;
    CRect b;
    o->SElem::GetBounds(&b, 0);
    SetBounds(b);
    m_erased = o->m_erased;
    m_closed = o->m_closed;
    m_pen = o->m_pen;
    m_brush = o->m_brush;
    DeleteParts();
    if (o->m_pathPart) m_pathPart = static_cast<EPath*>(o->m_pathPart->Clone());
    if (o->m_fittedText) {
        // The source text is copied only together with a fitted text.
        m_fittedText = o->m_fittedText->Clone();
        m_sourceText = o->m_sourceText ? o->m_sourceText->Clone() : nullptr;
    }
}

// ---------------------------------------------------------------------------
// Text along the path

void CSuperPath::RefitText(ElemView* view, BOOL moveCaret)
{
    ElemTextService* text = GetElemTextService();
    if (!text || !m_pathPart || !m_fittedText || !m_sourceText) return;
    const int count = text->CharCount(m_sourceText);
    // Without characters there is nothing to lay out: the fitted text stays.
    if (count <= 0) return;
    ElemPathOps& ops = PathOps();
    const CRect sb = BoundsOf(m_sourceText, 0);
    const double W = ElemRight(sb) - ElemLeft(sb);
    const double k = text->GetCharScale(m_sourceText, 0);
    // The screen areas are recorded before the layout changes, so that the old text can be erased
    // too. The path itself is not altered here, so its rectangle is still right at the end.
    RecalcBounds(1);
    const CRect oldPath = BoundsOf(m_pathPart, 0), oldText = BoundsOf(m_fittedText, 0);
    text->UpdateCaret(m_fittedText, view, nullptr, 1);
    // Direction and offset are applied to a working copy. The stored path keeps its nodes and
    // direction for later editing.
    std::unique_ptr<EPath> L(static_cast<EPath*>(m_pathPart->Clone()));
    const ElemTextPathSettings settings = text->GetPathSettings(m_sourceText);
    ops.SetDirection(L.get(), settings.direction);
    // A closed path gets a shifted baseline when direction and offsetSide are both zero or both
    // non-zero. 0 and 0 passes 1 as the last argument, 1 and 1 passes 0, and 0 and 1 keeps the
    // path itself as baseline.
    if (L->m_closed && ((settings.direction == 0) == (settings.offsetSide == 0))) {
        std::vector<EPath*> copies;
        ops.BuildTextPathOffsets(L.get(), k * 10000.0, &copies,
                                 settings.direction == 0 && settings.offsetSide == 0 ? 1 : 0);
        // The first offset path becomes the baseline. If none could be built, the text follows the
        // path directly. All the returned paths are owned here and deleted below.
        if (!copies.empty()) {
            L.reset(static_cast<EPath*>(copies.front()->Clone()));
            L->m_closed = 1;
        }
        for (EPath* p : copies) delete p;
    }
    const double spacing = settings.spacing;
    // Half the text width is taken off so that the text is centred on the chosen position. With a
    // position at 5000 and a width of 2000 the text starts at 4000.
    const double s0 = ops.GetSegmentLength(L.get(), settings.positionKind) - W / 2;
    double offset = 0.0;
    text->ClearChars(m_fittedText);
    for (int i = 0; i < count; ++i) {
        const double a = text->GetAdvanceUpTo(m_sourceText, i, nullptr, view);
        const double w = text->GetRangeWidth(m_sourceText, i, i, nullptr, view);
        // The distance to the middle of the character, where its angle is taken. With s0 4000,
        // spacing 0, an advance of 600 and a width of 400 this gives 4000 + 600 + 200 = 4800.
        const double d = s0 + spacing + a + w / 2;
        // Once a character's middle lies before the start of the path, the path's length is passed
        // as offset. It stays set for the following characters, even if their own distance is
        // positive again.
        if (d < 0) offset = ops.GetLength(L.get());
        double angle = 0.0;
        CPoint p;
        ops.PointAtDistance(L.get(), d, &angle, &p, offset);
        // Left edge of the unrotated character; the last two arguments give its middle. Both are
        // cut to whole units: with p.x 3000 and w 401, x is 2799 and the middle 2999.
        const int x = static_cast<int>(p.x - w / 2);
        text->AppendPlacedChar(m_fittedText, m_sourceText, i, x, p.y, angle, static_cast<int>(x + w / 2), p.y);
    }
    if (moveCaret) text->MoveCaretTo(m_fittedText, view, settings.caretIndex);
    // Both texts are measured before the element, whose bounds are built from the fitted text.
    m_sourceText->RecalcBounds(1);
    m_fittedText->RecalcBounds(1);
    text->SetLayoutValid(m_sourceText);
    text->SetLayoutValid(m_fittedText);
    RecalcBounds(1);
    if (view) {
        // Covers the path, the old text and the new text with its pen. The 10 extra device pixels
        // leave room around the edges.
        CRect u = UnionRects(UnionRects(oldPath, BoundsOf(m_fittedText, 1)), oldText);
        u.NormalizeRect();
        CRect d = DeviceRect(view, u);
        d.InflateRect(10, 10);
        d.NormalizeRect();
        view->InvalidateArea(&d, 1);
    }
}
